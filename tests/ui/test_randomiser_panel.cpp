#include "ControlTestSupport.h"

#include "common/TempHome.h"
#include "model/ParamTable.h"
#include "presets/EditHistory.h"
#include "presets/UserSettings.h"
#include "ui/KarunPanel.h"
#include "ui/PresetBrowser.h"
#include "ui/Widgets.h"

#include <functional>
#include <string>
#include <vector>

using namespace karun::ui;

namespace
{
const juce::KeyPress undoKey('z', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress redoKey('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);

bool isMenuWindow(juce::Component* c)
{
    return c != nullptr && c->isVisible() && juce::String(typeid(*c).name()).contains("MenuWindow");
}

// The open menu: on the desktop, or inside `parent` where the preset menus open.
juce::Component* openMenuWindow(juce::Component* parent = nullptr)
{
    if (parent != nullptr)
        for (auto* c : parent->getChildren())
            if (isMenuWindow(c))
                return c;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); isMenuWindow(c))
            return c;
    return nullptr;
}

// Down presses that reach `item` in a menu laid out as `lines` (menuTexts): headers, separators and
// disabled read-outs are skipped by the keyboard; 0 when the item is missing.
int downsTo(const std::vector<std::string>& lines, const std::string& item)
{
    int downs = 0;
    for (const auto& line : lines)
    {
        if (line.front() == '[' || line.front() == '(' || line == "---")
            continue;
        ++downs;
        if ((line.front() == '*' ? line.substr(1) : line) == item)
            return downs;
    }
    return 0;
}

class RandomiserPanel : public ControlFixture
{
protected:
    void SetUp() override
    {
        useTemporaryHome();
        presetFolder().deleteRecursively();
        ControlFixture::SetUp();
        panel().getPresetBrowser().nextSeed = [this] { return ++seed; };
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        deliverQueuedMessages();
        ControlFixture::TearDown();
    }

    PresetLibrary& presets() { return processor->presets; }

    void click(const char* hotSpotId)
    {
        auto* spot = child<HotSpot>(hotSpotId);
        ASSERT_NE(spot, nullptr) << hotSpotId;
        spot->mouseDown(mouseEventFor(*spot, centreOf(*spot)));
        spot->mouseUp(mouseEventFor(*spot, centreOf(*spot)));
    }

    std::vector<float> values()
    {
        std::vector<float> v;
        for (const auto& row : paramSpecs())
            v.push_back(plainValue(row.id));
        return v;
    }

    juce::String caption()
    {
        const auto [line1, line2] = presetCaption(presets());
        return line1 + " | " + line2;
    }

    std::uint64_t seed = 100;
};

// Real menus on the display, which another program's window would close: they run on their own.
class RandomiserMenuFocused : public RandomiserPanel
{
protected:
    // Presses the hot spot or right-clicks the control as a user does, then Down to `item` and Return.
    bool chooseFrom(juce::Component& opener, const std::vector<std::string>& lines, const std::string& item,
                    bool rightButton)
    {
        const int downs = downsTo(lines, item);
        if (downs == 0)
            return false;
        const auto mods = rightButton ? juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)
                                      : juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        opener.mouseDown(mouseEventFor(opener, centreOf(opener), mods));
        opener.mouseUp(mouseEventFor(opener, centreOf(opener)));
        deliverQueuedMessages();
        auto* window = openMenuWindow(&panel());
        if (window == nullptr)
            return false;
        for (int i = 0; i < downs; ++i)
            window->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        window->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        deliverQueuedMessages();
        return openMenuWindow(&panel()) == nullptr;
    }

    bool chooseControlItem(const char* id, const std::string& item)
    {
        auto* control = panel().findChildWithID(id);
        if (control == nullptr)
            return false;
        return chooseFrom(*control, menuTexts(panel().buildControlMenu(*control)), item, true);
    }
};
} // namespace

