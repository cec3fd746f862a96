#pragma once

#include "ui/KarunPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace karun
{
class KarunAudioProcessor;

// Opening size for a main display with this user area (none: the design size). The panel is scaled to
// leave room for the host's window frame, never above design size and never below the smallest size.
juce::Point<int> initialEditorSize(std::optional<juce::Rectangle<int>> mainUserArea);

// Opening size of a new editor: the width the processor's state remembers, else the user's default
// from the settings file, else the size for this main display; remembered widths are clamped.
juce::Point<int> openingEditorSize(int rememberedWidth, std::optional<int> defaultWidth,
                                   std::optional<juce::Rectangle<int>> mainUserArea);

// The plug-in window: one panel in design units, scaled uniformly to the window's width.
class KarunAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit KarunAudioProcessorEditor(KarunAudioProcessor& processorToEdit);
    // A size chosen while this editor was open becomes the default of new instances.
    ~KarunAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (Cmd on macOS); Escape stops a MIDI learn that is
    // listening; other keys go to the host. Keys reach
    // the editor from whichever of its controls holds the focus, which a click on the panel gives one.
    bool keyPressed(const juce::KeyPress& key) override;

    KarunPanel& getPanel() { return panel; }

private:
    KarunAudioProcessor& owner;
    KarunPanel panel;
    int openedWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KarunAudioProcessorEditor)
};
} // namespace karun
