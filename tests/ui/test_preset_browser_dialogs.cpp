/*
 * Drives the save dialog and the import, export and delete commands of the preset browser and
 * checks what they leave behind. One fixture opens the real alert window and fires its buttons.
 * The other passes files straight to fileChosen, in place of a native chooser. Results are read
 * back from the preset library, the bank file on disk, and the recorded change count, message
 * boxes and chooser requests. In the library's current index, user slots follow the 100 factory
 * entries, so slot 10 is 110 and is shown as 011.
 */
#include "PresetBrowserTestSupport.h"

using namespace karun::ui;

namespace
{
// Set during static initialisation, so the call has run before the first test starts. Nothing
// reads the flag afterwards, hence maybe_unused.
[[maybe_unused]] const bool windowManagerAtoms = createWindowManagerAtoms();

class SaveDialog : public PresetBrowserFixture
{
protected:
    // The reference is good only until a button closes the dialog, because the dialog deletes
    // itself then.
    juce::AlertWindow& open()
    {
        browser->showSavePresetDialog();
        auto* dialog = browser->getSaveDialog();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }

    // Presses a button as a click would, then lets the modal manager deliver the result.
    static void press(juce::AlertWindow& dialog, const char* buttonText)
    {
        auto* button = dialog.getButton(buttonText);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_NE(button, nullptr) << buttonText;
        button->onClick();
        pumpMessages();
    }
};

class FileCommands : public PresetBrowserFixture
{
protected:
    void TearDown() override
    {
        // The scratch directory exists only if write() was called; deleting a missing one does no
        // harm.
        scratch.deleteRecursively();
        PresetBrowserFixture::TearDown();
    }

    juce::File write(const char* name, const juce::String& content)
    {
        // Succeeds when the directory is already there, so a test can write several files in turn.
        scratch.createDirectory();
        auto file = scratch.getChildFile(name);
        file.replaceWithText(content);
        return file;
    }

    // The random suffix keeps concurrent runs apart. Only the path is made here, so a test that
    // never calls write() can use it as a place that does not exist.
    juce::File scratch = juce::File::getSpecialLocation(juce::File::tempDirectory)
                             .getChildFile("karun-browser-files-" + juce::String(juce::Random().nextInt64()));
};
} // namespace

TEST_F(SaveDialog, DefaultsToTheFirstEmptySlotAndTheCurrentName)
{
    // The second argument is the entry that is current afterwards. Slots 0 to 2 are taken, so the
    // default is index 3, which the list shows as 004.
    fillSlots({ 0, 1, 2 }, 0);
    auto& dialog = open();
    EXPECT_EQ(dialog.getName(), "SAVE USER PRESET");
    EXPECT_EQ(dialog.getDescription(), "SAVE USER PRESET. Name and user slot for the current sound:");
    EXPECT_EQ(&dialog.getLookAndFeel(), &lookAndFeel);
    EXPECT_EQ(dialog.getTextEditorContents("name"), "WAREHOUSE HAMMER");

    auto* slots = dialog.getComboBoxComponent("slot");
    ASSERT_NE(slots, nullptr);
    ASSERT_EQ(slots->getNumItems(), 100);
    EXPECT_EQ(slots->getItemText(0), "001  SLOT 0");
    EXPECT_EQ(slots->getItemText(99), "100  (empty)");
    EXPECT_EQ(slots->getSelectedItemIndex(), 3);
    EXPECT_EQ(slots->getText(), "004  (empty)");

    ASSERT_EQ(dialog.getNumButtons(), 2);
    EXPECT_NE(dialog.getButton("SAVE"), nullptr);
    press(dialog, "CANCEL");
}

TEST_F(SaveDialog, DefaultSlotIsTheCurrentUserSlotOrTheLastWhenAllAreFull)
{
    fillSlots({ 2, 6 });
    // 106 is user slot 6. Slot 0 is free, yet the current user slot wins, so saving again aims at
    // the same place.
    presets().apply(106);
    EXPECT_EQ(defaultSaveSlot(presets()), 6);
    auto& dialog = open();
    EXPECT_EQ(dialog.getComboBoxComponent("slot")->getSelectedItemIndex(), 6);
    EXPECT_EQ(dialog.getTextEditorContents("name"), "SLOT 6");
    press(dialog, "CANCEL");

    // Values alone make a slot count as used; names and the bank file are left as they are.
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        presets().user[static_cast<std::size_t>(slot)].values = presets().captureValues();
    // With a factory entry current there is no own slot to prefer, and with none free the choice
    // falls to the last, index 99.
    presets().current = 4;
    EXPECT_EQ(defaultSaveSlot(presets()), 99);
}

