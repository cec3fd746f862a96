/*
 * Carries preset commands from the menus to the preset library, asking before a stored user preset
 * is lost and reporting what fails. A menu item's id is the only thing that comes back from a
 * menu: handlePresetMenuResult turns it into a library call, a dialog or, for imports and exports,
 * a file chooser whose result goes on to fileChosen. Menus, choosers and the save dialog answer
 * asynchronously, so their callbacks hold a weak reference to the browser. The confirmation prompt
 * belongs to the browser and is closed before another opens. On Linux and BSD the folder opener is
 * a child process, which a timer polls until it has ended.
 */
#include "ui/PresetBrowser.h"

#include "model/SafeXml.h"
#include "presets/UserSettings.h"

#include <algorithm>
#include <array>
#include <string>

#if JUCE_LINUX || JUCE_BSD
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. spawnOpener passes it on so that the opener gets
// this process's environment.
extern char** environ;
#endif

namespace karun::ui
{

namespace
{
using namespace presetMenuIds;

constexpr int kNumberDigits = 3; // "001"
// User slots follow the factory presets in one common numbering: slot 2 is program kFirstUserIndex
// + 2.
constexpr int kFirstUserIndex = kNumFactoryPresets;
// Shared by the dialog's buttons and its keys. saveDialogFinished stores on kSaveResult alone, so
// every other result counts as a cancel.
constexpr int kSaveResult = 1;
constexpr int kCancelResult = 0;

constexpr const char* kPresetWildcard = "*.karunpreset";
constexpr const char* kPresetExtension = ".karunpreset";
constexpr const char* kBankWildcard = "*.karunbank";
constexpr const char* kDefaultBankFileName = "KARUN user bank.karunbank";

// The dialog's controls are added under these names and looked up by them again, both for key
// handling and for reading the result.
constexpr const char* kNameField = "name";
constexpr const char* kSlotField = "slot";
constexpr const char* kSaveButton = "SAVE";
constexpr const char* kCancelButton = "CANCEL";

constexpr int kReapIntervalMs = 250;
constexpr int kProbeBytes = 4096;
constexpr int kMaxNamesListed = 4; // occupied slots a bank import names before "and N more"

// Root elements of the two file kinds; importProblem compares them without regard to case.
constexpr const char* kPresetTag = "KarunPreset";
constexpr const char* kBankTag = "KarunUserBank";

// The save dialog with its keys made explicit. JUCE's button shortcuts fire on key release wherever
// the focus is (a Return that picked a slot from the list's pop-up also pressed SAVE), so the buttons
// get none: Escape cancels from anywhere, Return saves only from the name field (the buttons take
// Return themselves when focused, and the slot list opens its pop-up with it).
class SavePresetDialog : public juce::AlertWindow
{
public:
    using juce::AlertWindow::AlertWindow;

