// A write the user asked for that fails says so, through the editor's own path: the panel's hot spots,
// its real pop-up menus worked with the keys, the save dialog and the questions, and a real message
// box over the editor. Only the file chooser is stood in for: it hands back the file a user would pick.
#include "PresetBrowserTestSupport.h"
#include "UiTestSupport.h"

#include "common/FileFailures.h"
#include "ui/KickExport.h"

#include <functional>
#include <memory>
#include <set>

using namespace karun::ui;

namespace
{
[[maybe_unused]] const bool windowManagerAtoms = createWindowManagerAtoms();

constexpr rlim_t kCutBytes = 100; // far less than any file written here

std::set<std::string> fileNamesIn(const juce::File& folder)
{
    std::set<std::string> names;
    for (const auto& file : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*", {}))
        names.insert(file.getFileName().toStdString());
    return names;
}

// Whether the keys reach `item` when walking the menu: what JUCE's menu window steps over is not counted.
bool isSelectable(const juce::PopupMenu::Item& item)
{
    const bool hasSubMenu = item.subMenu != nullptr && item.subMenu->getNumItems() > 0;
    return item.isEnabled && !item.isSectionHeader && (item.itemID != 0 || hasSubMenu);
}

// Real menus close when another test process takes the display's focus: the suite runs on its own.
class FailedWritesFocused : public EditorFixture
{
protected:
    void SetUp() override
    {
        useTemporaryHome();
        presetFolder().deleteRecursively();
        scratch.createDirectory();
        open();
    }

    void TearDown() override
    {
        close();
        scratch.deleteRecursively();
        presetFolder().deleteRecursively();
    }

    // The editor in its window, with two user presets in the bank file.
    void open()
    {
        EditorFixture::SetUp();
        editor->addToDesktop(0);
        editor->setVisible(true);
        ASSERT_TRUE(presets().storeToSlot(1, "ONE"));
        ASSERT_TRUE(presets().storeToSlot(2, "TWO"));
        presets().apply(0);
        panel().getPresetBrowser().chooserLauncher = [this](const FileChooserRequest& r) { chosen.push_back(r); };
        panel().getKickExporter().chooserLauncher = [this](const juce::File& f, SampleFormat, double)
        { kickChooserFiles.push_back(f); };
    }

    void close()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages();
        EditorFixture::TearDown();
        chosen.clear();
        kickChooserFiles.clear();
    }

    PresetLibrary& presets() { return processor->presets; }

    static void click(juce::Component& c)
    {
        c.mouseDown(mouseEventFor(c, centreOf(c), juce::ModifierKeys::leftButtonModifier));
        c.mouseUp(mouseEventFor(c, centreOf(c)));
        pumpMessages();
    }

    // Opens the menu of the hot spot `spot` and picks `itemText` with Down and Return, as a user can.
    void choose(const char* spot, int variant, const juce::String& itemText)
    {
        auto* hotSpot = panel().findChildWithID(spot);
        ASSERT_NE(hotSpot, nullptr) << spot;
        click(*hotSpot);
        juce::Component* menu = nullptr;
        for (auto* c : panel().getChildren())
            if (c->isVisible() && juce::String(typeid(*c).name()).contains("MenuWindow"))
                menu = c;
        ASSERT_NE(menu, nullptr) << "no menu opened from " << spot;

        int downs = 0;
        bool found = false;
        const auto built = buildPresetMenu(variant, presets());
        for (juce::PopupMenu::MenuItemIterator it(built); it.next() && !found;)
        {
            if (!isSelectable(it.getItem()))
                continue;
            ++downs;
            found = it.getItem().text == itemText;
        }
        ASSERT_TRUE(found) << itemText;
        for (int i = 0; i < downs; ++i)
            deliverKey(*menu, juce::KeyPress(juce::KeyPress::downKey));
        deliverKey(*menu, returnKey());
        pumpMessages();
    }

    static juce::File bankFile() { return userBankFile(); }

    juce::File scratch = juce::File::getSpecialLocation(juce::File::tempDirectory)
                             .getChildFile("karun-failed-exports-" + juce::String(juce::Random().nextInt64()));
    std::vector<FileChooserRequest> chosen;
    std::vector<juce::File> kickChooserFiles;
};

using Failing = std::function<std::shared_ptr<void>()>;
} // namespace

