/*
 * Checks where a newly opened editor takes its width from and where that width is kept. A width in
 * the processor's state comes first, then the default in the user's settings file, then the size
 * that suits the display; the first two are held between kMinEditorWidth and kMaxEditorWidth. The
 * fixture's tests replay a session by closing the editor, preparing state or settings, and
 * building a new processor and editor. They run against a temporary home, and the preparation has
 * to precede the editor, whose size is checked right after construction.
 */
#include "UiTestSupport.h"

#include "common/TempHome.h"

#include "presets/PresetLibrary.h"
#include "tools/artwork/Drawing.h"
#include "ui/EditorSize.h"
#include "ui/KarunLookAndFeel.h"

#include <optional>

namespace
{
// Computed at run time because the expected fallback depends on the display of the machine running
// the tests.
juce::Point<int> sizeForThisDisplay()
{
    std::optional<juce::Rectangle<int>> area;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    return initialEditorSize(area);
}

// A failed ASSERT leaves only this helper; the calling test is marked as failed but carries on.
void writeSettings(const juce::String& text)
{
    ASSERT_TRUE(userSettingsFile().replaceWithText(text));
}

class EditorSizeFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The home is redirected and old presets removed before the base class sets up, so its
        // processor and editor do not start from files left by an earlier test.
        useTemporaryHome();
        presetFolder().deleteRecursively();
        EditorFixture::SetUp();
    }

    juce::MemoryBlock stateOf(KarunAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        return block;
    }

    // A fresh instance restored from `state`, its editor opened: the editor's size.
    juce::Point<int> reopen(const juce::MemoryBlock& state)
    {
        // The editor refers to the processor, so it has to go before the processor is replaced.
        editor.reset();
        processor = std::make_unique<KarunAudioProcessor>();
        // The state goes in before the editor exists, since the editor must already open at the
        // restored width.
        processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        editor = std::make_unique<KarunAudioProcessorEditor>(*processor);
        return { editor->getWidth(), editor->getHeight() };
    }
};
} // namespace

TEST_F(EditorSizeFixture, AProjectReopensAtItsSize)
{
    // 2000 * 714 / 1344 is 1062.5, which rounds up to 1063.
    editor->setSize(2000, 1063); // as a host resizes it
    ASSERT_EQ(editor->getWidth(), 2000);
    const auto state = stateOf(*processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getIntAttribute("editorWidth"), 2000);

    const auto size = reopen(state);
    EXPECT_EQ(size, juce::Point<int>(2000, 1063));
    EXPECT_FLOAT_EQ(panel().getTransform().mat00, 2000.0f / 1344.0f);
}

// The state's size wins over the user's default; a state without one opens at the default; a size from
// outside is held to the limits.
TEST_F(EditorSizeFixture, TheStatesSizeIsClampedAndAnOldStateOpensAtTheDefault)
{
    struct Case
    {
        const char* what;
        std::optional<juce::String> stateWidth; // none: the attribute is missing, as in older states
        std::optional<int> userDefault;
        int width;
    };
    const int screen = sizeForThisDisplay().x;
    // State widths are text so that a row can hold a number too large for an int. The "negative"
    // row expects the minimum although a default of 1500 exists: an out-of-range width still
    // counts as present and is clamped, and only a missing attribute falls through to the default.
    const Case cases[] = {
        { "old state, no default", std::nullopt, std::nullopt, screen },
        { "old state, user default", std::nullopt, 1500, 1500 },
        { "state and default", juce::String("2000"), 1500, 2000 },
        { "too wide", juce::String("99999"), std::nullopt, kMaxEditorWidth },
        { "too narrow", juce::String("600"), std::nullopt, kMinEditorWidth },
        { "negative", juce::String("-4"), 1500, kMinEditorWidth },
        { "beyond an int", juce::String("99999999999999999999"), std::nullopt, kMaxEditorWidth },
    };
    const auto saved = stateOf(*processor);
    for (const auto& c : cases)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
        ASSERT_NE(xml, nullptr);
        // Each case starts from the same saved state, so the attribute is stripped first and put
        // back only where the case supplies one.
        xml->removeAttribute("editorWidth");
        if (c.stateWidth)
            xml->setAttribute("editorWidth", *c.stateWidth);
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary(*xml, state);
        // Removes the default written by an earlier row, which would otherwise carry over into
        // rows that expect none.
        userSettingsFile().deleteFile();
        if (c.userDefault)
            writeEditorWidthSetting(*c.userDefault);

        const auto size = reopen(state);
        EXPECT_EQ(size.x, c.width) << c.what;
        EXPECT_EQ(size.y, editorHeightForWidth(c.width)) << c.what;
        EXPECT_EQ(processor->getCurrentProgram(), 0) << c.what << ": the rest of the state still restores";
    }
}

