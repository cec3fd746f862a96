#include "ui/PresetBrowser.h"

namespace karun::ui
{

namespace
{
using namespace presetMenuIds;

constexpr int kNumberDigits = 3; // "001"
constexpr int kFirstUserIndex = kNumFactoryPresets;
constexpr int kSaveResult = 1;
constexpr int kCancelResult = 0;

constexpr const char* kPresetWildcard = "*.karunpreset";
constexpr const char* kPresetExtension = ".karunpreset";
constexpr const char* kBankWildcard = "*.karunbank";
constexpr const char* kDefaultBankFileName = "KARUN user bank.karunbank";

constexpr const char* kNameField = "name";
constexpr const char* kSlotField = "slot";

juce::String fromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

juce::String paddedNumber(int oneBased)
{
    return juce::String(oneBased).paddedLeft('0', kNumberDigits);
}

juce::String itemText(int index, const Preset& preset)
{
    return paddedNumber(index + 1) + "  " + fromUtf8(preset.name);
}

bool userSlotIsCurrent(const PresetLibrary& presets)
{
    return presets.current >= kFirstUserIndex;
}
} // namespace

void addFactoryItems(juce::PopupMenu& menu, const PresetLibrary& presets)
{
    juce::PopupMenu submenu;
    std::string category;
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        const Preset& preset = presets.factory[static_cast<std::size_t>(i)];
        if (!preset.category.empty() && preset.category != category)
        {
            if (submenu.getNumItems() > 0)
                menu.addSubMenu(fromUtf8(category), submenu);
            submenu = juce::PopupMenu();
            category = preset.category;
        }
        submenu.addItem(kFactoryBase + i, itemText(i, preset), true, presets.current == i);
    }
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
        menu.addItem(kUserBase + slot, itemText(slot, presets.user[static_cast<std::size_t>(slot)]), true,
                     presets.current == kFirstUserIndex + slot);
        any = true;
    }
    if (!any)
        menu.addItem(kNoUserPresets, "(no user presets yet - press SAVE)", false, false);
}

void addFileItems(juce::PopupMenu& menu, const PresetLibrary& presets)
{
    menu.addItem(kImportPreset, "Import preset file...");
    menu.addItem(kExportPreset, "Export current preset...");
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

juce::PopupMenu buildPresetMenu(int variant, const PresetLibrary& presets)
{
    juce::PopupMenu menu;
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
            break;
        }
        case kPresetMenuFactory:
            menu.addSectionHeader("FACTORY PRESETS");
            addFactoryItems(menu, presets);
            break;
        case kPresetMenuUser:
            menu.addSectionHeader("USER BANK");
            addUserItems(menu, presets);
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
            menu.addSubMenu("User presets", user);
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
    const int p = juce::jlimit(0, kNumPrograms - 1, presets.current.load());
    const Preset& entry = presets.get(p);
    const bool isUser = p >= kFirstUserIndex;
    const int number = isUser ? p - kFirstUserIndex + 1 : p + 1;
    return { "PRESET  " + (isUser ? juce::String("USER BANK") : fromUtf8(entry.category)),
             paddedNumber(number) + " - " + fromUtf8(entry.name) };
}

int defaultSaveSlot(const PresetLibrary& presets)
{
    if (userSlotIsCurrent(presets))
        return juce::jlimit(0, kNumUserSlots - 1, presets.current - kFirstUserIndex);
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        if (presets.isSlotEmpty(slot))
            return slot;
    return kNumUserSlots - 1;
}

FileChooserRequest fileChooserRequest(int command, const PresetLibrary& presets)
{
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
            request.initialFile = presetFolder();
            request.wildcard = kPresetWildcard;
            request.flags = openFlags;
            break;
        case kExportPreset:
            request.title = "Export KARUN preset";
            request.initialFile = presetFolder().getChildFile(
                juce::File::createLegalFileName(fromUtf8(presets.get(presets.current).name)) + kPresetExtension);
            request.wildcard = kPresetWildcard;
            request.flags = saveFlags;
            break;
        case kImportBank:
            request.title = "Import KARUN user bank";
            request.initialFile = presetFolder();
            request.wildcard = kBankWildcard;
            request.flags = openFlags;
            break;
        case kExportBank:
            request.title = "Export KARUN user bank";
            request.initialFile = presetFolder().getChildFile(kDefaultBankFileName);
            request.wildcard = kBankWildcard;
            request.flags = saveFlags;
            break;
        default:
            request.command = 0;
            break;
    }
    return request;
}

PresetBrowser::PresetBrowser(PresetLibrary& library, juce::Component& ownerComponent)
    : presets(library), owner(ownerComponent)
{
}

PresetBrowser::~PresetBrowser()
{
    // The dialog borrows the owner's look-and-feel, which dies with the owner.
    delete saveDialog.getComponent();
    fileChooser.reset();
    if (folderOpener != nullptr)
        folderOpener->isRunning(); // reaps an opener that has already exited
}