TEST_F(SaveDialog, SaveStoresTheSanitisedNameAndLiveValuesIntoTheChosenSlot)
{
    // Moves the live sound away from the loaded preset, so the comparison below shows that the
    // live values were stored and not those of the preset.
    setPlain("l1_tune", 61.0f);
    auto& dialog = open();
    // Sanitising turns this into KICK: upper case, without the exclamation mark.
    dialog.getTextEditor("name")->setText("kick!");
    dialog.getComboBoxComponent("slot")->setSelectedItemIndex(10);
    press(dialog, "SAVE");

    // From here on the dialog reference dangles; only the browser and the library may be asked.
    EXPECT_EQ(browser->getSaveDialog(), nullptr) << "the dialog deletes itself";
    const auto& slot = presets().user[10];
    EXPECT_EQ(slot.name, "KICK");
    EXPECT_EQ(slot.category, "USER");
    EXPECT_EQ(slot.values, presets().captureValues());
    EXPECT_EQ(presets().current, 110);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(presetCaption(presets()), std::make_pair(juce::String("PRESET  USER BANK"), juce::String("011 - KICK")));
    EXPECT_TRUE(bankFile().loadFileAsString().contains("name=\"KICK\""));
}

TEST_F(SaveDialog, CancelAndDismissalChangeNothing)
{
    auto& dialog = open();
    dialog.getTextEditor("name")->setText("never stored");
    press(dialog, "CANCEL");
    EXPECT_EQ(browser->getSaveDialog(), nullptr);

    // Closing the editor with the dialog open takes the dialog with it.
    open();
    // The browser is gone after this, so the checks below go through the library and the recorded
    // counters only.
    browser.reset();
    pumpMessages();

    EXPECT_EQ(presets().current, 0);
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        EXPECT_TRUE(presets().isSlotEmpty(slot)) << slot;
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(bankFile().exists());
}

TEST_F(FileCommands, ChoosersAskForTheRightFiles)
{
    presets().apply(4); // factory preset 5, counted from one as the menus show it
    using F = juce::FileBrowserComponent;
    const int open = F::openMode | F::canSelectFiles;
    const int save = F::saveMode | F::canSelectFiles | F::warnAboutOverwriting;
    struct Case
    {
        int command;
        const char* title;
        juce::File initial;
        const char* wildcard;
        int flags;
    };
    // Imports start in the preset folder itself, exports with a proposed file in it. The preset
    // export takes its name from the current entry, the bank export uses a fixed one.
    const Case cases[] {
        { 3001, "Import KARUN preset", presetFolder(), "*.karunpreset", open },
        { 3002, "Export KARUN preset", presetFolder().getChildFile("FAST FORWARD 150.karunpreset"), "*.karunpreset",
          save },
        { 3003, "Import KARUN user bank", presetFolder(), "*.karunbank", open },
        { 3004, "Export KARUN user bank", presetFolder().getChildFile("KARUN user bank.karunbank"), "*.karunbank",
          save },
    };
    for (const auto& c : cases)
    {
        const auto request = fileChooserRequest(c.command, presets());
        EXPECT_EQ(request.command, c.command);
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.initialFile, c.initial) << request.initialFile.getFullPathName();
        EXPECT_EQ(request.wildcard, c.wildcard);
        EXPECT_EQ(request.flags, c.flags) << c.command;
    }

    // Names that are no legal file name are made legal; the category is never part of it.
    presets().storeToSlot(0, "A/B:C");
    // Storing also made slot 0 current, which is why the export request now proposes its name. The
    // slash and the colon drop out, giving ABC.karunpreset.
    EXPECT_EQ(fileChooserRequest(3002, presets()).initialFile.getFileName(),
              juce::File::createLegalFileName("A/B:C") + ".karunpreset");
}