// Each export names the file it could not write and why; what was there stays, and no part is left.
TEST_F(FailedWritesFocused, ExportsSayWhichFileFailedAndWhy)
{
    const auto readOnlyScratch = [&]
    { return std::make_shared<ScopedReadOnlyFolder>(scratch.getFullPathName().toStdString()); };
    struct Case
    {
        const char* item;
        juce::File target;
        Failing failing;
        juce::String message;
    };
    const auto proc = juce::File("/proc/karun-export.karunpreset");
    const auto bank = scratch.getChildFile("old.karunbank");
    const auto kick = scratch.getChildFile("old.wav");
    const Case cases[] {
        { "Export current preset...", proc, [] { return std::shared_ptr<void>(); },
          "The preset could not be written to /proc/karun-export.karunpreset: no file can be created there." },
        { "Export user bank...", bank, readOnlyScratch,
          "The user bank could not be written to " + bank.getFullPathName() + ": permission denied." },
        { "Export kick as WAV...", kick, [] { return std::make_shared<ScopedFileSizeLimit>(kCutBytes); },
          "The kick could not be written to " + kick.getFullPathName() + ": file too large." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        if (c.target.getParentDirectory() == scratch)
        {
            ASSERT_TRUE(c.target.replaceWithText("what was there"));
        }
        const auto before = fileNamesIn(scratch);
        choose("user", kPresetMenuUser, c.item);
        {
            const auto failing = c.failing();
            if (juce::String(c.item).contains("kick"))
            {
                auto* options = panel().getKickExporter().getOptionsDialog();
                ASSERT_NE(options, nullptr);
                click(*options->getButton("EXPORT"));
                ASSERT_EQ(kickChooserFiles.size(), 1u);
                panel().getKickExporter().fileChosen(c.target, SampleFormat::Int24, 48000.0);
                kickChooserFiles.clear();
            }
            else
            {
                ASSERT_EQ(chosen.size(), 1u);
                panel().getPresetBrowser().fileChosen(chosen[0].command, c.target);
                chosen.clear();
            }
        }
        EXPECT_EQ(answerMessageBox(), c.message);
        EXPECT_EQ(fileNamesIn(scratch), before) << "nothing left beside it";
        if (c.target.getParentDirectory() == scratch)
        {
            EXPECT_EQ(c.target.loadFileAsString(), "what was there");
        }
    }
    // An export that succeeds says nothing.
    choose("user", kPresetMenuUser, "Export user bank...");
    ASSERT_EQ(chosen.size(), 1u);
    panel().getPresetBrowser().fileChosen(chosen[0].command, bank);
    EXPECT_EQ(answerMessageBox(), "");
    EXPECT_TRUE(bank.loadFileAsString().contains("KarunUserBank"));
}

// A save, a deletion or an import whose bank file cannot be written says what was not stored, where and
// why; the sound and the slots stay as the user left them, and the bank file as it was.
TEST_F(FailedWritesFocused, ChangesToTheUserBankSayWhatWasNotStored)
{
    const auto readOnlyPresets = []
    { return std::make_shared<ScopedReadOnlyFolder>(presetFolder().getFullPathName().toStdString()); };
    const auto cutShort = [] { return std::make_shared<ScopedFileSizeLimit>(kCutBytes); };
    const auto incoming = scratch.getChildFile("Deep Kick.karunpreset");
    ASSERT_TRUE(incoming.replaceWithText("<KarunPreset name=\"DEEP KICK\" p_l1_tune=\"41\"/>"));
    const juce::String afterwards =
        ".\nKARUN keeps the change until it is closed, and stores it with the next save that succeeds.";
    const auto where = " was not stored: the user bank could not be written to " + bankFile().getFullPathName();

    struct Case
    {
        const char* name;
        Failing failing;
        std::function<void()> act; // through the editor, up to the write
        juce::String message;
        std::function<void()> expectState; // the slots as the user left them
    };
    const Case cases[] {
        { "save", readOnlyPresets,
          [&]
          {
              click(*panel().findChildWithID("save"));
              auto* dialog = panel().getPresetBrowser().getSaveDialog();
              ASSERT_NE(dialog, nullptr);
              click(*dialog->getButton("SAVE")); // into the first free slot, under the current name
          },
          "001 WAREHOUSE HAMMER" + where + " (permission denied)" + afterwards,
          [&]
          {
              EXPECT_EQ(presets().user[0].name, "WAREHOUSE HAMMER");
              EXPECT_EQ(presets().current, 100);
          } },
        { "delete", cutShort,
          [&]
          {
              presets().apply(102);
              choose("user", kPresetMenuUser, "Delete current user preset");
              auto* prompt = panel().getPresetBrowser().getPrompt();
              ASSERT_NE(prompt, nullptr);
              deliverKey(*prompt, returnKey());
          },
          "The deletion of 003 TWO" + where + " (file too large)" + afterwards,
          [&]
          {
              EXPECT_TRUE(presets().isSlotEmpty(2));
              EXPECT_EQ(presets().current, 0);
              EXPECT_EQ(presets().unstoredName(), "TWO") << "the sound keeps its name";
          } },
        { "import", readOnlyPresets,
          [&]
          {
              choose("load", kPresetMenuLoad, "Import preset file...");
              ASSERT_EQ(chosen.size(), 1u);
              panel().getPresetBrowser().fileChosen(chosen[0].command, incoming);
          },
          "The import of \"Deep Kick.karunpreset\" into 001 DEEP KICK" + where + " (permission denied)" + afterwards,
          [&]
          {
              EXPECT_EQ(presets().user[0].name, "DEEP KICK");
              EXPECT_EQ(presets().current, 100) << "and it sounds";
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto bankBefore = bankFile().loadFileAsString();
        const auto filesBefore = fileNamesIn(presetFolder());
        {
            const auto failing = c.failing();
            c.act();
        }
        EXPECT_EQ(answerMessageBox(), c.message);
        c.expectState();
        EXPECT_EQ(bankFile().loadFileAsString(), bankBefore) << "the previous bank is whole";
        EXPECT_EQ(fileNamesIn(presetFolder()), filesBefore) << "nothing left beside it";

        // The next case starts from a fresh editor over the same bank file.
        close();
        open();
    }
}