TEST_F(EditorSizeFixture, AResizedEditorSetsTheDefaultOfNewInstances)
{
    editor->setBoundsConstrained({ 0, 0, 1800, 956 });
    // The setting is read after the editor is gone, so a width stored as late as on closing is
    // covered too.
    editor.reset();
    EXPECT_EQ(readEditorWidthSetting(), 1800);

    // This processor gets no restored state, so the 1800 can only come from the settings file.
    processor = std::make_unique<KarunAudioProcessor>();
    editor = std::make_unique<KarunAudioProcessorEditor>(*processor);
    EXPECT_EQ(editor->getWidth(), 1800);
    EXPECT_EQ(editor->getHeight(), editorHeightForWidth(1800));
}

// Opening a project at its own size, and closing it unresized, leaves the user's default as it was.
TEST_F(EditorSizeFixture, OpeningAtAProjectsSizeKeepsTheDefault)
{
    writeEditorWidthSetting(1500);
    editor.reset();
    // Stands in for a restored project: the width is set on the processor while no editor is open.
    processor->editorWidth = 2400;
    editor = std::make_unique<KarunAudioProcessorEditor>(*processor);
    // Fatal on purpose of the last check: had the editor opened at 1500, an unchanged default
    // would prove nothing.
    ASSERT_EQ(editor->getWidth(), 2400);
    editor.reset();
    EXPECT_EQ(readEditorWidthSetting(), 1500);
}

// The settings file is outside input: a wild width is clamped, an unreadable file is no default.
TEST_F(EditorSizeFixture, TheSettingsFileIsReadWithCare)
{
    struct Case
    {
        const char* what;
        const char* text;
        int width;
    };
    const int screen = sizeForThisDisplay().x;
    // The lower-case tag in the "in range" row is accepted, so the tag's case does not matter,
    // while a different tag makes its width ignored. A width of 1400 tells the two apart on any
    // display, because the size chosen for a screen stops at 1344.
    const Case cases[] = {
        { "too wide", R"(<KarunSettings editorWidth="100000"/>)", kMaxEditorWidth },
        { "too narrow", R"(<KarunSettings editorWidth="12"/>)", kMinEditorWidth },
        { "in range", R"(<karunsettings editorWidth="1400"/>)", 1400 },
        { "no width", R"(<KarunSettings/>)", screen },
        { "another document", R"(<KarunUserBank editorWidth="1400"/>)", screen },
        { "not XML", "\x01\x02 <<<", screen },
    };
    for (const auto& c : cases)
    {
        // Closed before the file is written, so nothing done on closing can replace the text under
        // test.
        editor.reset();
        writeSettings(c.text);
        processor = std::make_unique<KarunAudioProcessor>();
        editor = std::make_unique<KarunAudioProcessorEditor>(*processor);
        EXPECT_EQ(editor->getWidth(), c.width) << c.what;
    }
}

TEST(EditorSettings, WritingTheWidthKeepsTheFilesOtherEntries)
{
    // This test has no fixture, so it must redirect the home itself before touching the settings
    // file.
    useTemporaryHome();
    ASSERT_TRUE(userSettingsFile().replaceWithText(R"(<KarunSettings laterSetting="7"/>)"));
    writeEditorWidthSetting(1700);
    const auto xml = juce::parseXML(userSettingsFile());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getIntAttribute("laterSetting"), 7);
    EXPECT_EQ(xml->getIntAttribute("editorWidth"), 1700);
    // Keeps the 1700 from becoming the default of editors opened by later tests.
    userSettingsFile().deleteFile();
}

// The captions are baked into the artwork and scale with the window: at the smallest size the smallest
// of them must still have capitals at least 5 pixels tall.
TEST(EditorSize, TheSmallestLetteringStaysLegibleAtTheSmallestSize)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(karun::ui::boldFont(karun::artwork::kSmallHeight), "H", 0.0f, 0.0f);
    const float capitalHeight = glyphs.getBoundingBox(0, 1, true).getHeight(); // design units
    // 1152 / 1344 is 6/7, so the measured height must be at least about 5.84 design units to reach
    // 5 pixels.
    const float scale = static_cast<float>(kMinEditorWidth) / static_cast<float>(kDesignEditorWidth);
    EXPECT_GE(capitalHeight * scale, 5.0f) << "capitals of " << capitalHeight << " units at scale " << scale;
    EXPECT_EQ(editorHeightForWidth(kMinEditorWidth), 612);
    EXPECT_EQ(editorHeightForWidth(kDesignEditorWidth), 714);
    EXPECT_EQ(editorHeightForWidth(kMaxEditorWidth), 1428);
}
