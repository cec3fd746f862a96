#pragma once

#include "engine/OfflineRender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace karun
{
class KarunAudioProcessor;
class PresetLibrary;
} // namespace karun

namespace karun::ui
{
class MainDisplay;

enum class SampleFormat
{
    Int24,
    Float32
};

inline constexpr std::array<double, 3> kExportRates { 44100.0, 48000.0, 96000.0 };
inline constexpr double kStandaloneExportRate = 48000.0;

// The file name of a kick sample from a preset name: control characters dropped, path and
// reserved characters replaced, spaces and dots trimmed from the ends, at most 100 characters,
// "KARUN KICK" when nothing is left; then ".wav".
juce::String kickFileName(const juce::String& presetName);

// What the editor says after an export: the file, with its path.
juce::String exportedMessage(const juce::File& file);

// The name of what plays: the current preset's, or a deleted or replaced one's that the sound keeps.
juce::String currentSoundName(const PresetLibrary& presets);

// One kick sample at `rate` written as a WAV file whole or not at all (writeWholeFile): a failed write
// leaves any file already there untouched. The error message is the reason.
juce::Result writeKickWav(const juce::File& target, const OfflineAudio& sample, double rate, SampleFormat format);

// The rate a drag renders at: the host's while it runs one, 48 kHz in the standalone and before
// the host has prepared the processor.
double dragSampleRate(const KarunAudioProcessor& processor);

// Where dragged kicks are written: one folder per drag under the system's temporary folder, so a
// file a host still reads is never overwritten by the next drag.
juce::File dragRootFolder();
// Removes the drag folders last written before `cutoff`.
void cleanDragFolders(juce::Time cutoff);

// Drags the kick out of the main display as a WAV file, and exports it through a chooser. Built
// with the editor; on building it removes drag folders older than a day, late enough that a host
// referring to a dropped file in place keeps it for the session. Message thread only.
class KickExporter
{
public:
    KickExporter(KarunAudioProcessor& processor, juce::Component& owner);
    ~KickExporter(); // closes the options box, which borrows the owner's look-and-feel

    // Routes the display's export drags here.
    void attachTo(MainDisplay& display);

    // Renders the current sound and writes it into a fresh drag folder; an empty File on failure,
    // which is reported.
    juce::File writeDragFile();
    // Starts an external drag of a freshly written file from `source`.
    void startDrag(juce::Component& source);

    // The options box (format and rate), then the chooser; writes when both are confirmed.
    void showExportDialog();
    // What the options box returns: a format and a rate, or nothing when cancelled.
    void optionsChosen(SampleFormat format, double rate);
    // The chooser's result; an empty file means cancelled. A file that cannot be written is reported.
    void fileChosen(const juce::File& file, SampleFormat format, double rate);

    juce::AlertWindow* getOptionsDialog() const { return optionsDialog.getComponent(); }

    // Seams for tests: when set, these replace JUCE's external drag and the real chooser.
    std::function<void(const juce::StringArray& files, juce::Component& source)> externalDragLauncher;
    std::function<void(const juce::File& initialFile, SampleFormat format, double rate)> chooserLauncher;
    // Replaces the real message box (the export's confirmation or failure) when set.
    std::function<void(const juce::MessageBoxOptions&)> messageBoxLauncher;

    juce::File lastDragFile;

private:
    void optionsDialogFinished(int result, juce::AlertWindow& dialog);
    void reportFailure(const juce::File& file, const juce::Result& result);

    KarunAudioProcessor& processor;
    juce::Component& owner;
    juce::Component::SafePointer<juce::AlertWindow> optionsDialog;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE(KickExporter)
    JUCE_DECLARE_NON_COPYABLE(KickExporter)
};
} // namespace karun::ui