    // Replaces AlertWindow's own key handling instead of extending it, so only the two keys named
    // here act at this level.
    bool keyPressed(const juce::KeyPress& key) override
    {
        if (key.isKeyCode(juce::KeyPress::escapeKey))
        {
            exitModalState(kCancelResult);
            return true;
        }
        if (key.isKeyCode(juce::KeyPress::returnKey))
        {
            if (auto* field = getTextEditor(kNameField); field != nullptr && field->hasKeyboardFocus(false))
                exitModalState(kSaveResult);
            // Return is consumed even when the name field has no focus, so it neither saves nor
            // travels on to a parent.
            return true;
        }
        return false;
    }
};

juce::String fromUtf8(const std::string& text)
{
    // juce::String's plain constructor from char* expects ASCII; preset names may hold other
    // characters, so they are decoded explicitly.
    return juce::String::fromUTF8(text.c_str());
}

juce::String paddedNumber(int oneBased)
{
    // Padding only lengthens: 7 becomes "007", while a number of four digits would stay whole.
    return juce::String(oneBased).paddedLeft('0', kNumberDigits);
}

// `index` counts from 0 within its own bank, so the first user slot shows "001" just as the first
// factory preset does.
juce::String itemText(int index, const Preset& preset)
{
    return paddedNumber(index + 1) + "  " + fromUtf8(preset.name);
}

// "003 MY KICK": how a question names a user slot.
juce::String slotTitle(const PresetLibrary& presets, int slot)
{
    // Reads the name at the time of the call. `slot` must lie within 0 to kNumUserSlots - 1, as it
    // indexes the array unchecked.
    return paddedNumber(slot + 1) + " " + fromUtf8(presets.user[static_cast<std::size_t>(slot)].name);
}

// One line per user slot, "003  MY KICK" or "004  (empty)", for the slot lists.
juce::StringArray slotItems(const PresetLibrary& presets)
{
    // Empty slots get a line too, so an item's index is its slot number. The save dialog and the
    // import question both rely on this.
    juce::StringArray slots;
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        slots.add(paddedNumber(slot + 1) + "  " +
                  (presets.isSlotEmpty(slot) ? juce::String("(empty)")
                                             : fromUtf8(presets.user[static_cast<std::size_t>(slot)].name)));
    return slots;
}

bool allSlotsInUse(const PresetLibrary& presets)
{
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        if (presets.isSlotEmpty(slot))
            return false;
    return true;
}

juce::String quoted(const juce::File& file)
{
    return "\"" + file.getFileName() + "\"";
}

#if JUCE_LINUX || JUCE_BSD
// Openers still running when their browser went; reaped by whichever browser looks next.
std::vector<int>& orphanedOpeners()
{
    // One list for all browsers in the process, as it must outlive each of them. No lock guards
    // it, so it is to be touched from the message thread only.
    static std::vector<int> pids;
    return pids;
}

// True once `pid` has ended and been reaped; `failed` tells whether it ended badly.
bool reaped(int pid, bool& failed)
{
    int status = 0;
    // WNOHANG makes the call return at once: 0 while the child still runs, its pid once it has
    // ended, -1 on an error.
    const auto result = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
    if (result == 0)
        return false;
    // An error from waitpid counts as a bad end, so the pid leaves its list instead of being
    // polled for ever. Exit code 0 is a good end; exit code 3 or death by a signal is a bad one.
    failed = result != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    return true;
}

void reapOrphans()
{
    // How an orphan ended is dropped, because the browser that would have reported it is gone.
    auto& pids = orphanedOpeners();
    bool ignored = false;
    pids.erase(std::remove_if(pids.begin(), pids.end(), [&](int pid) { return reaped(pid, ignored); }), pids.end());
}

// Starts `program` with `argument` as its only argument, with no shell between (a folder name may hold
// quotes, $(...) and backquotes) and its output discarded; 0 when it could not be started.
int spawnOpener(const juce::String& program, const juce::String& argument)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return 0;
    // The actions run in the child in the order they are added. Standard output must therefore
    // point at /dev/null before it is copied to standard error.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // argv takes pointers to writable characters, hence the local copies; they have to live until
    // the spawn call returns.
    std::string programText = program.toStdString();
    std::string argumentText = argument.toStdString();
    char* argv[] = { programText.data(), argumentText.data(), nullptr };
    pid_t pid = 0;
    // Searches PATH and returns an error number instead of setting errno. Some systems report a
    // program that cannot be run only through the child's exit code 127, which is why reaped()
    // looks at the exit status as well.
    const int error = posix_spawnp(&pid, programText.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? static_cast<int>(pid) : 0;
}
#endif

bool userSlotIsCurrent(const PresetLibrary& presets)
{
    return presets.current >= kFirstUserIndex;
}
} // namespace

// Groups neighbouring presets into one submenu per category. A preset without a category joins the
// group before it: the categories "A", "", "B" give A two items and B one. A category that returns
// after another one opens a second submenu of the same name, so the order of the factory presets
// matters.
void addFactoryItems(juce::PopupMenu& menu, const PresetLibrary& presets)
{
    juce::PopupMenu submenu;
    std::string category;
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        const Preset& preset = presets.factory[static_cast<std::size_t>(i)];
        if (!preset.category.empty() && preset.category != category)
        {
            // Nothing has been collected when the first category starts, so no empty submenu is
            // added then.
            if (submenu.getNumItems() > 0)
                menu.addSubMenu(fromUtf8(category), submenu);
            submenu = juce::PopupMenu();
            category = preset.category;
        }
        submenu.addItem(kFactoryBase + i, itemText(i, preset), true, presets.current == i);
    }
    // The loop closes a group only when the next begins, so the last one is added here.
    if (submenu.getNumItems() > 0)
        menu.addSubMenu(fromUtf8(category), submenu);
}