// Each button makes one step: the new sound, named on the display and marked edited, which undo takes
// back whole, caption included, and redo brings again.
TEST_F(RandomiserPanel, EachButtonIsOneStepThatNamesTheResultUntilUndone)
{
    struct Case
    {
        const char* button;
        const char* caption;
    };
    const Case cases[] = { { "random", "PRESET  NOT STORED | --- - RANDOM" },
                           { "vary", "PRESET  NOT STORED | --- - VARIATION" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        presets().apply(3);
        const auto before = values();
        const auto captionBefore = caption();
        const auto steps = presets().history().undoCount();

        click(c.button);
        const auto after = values();
        EXPECT_NE(after, before);
        EXPECT_EQ(presets().history().undoCount(), steps + 1);
        EXPECT_EQ(caption(), c.caption);
        EXPECT_TRUE(presets().soundIsEdited());

        editor->keyPressed(undoKey);
        EXPECT_EQ(values(), before);
        EXPECT_EQ(caption(), captionBefore);
        EXPECT_FALSE(presets().soundIsEdited());
        EXPECT_EQ(processor->getCurrentProgram(), 3);

        editor->keyPressed(redoKey);
        EXPECT_EQ(values(), after);
        EXPECT_EQ(caption(), c.caption);
        EXPECT_TRUE(presets().soundIsEdited());
    }
}

// Every value reaches the host as a gesture of its own, so automation in touch mode takes the new sound.
TEST_F(RandomiserPanel, TheHostHearsEveryChangedValueAsOneGesture)
{
    const auto before = values();
    log->take();
    click("random");
    const auto after = values();
    Log expected;
    for (std::size_t row = 0; row < after.size(); ++row)
        if (!juce::exactlyEqual(after[row], before[row]))
            for (const auto& line : GestureLog::oneEdit(paramSpecs()[row].id))
                expected.push_back(line);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(log->take(), expected);
}

// The edited mark stays lit until the sound is saved, which names it after its slot.
TEST_F(RandomiserPanel, SavingTheResultNamesItAndPutsTheMarkOut)
{
    click("random");
    ASSERT_TRUE(presets().soundIsEdited());
    ASSERT_TRUE(presets().storeToSlot(4, "FOUND IT").wasOk());
    EXPECT_FALSE(presets().soundIsEdited());
    EXPECT_EQ(caption(), "PRESET  USER BANK | 005 - FOUND IT");
}

// VARY moves as far as the settings file says: a small amount keeps the kick close to where it was.
TEST_F(RandomiserPanel, VaryTakesItsAmountFromTheUserSettings)
{
    struct Case
    {
        const char* file; // the settings file's content; null for none
        float amount;     // what VARY must move by at most, as a share of a safe range
    };
    const Case cases[] = {
        { nullptr, kDefaultVariation },
        { "<KarunSettings variation=\"0.02\"/>", 0.02f },
        { "<KarunSettings variation=\"much\"/>", kDefaultVariation },
        { "<KarunSettings variation=\"9\"/>", kMaxVariation },
        { "damaged <", kDefaultVariation },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
        userSettingsFile().deleteFile();
        if (c.file != nullptr)
        {
            ASSERT_TRUE(userSettingsFile().replaceWithText(c.file));
        }
        EXPECT_FLOAT_EQ(readVariationSetting(), c.amount);

        presets().apply(0);
        const auto before = values();
        click("vary");
        const auto after = values();
        const auto& tune = paramSpecs()[static_cast<std::size_t>(paramIndex("l1_tune"))];
        const auto& range = randomRange(paramIndex("l1_tune"));
        const auto row = static_cast<std::size_t>(paramIndex("l1_tune"));
        const float travel = (after[row] - before[row]) / (tune.max - tune.min);
        EXPECT_LE(std::abs(travel), c.amount * (range.hi - range.lo) / (tune.max - tune.min) + 1e-4f);
    }
}

// A state keeps the locks by section key; a state from before the locks has none, and a later key is ignored.
TEST_F(RandomiserPanel, LocksTravelWithTheStateAndOldStatesHaveNone)
{
    RandomLocks locks;
    locks.set(RandomSection::L2, true);
    locks.set(RandomSection::Limiter, true);
    presets().setRandomLocks(locks);
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("randomLocks"), "l2 limiter");

    KarunAudioProcessor reopened;
    reopened.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(reopened.presets.randomLocks(), locks);
    EXPECT_FALSE(reopened.apvts.state.hasProperty("randomLocks")) << "the live tree holds parameters only";

    xml->removeAttribute("randomLocks");
    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary(*xml, old);
    reopened.setStateInformation(old.getData(), static_cast<int>(old.getSize()));
    EXPECT_EQ(reopened.presets.randomLocks(), RandomLocks {});

    xml->setAttribute("randomLocks", "eq sparkle l1");
    juce::MemoryBlock later;
    juce::AudioProcessor::copyXmlToBinary(*xml, later);
    reopened.setStateInformation(later.getData(), static_cast<int>(later.getSize()));
    RandomLocks known;
    known.set(RandomSection::Equaliser, true);
    known.set(RandomSection::L1, true);
    EXPECT_EQ(reopened.presets.randomLocks(), known);
}

