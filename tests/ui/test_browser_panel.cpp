#include "PresetBrowserTestSupport.h"
#include "UiTestSupport.h"
#include "presets/EditHistory.h"
#include "presets/Favourites.h"

#include <vector>

using namespace karun::ui;

namespace
{
[[maybe_unused]] const bool windowManagerAtoms = createWindowManagerAtoms();

// The editor in a real window; clicks and keys go in through its peer as the window system delivers
// them, to whatever holds the focus. The browser's search field must hold it: the suite runs on its own.
class BrowserPanelFocused : public EditorFixture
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
        editor->toFront(true);
        pumpMessages();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages();
        editor->removeFromDesktop();
        EditorFixture::TearDown();
        presetFolder().deleteRecursively();
    }

    PresetLibrary& presets() { return processor->presets; }
    juce::ComponentPeer& peer() { return *editor->getPeer(); }

    void mouseAt(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
    {
        const auto p = editor->getLocalPoint(&c, at);
        peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                mods.isAnyMouseButtonDown() ? 1.0f : 0.0f, 0.0f, juce::Time::currentTimeMillis());
    }

    void click(juce::Component& c, juce::Point<float> at)
    {
        mouseAt(c, at, {});
        mouseAt(c, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        mouseAt(c, at, {});
        pumpMessages();
    }

    juce::Component& presetHotSpot() { return *panel().findChildWithID("preset"); }

    // A click on the display's name line, waiting until the search field has the keyboard.
    BrowserPanel& openByClick()
    {
        auto& spot = presetHotSpot();
        click(spot, { spot.getWidth() * 0.5f, static_cast<float>(KarunPanel::kNameLineTop + 6) });
        auto* browser = panel().getBrowserPanel();
        EXPECT_NE(browser, nullptr);
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (browser != nullptr && !browser->getSearchField().hasKeyboardFocus(false) &&
               juce::Time::getMillisecondCounter() < end)
        {
            pumpMessages();
            juce::Thread::sleep(5);
        }
        return *browser;
    }

    void type(const juce::String& text)
    {
        for (auto c : text)
            peer().handleKeyPress(juce::KeyPress(c, {}, c));
        pumpMessages();
    }

    void press(const juce::KeyPress& key)
    {
        peer().handleKeyPress(key);
        pumpMessages();
    }

    bool browserOpen() { return panel().getBrowserPanel() != nullptr && panel().getBrowserPanel()->isVisible(); }

    // A row of the match list, `x` from its left; a click there.
    void clickRow(BrowserPanel& browser, int row, float x, int clicks = 1)
    {
        auto& list = browser.getMatchList();
        const auto bounds = list.getRowPosition(row, true).toFloat();
        for (int i = 0; i < clicks; ++i)
            click(list, { bounds.getX() + x, bounds.getCentreY() });
    }

    std::vector<int> program(std::initializer_list<int> indices) { return indices; }

    juce::StringArray messages;
};
} // namespace

// The name line opens the browser with the keyboard in its search field; typing filters at once, words
// in any order; the line above still opens the menu.
TEST_F(BrowserPanelFocused, TheNameLineOpensItAndTypingFiltersAtOnce)
{
    auto& browser = openByClick();
    ASSERT_TRUE(browser.getSearchField().hasKeyboardFocus(false));
    EXPECT_EQ(browser.getMatches().size(), static_cast<std::size_t>(kNumFactoryPresets));
    EXPECT_EQ(browser.getSelectedProgram(), 0); // the current preset, selected
    EXPECT_EQ(browser.getCategoryNames().size(), 1 + 13 + 2);
    EXPECT_EQ(browser.getCategoryNames()[14], "USER");
    EXPECT_EQ(browser.getCategoryNames()[15], "FAVOURITES");

    type("HAMMER ware");
    EXPECT_EQ(browser.getMatches(), program({ 0 }));
    press(juce::KeyPress(juce::KeyPress::backspaceKey));
    press(juce::KeyPress(juce::KeyPress::backspaceKey));
    press(juce::KeyPress(juce::KeyPress::backspaceKey));
    press(juce::KeyPress(juce::KeyPress::backspaceKey));
    EXPECT_GT(browser.getMatches().size(), 1u); // "hammer" alone
    for (int index : browser.getMatches())
        EXPECT_TRUE(juce::String(presets().get(index).name).containsIgnoreCase("hammer"));

    press(escapeKey());
    EXPECT_FALSE(browserOpen());
    EXPECT_EQ(presets().history().undoCount(), 0u);

    auto& spot = presetHotSpot();
    click(spot, { spot.getWidth() * 0.5f, 6.0f });
    EXPECT_FALSE(browserOpen());
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(menu, nullptr) << "the menu opens above the name line";

    // Its first item, BROWSE..., opens the browser.
    deliverKey(*menu, juce::KeyPress(juce::KeyPress::downKey));
    deliverKey(*menu, returnKey());
    pumpMessages();
    EXPECT_TRUE(browserOpen());
}