void addUserItems(juce::PopupMenu& menu, const PresetLibrary& presets)
{
    bool any = false;
    for (int slot = 0; slot < kNumUserSlots; ++slot)
    {
        if (presets.isSlotEmpty(slot))
            continue;
        // The id carries the slot, not the position in the menu. With only slots 0 and 3 filled,
        // the ids are kUserBase and kUserBase + 3.
        menu.addItem(kUserBase + slot, itemText(slot, presets.user[static_cast<std::size_t>(slot)]), true,
                     presets.current == kFirstUserIndex + slot);
        any = true;
    }
    // Disabled, so it can be read but not chosen.
    if (!any)
        menu.addItem(kNoUserPresets, "(no user presets yet - press SAVE)", false, false);
}

void addFileItems(juce::PopupMenu& menu, const PresetLibrary& presets)
{
    menu.addItem(kImportPreset, "Import preset file...");
    menu.addItem(kExportPreset, "Export current preset...");
    menu.addItem(kExportKick, "Export kick as WAV...");
    menu.addSeparator();
    menu.addItem(kImportBank, "Import user bank...");
    menu.addItem(kExportBank, "Export user bank...");
    menu.addItem(kOpenPresetFolder, "Open preset folder");
    if (userSlotIsCurrent(presets))
    {
        menu.addSeparator();
        menu.addItem(kDeleteUserPreset, "Delete current user preset");
    }
}

void addRandomItems(juce::PopupMenu& menu)
{
    menu.addItem(kRandomKick, "Random kick");
    menu.addItem(kVaryKick, "Vary current kick");
}

// All variants draw on the same item ids, so a single result handler serves them. An unknown
// variant yields just the BROWSE item and its separator.
juce::PopupMenu buildPresetMenu(int variant, const PresetLibrary& presets)
{
    juce::PopupMenu menu;
    menu.addItem(kBrowse, "BROWSE...");
    menu.addSeparator();
    switch (variant)
    {
        case kPresetMenuMain:
        {
            menu.addSectionHeader("FACTORY PRESETS");
            addFactoryItems(menu, presets);
            menu.addSeparator();
            juce::PopupMenu user;
            addUserItems(user, presets);
            menu.addSubMenu("USER BANK", user);
            menu.addSeparator();
            addRandomItems(menu);
            break;
        }
        case kPresetMenuFactory:
            menu.addSectionHeader("FACTORY PRESETS");
            addFactoryItems(menu, presets);
            menu.addSeparator();
            addRandomItems(menu);
            break;
        case kPresetMenuUser:
            menu.addSectionHeader("USER BANK");
            addUserItems(menu, presets);
            menu.addSeparator();
            addRandomItems(menu);
            menu.addSeparator();
            addFileItems(menu, presets);
            break;
        case kPresetMenuLoad:
        {
            menu.addSectionHeader("LOAD");
            juce::PopupMenu factory;
            addFactoryItems(factory, presets);
            menu.addSubMenu("Factory presets", factory);
            juce::PopupMenu user;
            addUserItems(user, presets);
            menu.addSubMenu("User bank", user); // as the USER BANK button names it
            menu.addSeparator();
            addRandomItems(menu);
            menu.addSeparator();
            addFileItems(menu, presets);
            break;
        }
        default:
            break;
    }
    return menu;
}

std::pair<juce::String, juce::String> presetCaption(const PresetLibrary& presets)
{
    // The sound of a deleted or replaced preset keeps its name, with no number: no slot holds it.
    if (const auto name = presets.unstoredName(); name.isNotEmpty())
        return { "PRESET  NOT STORED", "--- - " + name };
    // `current` is read once, so the number and the name shown belong to the same program even if
    // it changes meanwhile. The clamp keeps the lookup within the bank.
    const int p = juce::jlimit(0, kNumPrograms - 1, presets.current.load());
    const Preset& entry = presets.get(p);
    const bool isUser = p >= kFirstUserIndex;
    // Each bank counts from 1: program kFirstUserIndex + 2 is shown as "003" of the user bank.
    const int number = isUser ? p - kFirstUserIndex + 1 : p + 1;
    return { "PRESET  " + (isUser ? juce::String("USER BANK") : fromUtf8(entry.category)),
             paddedNumber(number) + " - " + fromUtf8(entry.name) };
}