void PresetBrowser::showPresetMenu(int variant, juce::Component& anchor)
{
    auto menu = buildPresetMenu(variant, presets);
    menu.setLookAndFeel(&owner.getLookAndFeel());
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&anchor),
                       [self = juce::WeakReference<PresetBrowser>(this)](int result)
                       {
                           if (self != nullptr)
                               self->handlePresetMenuResult(result);
                       });
}

void PresetBrowser::handlePresetMenuResult(int result)
{
    if (result >= kFactoryBase && result < kFactoryBase + kNumFactoryPresets)
    {
        presets.load(result - kFactoryBase);
        presetsChanged();
    }
    else if (result >= kUserBase && result < kUserBase + kNumUserSlots)
    {
        presets.load(kFirstUserIndex + result - kUserBase);
        presetsChanged();
    }
    else if (result >= kImportPreset && result <= kExportBank)
    {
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
}

void PresetBrowser::showSavePresetDialog()
{
    delete saveDialog.getComponent(); // one dialog at a time

    auto* dialog = new juce::AlertWindow(
        "SAVE USER PRESET", "Name and user slot for the current sound:", juce::MessageBoxIconType::NoIcon, &owner);
    dialog->setLookAndFeel(&owner.getLookAndFeel());
    dialog->addTextEditor(kNameField, fromUtf8(presets.get(presets.current).name), "Name");

    juce::StringArray slots;
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        slots.add(paddedNumber(slot + 1) + "  " +
                  (presets.isSlotEmpty(slot) ? juce::String("(empty)")
                                             : fromUtf8(presets.user[static_cast<std::size_t>(slot)].name)));
    dialog->addComboBox(kSlotField, slots, "User slot");
    dialog->getComboBoxComponent(kSlotField)
        ->setSelectedItemIndex(defaultSaveSlot(presets), juce::dontSendNotification);

    dialog->addButton("SAVE", kSaveResult, juce::KeyPress(juce::KeyPress::returnKey));
    dialog->addButton("CANCEL", kCancelResult, juce::KeyPress(juce::KeyPress::escapeKey));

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
}

void PresetBrowser::saveDialogFinished(int result, juce::AlertWindow& dialog)
{
    if (result != kSaveResult)
        return;
    int slot = 0;
    if (auto* combo = dialog.getComboBoxComponent(kSlotField))
        slot = combo->getSelectedItemIndex();
    slot = juce::jlimit(0, kNumUserSlots - 1, slot);
    // storeToSlot sanitises the name, captures the live values, makes the slot current and saves the bank.
    presets.storeToSlot(slot, dialog.getTextEditorContents(kNameField));
    presetsChanged();
}

void PresetBrowser::openFileChooser(int command)
{
    const auto request = fileChooserRequest(command, presets);
    if (request.command == 0)
        return;
    if (chooserLauncher)
    {
        chooserLauncher(request);
        return;
    }
    // Replacing the chooser destroys the previous one, and with it any callback still pending.
    fileChooser = std::make_unique<juce::FileChooser>(request.title, request.initialFile, request.wildcard);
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

    switch (command)
    {
        case kExportPreset:
            presets.exportPresetFile(file); // a failed write is not reported
            return;
        case kExportBank:
            presets.exportBankFile(file);
            return;
        case kImportPreset:
        case kImportBank:
            break;
        default:
            return;
    }

    if (!file.existsAsFile())
        return;
    const bool imported = command == kImportPreset ? presets.importPresetFile(file) >= 0 : presets.importBankFile(file);
    if (!imported)
        showImportFailure();
    presetsChanged();
}

void PresetBrowser::showImportFailure()
{
    const auto options = juce::MessageBoxOptions::makeOptionsOk(juce::MessageBoxIconType::WarningIcon, "KARUN",
                                                                "This file could not be read.", "OK", &owner);
    if (messageBoxLauncher)
        messageBoxLauncher(options);
    else
        juce::AlertWindow::showAsync(options, static_cast<juce::ModalComponentManager::Callback*>(nullptr));
}

void PresetBrowser::openPresetFolder()
{
    const auto folder = presetFolder();
    if (!folder.isDirectory())
        return;
#if JUCE_LINUX || JUCE_BSD
    // File::startAsProcess hands the path to a shell, where quotes, $(...) and backquotes in a folder
    // name would run; the opener gets it as one plain argument instead.
    if (folderOpener != nullptr)
        folderOpener->isRunning(); // reaps the previous opener if it has exited
    folderOpener = std::make_unique<juce::ChildProcess>();
    if (!folderOpener->start(juce::StringArray { folderOpenerProgram, folder.getFullPathName() }, 0))
        folderOpener.reset();
#else
    folder.startAsProcess();
#endif
}

void PresetBrowser::deleteCurrentUserPreset()
{
    if (!userSlotIsCurrent(presets))
        return;
    presets.clearSlot(juce::jlimit(0, kNumUserSlots - 1, presets.current - kFirstUserIndex));
    presetsChanged();
}

void PresetBrowser::presetsChanged()
{
    if (onPresetsChanged)
        onPresetsChanged();
}

} // namespace karun::ui