TEST_F(FileCommands, ExportWritesTheLiveSoundAndChangesNothing)
{
    presets().apply(4); // factory preset 5
    // An edit after loading: the 58 expected in the file can come only from the live sound.
    setPlain("l1_tune", 58.0f);
    // The command merely asks for a chooser. Nothing is written until fileChosen gets a file, as
    // the next steps check.
    browser->handlePresetMenuResult(3002);
    ASSERT_EQ(requests.size(), 1u);

    browser->fileChosen(3002, juce::File()); // cancelled
    EXPECT_FALSE(requests[0].initialFile.exists());

    browser->fileChosen(3002, requests[0].initialFile);
    const auto xml = juce::parseXML(requests[0].initialFile);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "KarunPreset");
    // The name attribute carries the category in front. The import below drops it again and stores
    // FAST FORWARD 150 alone.
    EXPECT_EQ(xml->getStringAttribute("name"), "HARD TECHNO / FAST FORWARD 150");
    EXPECT_EQ(xml->getDoubleAttribute("p_l1_tune"), 58.0);
    EXPECT_EQ(presets().current, 4);
    EXPECT_TRUE(presets().isSlotEmpty(0));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(messages.empty());

    // The exported file comes back into the first free slot and sounds at once.
    fillSlots({ 0, 1 }, 9);
    // Slots 0 and 1 are taken, so the preset lands in slot 2 and 102 becomes current. Entry 9 was
    // loaded before, so the 58 below has to come from the file.
    browser->fileChosen(3001, requests[0].initialFile);
    EXPECT_EQ(presets().user[2].name, "FAST FORWARD 150");
    EXPECT_EQ(presets().current, 102);
    EXPECT_EQ(presets().captureValues().at("l1_tune"), 58.0f);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileCommands, FailedImportsNameTheFileAndTheReasonAndChangeNothing)
{
    fillSlots({ 1 }, 7);
    // Makes the live sound differ from entry 7, so an import that reloaded the current preset on
    // failure would be noticed.
    setPlain("l2_tune", 111.0f);
    const auto valuesBefore = presets().captureValues();
    const auto userBefore = presets().user;
    const auto bankBefore = bankFile().loadFileAsString();

    struct Case
    {
        int command;
        const char* fileName; // none: `path` instead of a file written here
        const char* content;
        const char* message;
        const char* path;
    };
    // Text that does not parse, including an empty or cut-off file, is reported as damaged.
    // Well-formed XML with the other command's root tag is the wrong kind of file, even though its
    // content would suit that other command. The messages give the file name without its path.
    const Case cases[] {
        { 3001, "garbage.karunpreset", "this is no xml", "\"garbage.karunpreset\" could not be imported: damaged file.",
          nullptr },
        { 3001, "bank.karunpreset", "<KarunUserBank><Preset slot=\"4\" name=\"X\" p_l1_tune=\"50\"/></KarunUserBank>",
          "\"bank.karunpreset\" could not be imported: not a KARUN preset.", nullptr },
        { 3003, "preset.karunbank", "<KarunPreset name=\"X\" p_l1_tune=\"50\"/>",
          "\"preset.karunbank\" could not be imported: not a KARUN user bank.", nullptr },
        { 3003, "empty.karunbank", "", "\"empty.karunbank\" could not be imported: damaged file.", nullptr },
        { 3003, "cut.karunbank", "<KarunUserBank><Preset slot=\"4\" name=",
          "\"cut.karunbank\" could not be imported: damaged file.", nullptr },
        // A file that exists and cannot be read, even by root.
        { 3001, nullptr, nullptr, "\"mem\" could not be imported: unreadable.", "/proc/self/mem" },
    };
    for (const auto& c : cases)
    {
        // Cleared for each row, so the counts below belong to this import alone.
        messages.clear();
        changes = 0;
        const auto file = c.fileName != nullptr ? write(c.fileName, c.content) : juce::File(c.path);
        // A missing file would be ignored without a message, so a failed write has to stop the
        // test here.
        ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
        browser->fileChosen(c.command, file);

        ASSERT_EQ(messages.size(), 1u) << c.message;
        const auto& box = messages[0];
        EXPECT_EQ(box.getIconType(), juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ(box.getTitle(), "KARUN");
        EXPECT_EQ(box.getMessage(), c.message);
        ASSERT_EQ(box.getNumButtons(), 1);
        EXPECT_EQ(box.getButtonText(0), "OK");
        EXPECT_EQ(box.getAssociatedComponent(), &owner);
        EXPECT_EQ(changes, 1) << "the panel refreshes after any import of an existing file";
        EXPECT_EQ(browser->getPrompt(), nullptr) << "a file that cannot be imported asks nothing";

        EXPECT_EQ(presets().current, 7) << c.message;
        EXPECT_EQ(presets().captureValues(), valuesBefore) << c.message;
        // Compared slot by slot so that a failure names the slot that changed.
        for (int slot = 0; slot < kNumUserSlots; ++slot)
        {
            const auto s = static_cast<std::size_t>(slot);
            EXPECT_EQ(presets().user[s].name, userBefore[s].name) << c.message << " slot " << slot;
            EXPECT_EQ(presets().user[s].values, userBefore[s].values) << c.message << " slot " << slot;
        }
        EXPECT_EQ(bankFile().loadFileAsString(), bankBefore) << c.message;
    }
}

TEST_F(FileCommands, CancelledOrMissingImportsDoNothingAtAll)
{
    // An empty path, a missing file and a directory are each tried with both import commands.
    for (const int command : { 3001, 3003 })
        for (const auto& file : { juce::File(), scratch.getChildFile("missing.karunpreset"), presetFolder() })
            browser->fileChosen(command, file);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(presets().current, 0);
}

TEST_F(FileCommands, BankImportMergesAndBankExportWritesTheSlots)
{
    fillSlots({ 5, 9 }, 3);
    // A copy, not a reference, since the import changes the bank it is compared with.
    const auto slot9 = presets().user[9];
    // Slot 0 is free and slot 5 is taken, so one import covers both adding and replacing. Slot 9
    // is not in the file and has to survive.
    const auto bank = write("other.karunbank", "<KarunUserBank><Preset slot=\"0\" name=\"zero\" p_l1_tune=\"50\"/>"
                                               "<Preset slot=\"5\" name=\"five\" p_l1_tune=\"55\"/></KarunUserBank>");
    browser->fileChosen(3003, bank);
    ASSERT_NE(browser->getPrompt(), nullptr) << "slot 5 is in use";
    // Return confirms the replacement. The import waits for this answer.
    deliverKey(*browser->getPrompt(), returnKey());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(presets().user[0].name, "ZERO");
    EXPECT_EQ(presets().user[5].name, "FIVE");
    EXPECT_EQ(presets().user[5].values.at("l1_tune"), 55.0f);
    EXPECT_EQ(presets().user[9].values, slot9.values);
    EXPECT_EQ(presets().current, 3) << "a bank import applies nothing";

    const auto exported = scratch.getChildFile("out.karunbank");
    browser->fileChosen(3004, exported);
    const auto xml = juce::parseXML(exported);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "KarunUserBank");
    // Slots 0, 5 and 9; empty slots are not written.
    EXPECT_EQ(xml->getNumChildElements(), 3);
}