// Offers the current user slot, so saving again updates the same preset; from a factory preset,
// the first empty slot. With all slots full it offers the last one, and saveDialogFinished then
// asks before replacing it.
int defaultSaveSlot(const PresetLibrary& presets)
{
    if (userSlotIsCurrent(presets))
        return juce::jlimit(0, kNumUserSlots - 1, presets.current - kFirstUserIndex);
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        if (presets.isSlotEmpty(slot))
            return slot;
    return kNumUserSlots - 1;
}

FileChooserRequest fileChooserRequest(int command, const PresetLibrary& presets, const juce::File& lastFolder)
{
    // A default-constructed File is no directory, so the preset folder is used until a chooser has
    // returned a file.
    const auto folder = lastFolder.isDirectory() ? lastFolder : presetFolder();
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    constexpr int openFlags = Flags::openMode | Flags::canSelectFiles;
    // canSelectFiles also in save mode: JUCE's own (non-native) browser requires one of the select flags.
    constexpr int saveFlags = Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting;

    FileChooserRequest request;
    request.command = command;
    switch (command)
    {
        case kImportPreset:
            request.title = "Import KARUN preset";
            request.initialFile = folder;
            request.wildcard = kPresetWildcard;
            request.flags = openFlags;
            break;
        case kExportPreset:
            request.title = "Export KARUN preset";
            // Characters that file names may not hold are removed before the extension is added:
            // "KICK 1/2" is offered as "KICK 12.karunpreset".
            request.initialFile = folder.getChildFile(
                juce::File::createLegalFileName(fromUtf8(presets.get(presets.current).name)) + kPresetExtension);
            request.wildcard = kPresetWildcard;
            request.flags = saveFlags;
            break;
        case kImportBank:
            request.title = "Import KARUN user bank";
            request.initialFile = folder;
            request.wildcard = kBankWildcard;
            request.flags = openFlags;
            break;
        case kExportBank:
            request.title = "Export KARUN user bank";
            request.initialFile = folder.getChildFile(kDefaultBankFileName);
            request.wildcard = kBankWildcard;
            request.flags = saveFlags;
            break;
        default:
            // Command 0 tells openFileChooser that there is nothing to open.
            request.command = 0;
            break;
    }
    return request;
}

// Returns the reason a file cannot be imported, or an empty string when it parses and has the
// right root element. The tests run from the general to the specific, so the first reason found is
// the one to show.
juce::String importProblem(int command, const juce::File& file, std::unique_ptr<juce::XmlElement>* root)
{
    {
        // Reading the start tells a file that cannot be read (no permission, an I/O error) from a damaged one.
        juce::FileInputStream stream(file);
        // An empty file reads 0 bytes without an error, so it passes this test and is left to the
        // parser. The inner block closes the stream before the file is opened again for parsing.
        std::array<char, kProbeBytes> start {};
        if (!stream.openedOk() || stream.read(start.data(), kProbeBytes) < 0 || stream.getStatus().failed())
            return "unreadable";
    }
    auto document = parseXmlFileSafely(file);
    if (document == nullptr)
        return "damaged file";
    // Any command other than kImportPreset is checked as a bank.
    const bool isPreset = command == kImportPreset;
    if (!document->getTagName().equalsIgnoreCase(isPreset ? kPresetTag : kBankTag))
        return isPreset ? "not a KARUN preset" : "not a KARUN user bank";
    // Handed over only on success; after a problem the caller's pointer is left as it was.
    if (root != nullptr)
        *root = std::move(document);
    return {};
}

juce::String writeFailureMessage(const juce::String& what, const juce::File& file, const juce::Result& result)
{
    return what + " could not be written to " + file.getFullPathName() + ": " + result.getErrorMessage() + ".";
}

void showEditorMessage(juce::Component& owner, const juce::String& message,
                       const std::function<void(const juce::MessageBoxOptions&)>& launcher)
{
    const auto options =
        juce::MessageBoxOptions::makeOptionsOk(juce::MessageBoxIconType::WarningIcon, "KARUN", message, "OK", &owner);
    // A launcher, when set, receives the options in place of JUCE's own window. The cast below
    // picks one of showAsync's overloads, between which a bare nullptr would be ambiguous.
    if (launcher)
        launcher(options);
    else
        juce::AlertWindow::showAsync(options, static_cast<juce::ModalComponentManager::Callback*>(nullptr));
}