// Up and Down audition; Escape brings back the sound and the preset from before and leaves no step,
// Return keeps the choice as one step that undo takes back.
TEST_F(BrowserPanelFocused, ArrowsAuditionEscapePutsBackReturnKeepsOneStep)
{
    parameter("l1_tune").setValueNotifyingHost(0.9f); // an edited sound
    const float edited = parameter("l1_tune").getValue();
    auto& browser = openByClick();
    press(juce::KeyPress(juce::KeyPress::downKey));
    press(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(browser.getSelectedProgram(), 2);
    EXPECT_EQ(presets().current, 2);
    EXPECT_FALSE(presets().soundIsEdited()); // the sound is the auditioned preset's
    EXPECT_EQ(panel().getPresetMatrix().line2, "003 - " + juce::String(presets().get(2).name));

    press(escapeKey());
    EXPECT_FALSE(browserOpen());
    EXPECT_EQ(presets().current, 0);
    EXPECT_EQ(parameter("l1_tune").getValue(), edited);
    EXPECT_TRUE(presets().soundIsEdited());
    EXPECT_EQ(presets().history().undoCount(), 0u);

    auto& again = openByClick();
    type("schranz");
    press(juce::KeyPress(juce::KeyPress::downKey)); // no selection left: the first match
    const int chosen = again.getSelectedProgram();
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(presets().get(chosen).category, "SCHRANZ");
    press(juce::KeyPress(juce::KeyPress::upKey)); // stays on the first
    EXPECT_EQ(again.getSelectedProgram(), chosen);
    press(returnKey());
    EXPECT_FALSE(browserOpen());
    EXPECT_EQ(presets().current, chosen);
    ASSERT_EQ(presets().history().undoCount(), 1u);

    presets().history().undo();
    EXPECT_EQ(presets().current, 0);
    EXPECT_EQ(parameter("l1_tune").getValue(), edited);
}

// A click auditions, a double-click keeps; a click outside the box puts the sound back.
TEST_F(BrowserPanelFocused, ClicksAuditionDoubleClickKeepsAndAClickOutsideCloses)
{
    auto& browser = openByClick();
    clickRow(browser, 5, 200.0f);
    EXPECT_EQ(presets().current, 5);
    click(browser, { 4.0f, 4.0f }); // on the dimmed panel
    EXPECT_FALSE(browserOpen());
    EXPECT_EQ(presets().current, 0);
    EXPECT_EQ(presets().history().undoCount(), 0u);

    auto& again = openByClick();
    clickRow(again, 7, 200.0f, 2);
    EXPECT_FALSE(browserOpen());
    EXPECT_EQ(presets().current, 7);
    EXPECT_EQ(presets().history().undoCount(), 1u);
}

// The star of a row toggles by a click on it or by Ctrl+D, goes to the shared file at once, and the
// FAVOURITES category lists what is starred; a click on a star auditions nothing.
TEST_F(BrowserPanelFocused, StarsToggleByClickAndKeyAndFillTheFavourites)
{
    auto& browser = openByClick();
    clickRow(browser, 3, BrowserPanel::starArea(browser.getMatchList().getRowHeight()).toFloat().getCentreX());
    EXPECT_EQ(presets().current, 0);
    press(juce::KeyPress(juce::KeyPress::downKey)); // from the current preset, 0, to 1
    press(juce::KeyPress('d', juce::ModifierKeys::commandModifier, 0));

    Favourites other;
    ASSERT_TRUE(other.load());
    EXPECT_TRUE(other.isStarred(3));
    EXPECT_TRUE(other.isStarred(1));
    EXPECT_FALSE(other.isStarred(0));

    auto& categories = browser.getCategoryList();
    click(categories, categories.getRowPosition(15, true).toFloat().getCentre());
    EXPECT_EQ(browser.getCategoryRow(), 15);
    EXPECT_EQ(browser.getMatches(), program({ 1, 3 }));
    EXPECT_TRUE(browser.getSearchField().hasKeyboardFocus(false));

    press(juce::KeyPress('d', juce::ModifierKeys::commandModifier, 0)); // 1 is still selected
    EXPECT_EQ(browser.getMatches(), program({ 3 }));
    ASSERT_TRUE(other.load());
    EXPECT_FALSE(other.isStarred(1));
    press(escapeKey());
    EXPECT_EQ(presets().current, 0);
}

// A damaged favourites file is reported when the browser opens, and kept aside.
TEST_F(BrowserPanelFocused, ADamagedFavouritesFileIsReportedWhenItOpens)
{
    ASSERT_TRUE(Favourites::file().replaceWithText("<KarunFavourites"));
    openByClick();
    ASSERT_TRUE(browserOpen());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(Favourites::file().getFullPathName()));
    EXPECT_TRUE(messages[0].contains("unreadable-"));
    press(escapeKey());
    EXPECT_FALSE(browserOpen());
}
