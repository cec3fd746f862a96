#pragma once

#include "presets/PresetLibrary.h"
#include "ui/ConfirmPrompt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace karun::ui
{

// Result ids of the preset menus.
namespace presetMenuIds
{
constexpr int kFactoryBase = 1000; // + factory entry 0..99
constexpr int kUserBase = 2000;    // + user slot 0..99
constexpr int kImportPreset = 3001;
constexpr int kExportPreset = 3002;
constexpr int kImportBank = 3003;
constexpr int kExportBank = 3004;
constexpr int kDeleteUserPreset = 3005;
constexpr int kOpenPresetFolder = 3006;
constexpr int kExportKick = 3007;
constexpr int kBrowse = 3008; // "BROWSE...", the searchable browser
constexpr int kRandomKick = 3009;
constexpr int kVaryKick = 3010;
constexpr int kNoUserPresets = -1; // the disabled placeholder
} // namespace presetMenuIds

// Menu variants, one per hot spot that opens them.
enum PresetMenuVariant
{
    kPresetMenuMain = 0,    // over the dot matrix
    kPresetMenuFactory = 1, // "FACTORY PRESETS"
    kPresetMenuUser = 2,    // "USER BANK"
    kPresetMenuLoad = 3     // "LOAD"
};

// One submenu per factory category, in bank order.
void addFactoryItems(juce::PopupMenu& menu, const PresetLibrary& presets);
// The non-empty user slots, or the disabled placeholder when there are none.
void addUserItems(juce::PopupMenu& menu, const PresetLibrary& presets);
// The file and folder commands; "Delete current user preset" only while a user slot is current.
void addFileItems(juce::PopupMenu& menu, const PresetLibrary& presets);
// "Random kick" and "Vary current kick".
void addRandomItems(juce::PopupMenu& menu);
// A freshly built menu of one variant (0 to 3), ticks taken from the current entry.
juce::PopupMenu buildPresetMenu(int variant, const PresetLibrary& presets);

// The two caption lines of the dot matrix for the current entry: "PRESET  <category>" or
// "PRESET  USER BANK", and "<number in its bank> - <name>"; "PRESET  NOT STORED" and "--- - <name>"
// while the sound's preset is no longer stored.
std::pair<juce::String, juce::String> presetCaption(const PresetLibrary& presets);

// Where the save dialog points by default: the current user slot, else the lowest empty slot, else 99.
int defaultSaveSlot(const PresetLibrary& presets);

// What a file command asks the user for.
struct FileChooserRequest
{
    int command = 0; // the menu id that opened it
    juce::String title;
    juce::File initialFile;
    juce::String wildcard;
    int flags = 0; // juce::FileBrowserComponent flags for launchAsync
};

// The chooser of one file command (3001 to 3004). It starts in `lastFolder` when that is a folder,
// else in the preset folder.
FileChooserRequest fileChooserRequest(int command, const PresetLibrary& presets, const juce::File& lastFolder = {});

// Why `file` cannot be imported by `command` (3001 or 3003): "unreadable", "damaged file", "not a KARUN
// preset" or "not a KARUN user bank"; empty when it can. `root` receives the document when there is one.
juce::String importProblem(int command, const juce::File& file, std::unique_ptr<juce::XmlElement>* root = nullptr);

// "<what> could not be written to <full path>: <reason>.", the reason being the result's error message.
juce::String writeFailureMessage(const juce::String& what, const juce::File& file, const juce::Result& result);

// The editor's message box: a warning titled "KARUN" with one OK button, over `owner` and in its look.
// `launcher`, when set, receives the box instead of showing it.
void showEditorMessage(juce::Component& owner, const juce::String& message,
                       const std::function<void(const juce::MessageBoxOptions&)>& launcher = {});

// The preset section's behaviour behind the panel's hot spots: menus, the save dialog, the file
// commands and their choosers. Message thread only.
class PresetBrowser : private juce::Timer
{
public:
    // `owner` is the panel: the dialogs are associated with it and share its look-and-feel.
    PresetBrowser(PresetLibrary& library, juce::Component& owner);
    ~PresetBrowser() override;

    void showPresetMenu(int variant, juce::Component& anchor);
    void handlePresetMenuResult(int result);
    void showSavePresetDialog();

    // Body of a chooser's callback; an empty file means cancelled.
    void fileChosen(int command, const juce::File& file);
    void openPresetFolder();
    void deleteCurrentUserPreset();
    // RANDOM and VARY, each one step of the history; VARY moves as far as the user's settings say.
    void randomKick();
    void varyKick();

    // The open save dialog, or nullptr.
    juce::AlertWindow* getSaveDialog() const { return saveDialog.getComponent(); }
    // The question shown over the panel, or nullptr.
    ConfirmPrompt* getPrompt() const { return prompt.get(); }
    // Process ids of the folder openers started and not yet reaped.
    const std::vector<int>& getFolderOpeners() const { return folderOpeners; }

    // The folder of the file last chosen in any chooser of this process; choosers start there.
    static juce::File& lastUsedFolder();

    // Called after every change the browser makes to the presets (and after every import attempt on an
    // existing file): the panel re-renders its preview and caption and refreshes its displays.
    std::function<void()> onPresetsChanged;
    // "Export kick as WAV...": the panel renders and writes the file.
    std::function<void()> onExportKick;
    // "BROWSE...": the panel opens its browser.
    std::function<void()> onBrowse;

    // Where RANDOM and VARY take their seeds; a fresh random one each time unless a test sets it.
    std::function<std::uint64_t()> nextSeed;

    // Seams for tests: when set, these replace the real chooser and the real message box.
    std::function<void(const FileChooserRequest&)> chooserLauncher;
    std::function<void(const juce::MessageBoxOptions&)> messageBoxLauncher;

    // Program that shows a folder in the desktop's file browser; it gets the path as its only argument.
    juce::String folderOpenerProgram { "xdg-open" };

    std::unique_ptr<juce::FileChooser> fileChooser;

private:
    std::uint64_t takeSeed();

    void openFileChooser(int command);
    void importPreset(const juce::File& file, int slot);
    void importBank(const juce::File& file);
    void showMessage(const juce::String& message);
    void showImportFailure(const juce::File& file, const juce::String& reason);
    // After a change to the slots that the bank file did not take; `what` names the change.
    void showBankWriteFailure(const juce::String& what, const juce::Result& result);
    void showExportFailure(const juce::String& what, const juce::File& file, const juce::Result& result);
    void saveDialogFinished(int result, juce::AlertWindow& dialog);
    void ask(ConfirmPrompt::Request request);
    void closePrompt();
    void presetsChanged();
    void timerCallback() override; // reaps the folder openers

    PresetLibrary& presets;
    juce::Component& owner;
    juce::Component::SafePointer<juce::AlertWindow> saveDialog;
    std::unique_ptr<ConfirmPrompt> prompt;
    std::vector<int> folderOpeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PresetBrowser)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBrowser)
};

} // namespace karun::ui