PresetBrowser::PresetBrowser(PresetLibrary& library, juce::Component& ownerComponent)
    : presets(library), owner(ownerComponent)
{
}

PresetBrowser::~PresetBrowser()
{
    stopTimer();
    // The dialog borrows the owner's look-and-feel, which dies with the owner.
    delete saveDialog.getComponent();
    // The prompt is a child of the owner and its callbacks hold a plain pointer to this browser,
    // so it has to go with the browser. Destroying the chooser likewise drops a callback still
    // pending.
    prompt.reset();
    fileChooser.reset();
#if JUCE_LINUX || JUCE_BSD
    // Openers that have ended are reaped here; the rest move to the shared list, since a child
    // nobody waits for would stay behind as a zombie.
    for (const int pid : folderOpeners)
        if (bool failed = false; !reaped(pid, failed))
            orphanedOpeners().push_back(pid);
#endif
}

juce::File& PresetBrowser::lastUsedFolder()
{
    // Shared by every browser in the process, so a folder chosen in one editor is offered in the
    // next.
    static juce::File folder;
    return folder;
}

void PresetBrowser::showPresetMenu(int variant, juce::Component& anchor)
{
    auto menu = buildPresetMenu(variant, presets);
    menu.setLookAndFeel(&owner.getLookAndFeel());
    // Inside the panel, so a long list scrolls within the editor instead of running off it.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&anchor).withParentComponent(&owner),
                       [self = juce::WeakReference<PresetBrowser>(this)](int result)
                       {
                           if (self != nullptr)
                               self->handlePresetMenuResult(result);
                       });
}

// JUCE returns 0 for a menu closed without a choice, so no item may use that id.
void PresetBrowser::handlePresetMenuResult(int result)
{
    if (result >= kFactoryBase && result < kFactoryBase + kNumFactoryPresets)
    {
        presets.load(result - kFactoryBase);
        presetsChanged();
    }
    else if (result >= kUserBase && result < kUserBase + kNumUserSlots)
    {
        // For example, kUserBase + 2 loads program kFirstUserIndex + 2, the third user slot.
        presets.load(kFirstUserIndex + result - kUserBase);
        presetsChanged();
    }
    else if (result >= kImportPreset && result <= kExportBank)
    {
        // The test spans every id from kImportPreset to kExportBank. An id newly placed in that
        // range would land here before its own branch is tried.
        openFileChooser(result);
    }
    else if (result == kDeleteUserPreset)
    {
        deleteCurrentUserPreset();
    }
    else if (result == kOpenPresetFolder)
    {
        openPresetFolder();
    }
    else if (result == kExportKick && onExportKick)
    {
        onExportKick();
    }
    else if (result == kBrowse && onBrowse)
    {
        onBrowse();
    }
    else if (result == kRandomKick)
    {
        randomKick();
    }
    else if (result == kVaryKick)
    {
        varyKick();
    }
}

void PresetBrowser::randomKick()
{
    presets.randomise(takeSeed());
    presetsChanged();
}

void PresetBrowser::varyKick()
{
    presets.vary(readVariationSetting(), takeSeed());
    presetsChanged();
}

std::uint64_t PresetBrowser::takeSeed()
{
    // When set, nextSeed decides the seed, which makes the random results repeatable.
    if (nextSeed)
        return nextSeed();
    // The cast keeps all 64 bits: a negative number becomes a large unsigned seed, -1 for instance
    // the largest one.
    return static_cast<std::uint64_t>(juce::Random::getSystemRandom().nextInt64());
}

