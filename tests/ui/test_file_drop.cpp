#include "PresetBrowserTestSupport.h"
#include "UiTestSupport.h"
#include "ui/PresetFileDrop.h"

using namespace karun::ui;

namespace
{
[[maybe_unused]] const bool windowManagerAtoms = createWindowManagerAtoms();

// The editor in a window; files dragged over it and dropped arrive through its peer, as a file manager's
// drag does.
class FileDrop : public EditorFixture
{
protected:
    void SetUp() override
    {
        presetFolder().deleteRecursively();
        EditorFixture::SetUp();
        panel().getPresetBrowser().messageBoxLauncher = [this](const juce::MessageBoxOptions& o)
        { messages.add(o.getMessage()); };
        editor->addToDesktop(0);
        editor->setVisible(true);
        pumpMessages();
    }

    void TearDown() override
    {
        editor->removeFromDesktop();
        EditorFixture::TearDown();
        presetFolder().deleteRecursively();
        folder.deleteRecursively();
    }

    PresetLibrary& presets() { return processor->presets; }

    juce::File write(const char* name, const juce::String& content)
    {
        folder.createDirectory();
        auto file = folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithText(content));
        return file;
    }

    // Drags the files over the middle of the main display and drops them; true when the editor took them.
    bool drop(const juce::StringArray& files)
    {
        auto* display = panel().findChildWithID("main");
        auto* over = display != nullptr ? display : &panel();
        juce::ComponentPeer::DragInfo info { files, {}, editor->getLocalPoint(over, centreOf(*over)).toInt() };
        auto* peer = editor->getPeer();
        const bool wanted = peer->handleDragMove(info);
        const bool taken = peer->handleDragDrop(info);
        pumpMessages();
        return wanted && taken;
    }

    // In this process's own home: test processes run side by side.
    juce::File folder = juce::File(useTemporaryHome()).getChildFile("dropped");
    juce::StringArray messages;
};
} // namespace

TEST(PresetFileDrop, ExtensionsChooseTheImport)
{
    EXPECT_EQ(dropImportCommand("/a/KICK.karunpreset"), presetMenuIds::kImportPreset);
    EXPECT_EQ(dropImportCommand("/a/kick.KarunPreset"), presetMenuIds::kImportPreset);
    EXPECT_EQ(dropImportCommand("/a/all.karunbank"), presetMenuIds::kImportBank);
    EXPECT_EQ(dropImportCommand("/a/kick.wav"), 0);
    EXPECT_EQ(dropImportCommand("/a/karunpreset"), 0);
    EXPECT_EQ(firstImportableDrop({ "/a/kick.wav", "/a/b.karunbank", "/a/c.karunpreset" }), "/a/b.karunbank");
    EXPECT_EQ(firstImportableDrop({ "/a/kick.wav" }), "");
}

// A dropped preset goes into the lowest empty slot and becomes the sound, as "Import preset file..." does.
TEST_F(FileDrop, ADroppedPresetIsImported)
{
    presets().apply(12);
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(presets().exportPresetFile(folder.getChildFile("SHOCK.karunpreset")));
    presets().apply(0);

    EXPECT_TRUE(drop({ folder.getChildFile("SHOCK.karunpreset").getFullPathName() }));
    EXPECT_EQ(presets().user[0].name, presets().factory[12].name);
    EXPECT_EQ(presets().current, 100);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(panel().getPresetMatrix().line1, "PRESET  USER BANK");
}

// The same reports and questions as the menu's imports; files KARUN does not import are refused.
TEST_F(FileDrop, DropsAskAndReportAsTheMenuImportsDo)
{
    const auto wrong = write("bank.karunpreset", "<KarunUserBank/>");
    EXPECT_TRUE(drop({ wrong.getFullPathName() }));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "\"bank.karunpreset\" could not be imported: not a KARUN preset.");

    presets().storeToSlot(4, "MINE");
    const auto bank = write("over.karunbank", "<KarunUserBank><Preset slot=\"4\" name=\"OTHER\" p_l1_tune=\"50\"/>"
                                              "</KarunUserBank>");
    EXPECT_TRUE(drop({ bank.getFullPathName() }));
    auto* prompt = panel().getPresetBrowser().getPrompt();
    ASSERT_NE(prompt, nullptr) << "a bank over an occupied slot asks first";
    EXPECT_EQ(presets().user[4].name, "MINE");
    // Nothing more is taken while the question is open.
    EXPECT_FALSE(drop({ bank.getFullPathName() }));
    prompt->cancel();
    pumpMessages();
    EXPECT_EQ(presets().user[4].name, "MINE");

    messages.clear();
    const auto text = write("notes.txt", "hello");
    EXPECT_FALSE(drop({ text.getFullPathName() }));
    EXPECT_TRUE(messages.isEmpty());

    panel().openBrowserPanel();
    EXPECT_FALSE(drop({ bank.getFullPathName() })) << "not under the browser";
}