// Every preset menu offers both actions, after the presets and before the file commands.
TEST_F(RandomiserMenuFocused, ThePresetMenusMakeARandomKickThroughTheRealMenu)
{
    struct Case
    {
        const char* hotSpot;
        int variant;
        const char* item;
        const char* caption;
    };
    const Case cases[] = {
        { "preset", kPresetMenuMain, "Random kick", "PRESET  NOT STORED | --- - RANDOM" },
        { "factory", kPresetMenuFactory, "Vary current kick", "PRESET  NOT STORED | --- - VARIATION" },
        { "user", kPresetMenuUser, "Random kick", "PRESET  NOT STORED | --- - RANDOM" },
        { "load", kPresetMenuLoad, "Vary current kick", "PRESET  NOT STORED | --- - VARIATION" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hotSpot);
        presets().apply(0);
        const auto before = values();
        const auto steps = presets().history().undoCount();
        auto* spot = child<HotSpot>(c.hotSpot);
        ASSERT_NE(spot, nullptr);
        ASSERT_TRUE(chooseFrom(*spot, menuTexts(buildPresetMenu(c.variant, presets())), c.item, false));
        EXPECT_NE(values(), before);
        EXPECT_EQ(caption(), c.caption);
        EXPECT_EQ(presets().history().undoCount(), steps + 1);
    }
}

// "Lock SECTION for random" in a control's menu keeps that section through RANDOM, for every control of
// it; choosing it again frees it.
TEST_F(RandomiserMenuFocused, ALockFromAControlsMenuKeepsItsSectionThroughRandom)
{
    struct Case
    {
        const char* control;   // whose menu locks
        const char* item;      // the item it shows
        const char* sibling;   // another control of the section, whose menu shows the tick
        const char* untouched; // a row of that section that RANDOM would otherwise move
    };
    const Case cases[] = {
        { "l1_tune", "Lock L1 for random", "l1_mute", "l1_decay" },
        { "od_mode", "Lock OVERDRIVE for random", "od_clip", "od_drive" },
        { "st_wet", "Lock WIDENER/DELAY for random", "st_width", "st_time" },
        { "master", "Lock MASTER for random", "master", "master" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.control);
        presets().setRandomLocks({});
        ASSERT_TRUE(chooseControlItem(c.control, c.item));
        auto* sibling = panel().findChildWithID(c.sibling);
        ASSERT_NE(sibling, nullptr);
        const auto lines = menuTexts(panel().buildControlMenu(*sibling));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("*") + c.item), 1);

        const float kept = plainValue(c.untouched);
        for (int i = 0; i < 5; ++i)
            click("random");
        EXPECT_FLOAT_EQ(plainValue(c.untouched), kept);

        ASSERT_TRUE(chooseControlItem(c.sibling, c.item));
        EXPECT_EQ(presets().randomLocks(), RandomLocks {});
        click("random");
        click("random");
        EXPECT_NE(plainValue(c.untouched), kept);
    }
}