void PresetBrowser::showSavePresetDialog()
{
    delete saveDialog.getComponent(); // one dialog at a time

    // No owner is needed for this plain new: the last argument of enterModalState has JUCE delete
    // the dialog when it is dismissed. saveDialog only watches it, so that the browser can delete
    // it earlier.
    auto* dialog = new SavePresetDialog(
        "SAVE USER PRESET", "Name and user slot for the current sound:", juce::MessageBoxIconType::NoIcon, &owner);
    dialog->setLookAndFeel(&owner.getLookAndFeel());
    dialog->addTextEditor(kNameField, fromUtf8(presets.get(presets.current).name), "Name");
    auto* nameField = dialog->getTextEditor(kNameField);
    // No more than a name keeps, so nothing typed is cut off on saving.
    nameField->setInputRestrictions(kMaxPresetNameLength);

    dialog->addComboBox(kSlotField, slotItems(presets), "User slot");
    // List indices are slot numbers, so the default slot can be selected directly.
    dialog->getComboBoxComponent(kSlotField)
        ->setSelectedItemIndex(defaultSaveSlot(presets), juce::dontSendNotification);

    dialog->addButton(kSaveButton, kSaveResult);
    dialog->addButton(kCancelButton, kCancelResult);
    // Whenever the window gains the focus it goes to the name field first (JUCE puts the buttons first).
    nameField->setExplicitFocusOrder(1);
    dialog->getComboBoxComponent(kSlotField)->setExplicitFocusOrder(2);
    dialog->getButton(kSaveButton)->setExplicitFocusOrder(3);
    dialog->getButton(kCancelButton)->setExplicitFocusOrder(4);

    saveDialog = dialog;
    juce::Component::SafePointer<juce::AlertWindow> safeDialog(dialog);
    dialog->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [self = juce::WeakReference<PresetBrowser>(this), safeDialog](int result)
                                {
                                    // Both checks: the browser may be gone, or have deleted the dialog.
                                    if (self != nullptr && safeDialog != nullptr)
                                        self->saveDialogFinished(result, *safeDialog);
                                }),
                            true);
    // Typing replaces the name at once: the field takes the focus and selects its text.
    nameField->grabKeyboardFocus();
    nameField->selectAll();
}

void PresetBrowser::saveDialogFinished(int result, juce::AlertWindow& dialog)
{
    if (result != kSaveResult)
        return;
    int slot = 0;
    if (auto* combo = dialog.getComboBoxComponent(kSlotField))
        slot = combo->getSelectedItemIndex();
    // A list with no selection reports -1, which the clamp turns into slot 0.
    slot = juce::jlimit(0, kNumUserSlots - 1, slot);
    // Slot and name are copied into `store`, because the dialog is deleted soon after this method
    // returns while the question may be answered much later.
    const auto name = dialog.getTextEditorContents(kNameField);
    // storeToSlot sanitises the name, captures the live values, makes the slot current and saves the bank.
    const auto store = [this, slot, name](int)
    {
        const auto stored = presets.storeToSlot(slot, name);
        // Runs on failure too: the library may have changed in memory even though the bank file
        // was not written.
        presetsChanged();
        if (stored.failed())
            showBankWriteFailure(slotTitle(presets, slot), stored);
    };
    if (presets.isSlotEmpty(slot))
    {
        // The argument stands for the choice a prompt would pass; `store` ignores it.
        store(0);
        return;
    }
    ask({ "REPLACE USER PRESET",
          "Replace " + slotTitle(presets, slot) + " with the current sound?",
          "REPLACE",
          {},
          0,
          store });
}

void PresetBrowser::ask(ConfirmPrompt::Request request)
{
    closePrompt(); // one question at a time
    prompt = std::make_unique<ConfirmPrompt>(std::move(request));
    // This destroys the prompt from within its own callback, so the prompt must not touch its
    // members after calling onFinished. Capturing `this` is enough, as the browser owns the
    // prompt.
    prompt->onFinished = [this](bool) { closePrompt(); };
    prompt->setAlwaysOnTop(true);
    owner.addAndMakeVisible(*prompt);
    // Modal without a loop: JUCE then sends the window's keys to the prompt whichever component holds
    // the focus (a window regaining the focus after the save dialog hands it to its first child).
    prompt->enterModalState(true, nullptr, false);
}

void PresetBrowser::closePrompt()
{
    // Having no prompt is a normal case, which lets ask() call this every time.
    if (prompt == nullptr)
        return;
    // The prompt leaves its modal state and its parent before it is destroyed. JUCE was told not
    // to delete it on leaving, as the unique_ptr does that.
    prompt->exitModalState(0);
    owner.removeChildComponent(prompt.get());
    prompt.reset();
}