TEST_F(FileCommands, DeleteEmptiesTheCurrentUserSlotAndKeepsTheSound)
{
    fillSlots({ 3, 8 });
    presets().apply(103);
    // Edited after loading, so the live sound is no longer that of slot 3 or of entry 0, and
    // reloading either one would show up below.
    setPlain("l1_decay", 0.9f);
    const auto soundBefore = presets().captureValues();

    browser->handlePresetMenuResult(3005);
    ASSERT_NE(browser->getPrompt(), nullptr);
    deliverKey(*browser->getPrompt(), returnKey());
    EXPECT_TRUE(presets().isSlotEmpty(3));
    EXPECT_EQ(presets().user[3].name, "EMPTY 004");
    // The index falls back to the first factory entry without loading it, so the sound stays as it
    // was.
    EXPECT_EQ(presets().current, 0);
    EXPECT_EQ(presets().captureValues(), soundBefore);
    EXPECT_EQ(changes, 1);
    const auto xml = juce::parseXML(bankFile());
    ASSERT_NE(xml, nullptr);
    ASSERT_EQ(xml->getNumChildElements(), 1);
    // The file counts slots from zero: 8 here is the slot a menu shows as 009.
    EXPECT_EQ(xml->getChildElement(0)->getStringAttribute("slot"), "8");

    // With a factory entry current there is no user preset to delete, and nothing to ask.
    browser->handlePresetMenuResult(3005);
    EXPECT_EQ(browser->getPrompt(), nullptr);
    EXPECT_FALSE(presets().isSlotEmpty(8));
    EXPECT_EQ(changes, 1);
}