void PresetBrowser::openFileChooser(int command)
{
    const auto request = fileChooserRequest(command, presets, lastUsedFolder());
    if (request.command == 0)
        return;
    if (chooserLauncher)
    {
        // The launcher takes over completely: no chooser is created, and nothing here calls
        // fileChosen for it.
        chooserLauncher(request);
        return;
    }
    // Replacing the chooser destroys the previous one, and with it any callback still pending.
    fileChooser = std::make_unique<juce::FileChooser>(request.title, request.initialFile, request.wildcard);
    // The chooser must stay alive until it answers, hence the member. A cancelled chooser answers
    // with an empty File, which fileChosen ignores.
    fileChooser->launchAsync(
        request.flags,
        [self = juce::WeakReference<PresetBrowser>(this), command](const juce::FileChooser& chooser)
        {
            if (self != nullptr)
                self->fileChosen(command, chooser.getResult());
        });
}

void PresetBrowser::fileChosen(int command, const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return;
    // Remembered before the command runs, so the folder is kept even when the import or export
    // fails.
    if (const auto folder = file.getParentDirectory(); folder.isDirectory())
        lastUsedFolder() = folder;

    switch (command)
    {
        case kExportPreset:
            // The export runs while the arguments are evaluated; showExportFailure stays silent
            // when it succeeded.
            showExportFailure("The preset", file, presets.exportPresetFile(file));
            return;
        case kExportBank:
            showExportFailure("The user bank", file, presets.exportBankFile(file));
            return;
        case kImportPreset:
        case kImportBank:
            break;
        default:
            return;
    }

    if (!file.existsAsFile())
        return;
    std::unique_ptr<juce::XmlElement> root;
    // Checked before any question is asked, so nobody has to choose a slot for a file that cannot
    // be read.
    if (const auto problem = importProblem(command, file, &root); problem.isNotEmpty())
    {
        showImportFailure(file, problem);
        presetsChanged();
        return;
    }

    if (command == kImportPreset)
    {
        if (!allSlotsInUse(presets))
        {
            // With a slot free no question is needed; -1 leaves the choice of slot to the library.
            importPreset(file, -1);
            return;
        }
        ask({ "ALL USER SLOTS ARE FULL",
              "Which user preset should " + quoted(file) + " replace?\nThe one chosen below is lost.", "REPLACE",
              slotItems(presets), kNumUserSlots - 1, [this, file](int slot) { importPreset(file, slot); } });
        return;
    }

    // Works on the document already parsed, so the question can name the slots at stake before
    // anything is changed. importBank hands the library the file itself later, once the question
    // is answered.
    const auto replaced = presets.slotsReplacedByBank(*root);
    if (replaced.empty())
    {
        importBank(file);
        return;
    }
    juce::StringArray names;
    // Six replaced slots give four names and " and 2 more"; four give just the names.
    for (size_t i = 0; i < replaced.size() && i < static_cast<size_t>(kMaxNamesListed); ++i)
        names.add(slotTitle(presets, replaced[i]));
    juce::String list = names.joinIntoString(", ");
    if (replaced.size() > static_cast<size_t>(kMaxNamesListed))
        list << " and " << static_cast<int>(replaced.size()) - kMaxNamesListed << " more";
    const int count = static_cast<int>(replaced.size());
    ask({ "IMPORT USER BANK",
          quoted(file) + " replaces " + juce::String(count) + (count == 1 ? " user preset:\n" : " user presets:\n") +
              list + ".",
          "REPLACE",
          {},
          0,
          [this, file](int) { importBank(file); } });
}

void PresetBrowser::importPreset(const juce::File& file, int slot)
{
    auto stored = juce::Result::ok();
    // Two outcomes are told apart: a negative slot means nothing was imported, while a failed
    // `stored` means the preset is in its slot but the bank file was not written.
    const int into = presets.importPresetFile(file, slot, &stored);
    presetsChanged();
    // The file is examined again only to find the reason. That can come back empty if the file has
    // changed, and showImportFailure then supplies a wording.
    if (into < 0)
        showImportFailure(file, importProblem(kImportPreset, file));
    else if (stored.failed())
        showBankWriteFailure("The import of " + quoted(file) + " into " + slotTitle(presets, into), stored);
}

void PresetBrowser::importBank(const juce::File& file)
{
    auto stored = juce::Result::ok();
    // As with a single preset, the return value tells whether the bank was taken in, and `stored`
    // whether it reached the disk.
    const bool imported = presets.importBankFile(file, &stored);
    presetsChanged();
    if (!imported)
        showImportFailure(file, importProblem(kImportBank, file));
    else if (stored.failed())
        showBankWriteFailure("The import of " + quoted(file), stored);
}

void PresetBrowser::showMessage(const juce::String& message)
{
    showEditorMessage(owner, message, messageBoxLauncher);
}

void PresetBrowser::showBankWriteFailure(const juce::String& what, const juce::Result& result)
{
    // `what` starts the sentence, so callers pass a subject such as "The deletion of 003 MY KICK".
    showMessage(what + " was not stored: the user bank could not be written to " + userBankFile().getFullPathName() +
                " (" + result.getErrorMessage() +
                ").\nKARUN keeps the change until it is closed, and stores it with the next save that succeeds.");
}

void PresetBrowser::showExportFailure(const juce::String& what, const juce::File& file, const juce::Result& result)
{
    if (result.failed())
        showMessage(writeFailureMessage(what, file, result));
}

void PresetBrowser::showImportFailure(const juce::File& file, const juce::String& reason)
{
    // The file may have changed between the check and the import.
    const auto why = reason.isNotEmpty() ? reason : juce::String("unreadable");
    showMessage(quoted(file) + " could not be imported: " + why + ".");
}

namespace
{
// Used both when the opener could not be started and when it ended badly; the path lets the user
// go there by hand.
juce::String folderFailureMessage(const juce::File& folder)
{
    return "No file browser could be opened. The presets are in:\n" + folder.getFullPathName();
}
} // namespace

void PresetBrowser::openPresetFolder()
{
    const auto folder = presetFolder();
    if (!folder.isDirectory())
    {
        showMessage("The preset folder could not be created:\n" + folder.getFullPathName());
        return;
    }
#if JUCE_LINUX || JUCE_BSD
    // File::startAsProcess hands the path to a shell, where quotes, $(...) and backquotes in a folder
    // name would run; the opener gets it as one plain argument instead. It is reaped when it ends,
    // and an opener that fails (xdg-open finds no file browser) is reported like one that never ran.
    const int pid = spawnOpener(folderOpenerProgram, folder.getFullPathName());
    if (pid == 0)
    {
        showMessage(folderFailureMessage(folder));
        return;
    }
    // Kept until the timer has reaped it, because only the child's exit status tells whether a
    // folder window could be opened.
    folderOpeners.push_back(pid);
    startTimer(kReapIntervalMs);
#else
    if (!folder.startAsProcess())
        showMessage(folderFailureMessage(folder));
#endif
}

void PresetBrowser::timerCallback()
{
#if JUCE_LINUX || JUCE_BSD
    reapOrphans();
    // Collected over the whole pass, so several openers failing together give one message.
    bool anyFailed = false;
    folderOpeners.erase(std::remove_if(folderOpeners.begin(), folderOpeners.end(),
                                       [&](int pid)
                                       {
                                           bool failed = false;
                                           // Returning false keeps an opener that still runs in
                                           // the list for the next tick.
                                           if (!reaped(pid, failed))
                                               return false;
                                           anyFailed = anyFailed || failed;
                                           return true;
                                       }),
                        folderOpeners.end());
    // Orphans keep the timer going as well, even when this browser has no opener of its own left.
    if (folderOpeners.empty() && orphanedOpeners().empty())
        stopTimer();
    if (anyFailed)
        showMessage(folderFailureMessage(presetFolder()));
#else
    stopTimer();
#endif
}

void PresetBrowser::deleteCurrentUserPreset()
{
    // The menu offers deletion only for a user slot, but it answers later, and another preset may
    // have become current by then.
    if (!userSlotIsCurrent(presets))
        return;
    // Fixed when the question is asked: if another preset becomes current before the answer, the
    // slot named in the question is still the one deleted.
    const int slot = juce::jlimit(0, kNumUserSlots - 1, presets.current - kFirstUserIndex);
    ask({ "DELETE USER PRESET",
          "Delete " + slotTitle(presets, slot) + "?\nThe sound keeps playing until another preset is chosen.",
          "DELETE",
          {},
          0,
          [this, slot](int)
          {
              // Taken before the slot is cleared, as the failure message needs the name the slot
              // held.
              const auto title = slotTitle(presets, slot);
              const auto cleared = presets.clearSlot(slot);
              presetsChanged();
              if (cleared.failed())
                  showBankWriteFailure("The deletion of " + title, cleared);
          } });
}

void PresetBrowser::presetsChanged()
{
    if (onPresetsChanged)
        onPresetsChanged();
}

} // namespace karun::ui
