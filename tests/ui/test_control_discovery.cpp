#include "ControlTestSupport.h"

#include "model/ParamHints.h"
#include "model/ParamTable.h"
#include "ui/ArtworkTables.h"

#include <cmath>
#include <tuple>

using namespace karun::ui;

namespace
{
// Every control in the order Tab visits it: the main display, then the knobs and switches as the panel
// stacks them, section by section. Written out, so a control left out of the keyboard's reach shows.
const char* const tabOrder[] = {
    "main",       "l1_tune",    "l1_penv",     "l1_decay",  "l1_drive",   "l1_phase",    "l1_vol",    "l1_pan",
    "l1_mute",    "l1_solo",    "l2_tune",     "l2_penv",   "l2_decay",   "l2_drive",    "l2_phase",  "l2_vol",
    "l2_pan",     "l2_mute",    "l2_solo",     "l3_tune",   "l3_decay",   "l3_color",    "l3_drive",  "l3_phase",
    "l3_vol",     "l3_pan",     "l3_mute",     "l3_solo",   "od_mode",    "od_drive",    "od_tone",   "od_mix",
    "rb_decay",   "rb_lowpass", "rb_duck",     "rb_amount", "bc_crush",   "bc_rate",     "bc_cutoff", "bc_reso",
    "st_width",   "st_time",    "st_feedback", "st_wet",    "od_clip",    "bc_softclip", "eq_low",    "eq_lowmid",
    "eq_highmid", "eq_high",    "cp_thresh",   "cp_ratio",  "cp_attack",  "cp_release",  "cp_makeup", "lm_ceiling",
    "lm_release", "lm_drive",   "lm_softclip", "master",    "fixed_note", "vel_level",   "vel_punch",
};

// The editor in a window, as a host shows it, so that focus and key presses take JUCE's own path.
class OnScreenFocused : public ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        editor->addToDesktop(0);
        editor->setVisible(true);
        editor->toFront(true);
    }

    void TearDown() override
    {
        editor->removeFromDesktop();
        ControlFixture::TearDown();
    }

    // A key as the window delivers it: to the focused component, then up to its parents.
    bool press(int keyCode, juce::ModifierKeys mods = {})
    {
        return editor->getPeer()->handleKeyPress(juce::KeyPress(keyCode, mods, 0));
    }

    juce::String focusedId()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr ? focused->getComponentID() : juce::String("(none)");
    }
};
} // namespace

TEST_F(OnScreenFocused, TabAndShiftTabWalkTheControlsInPanelOrder)
{
    auto* display = panel().findChildWithID("main");
    ASSERT_NE(display, nullptr);
    display->grabKeyboardFocus();
    ASSERT_EQ(focusedId(), "main");

    for (size_t i = 1; i < std::size(tabOrder); ++i)
    {
        EXPECT_TRUE(press(juce::KeyPress::tabKey));
        EXPECT_EQ(focusedId(), tabOrder[i]) << "Tab number " << i;
    }
    for (size_t i = std::size(tabOrder) - 1; i > 0; --i)
    {
        press(juce::KeyPress::tabKey, juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
        EXPECT_EQ(focusedId(), tabOrder[i - 1]) << "Shift+Tab back from " << tabOrder[i];
    }
}

// Before any control has the focus, a click on the panel's bare background brings the keyboard to the
// first stop of the Tab order, without firing a kick or marking it.
TEST_F(OnScreenFocused, AClickOnTheBackgroundBringsTheKeyboardToTheMainDisplay)
{
    processor->triggerPending = false;
    const auto at = editor->getLocalPoint(&panel(), juce::Point<float>(700.0f, 300.0f)); // between sections
    ASSERT_EQ(panel().getComponentAt(juce::Point<int>(700, 300)), &panel());
    auto* peer = editor->getPeer();
    const auto time = juce::Time::currentTimeMillis();
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, time);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, left, 1.0f, 0.0f, time + 1);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, time + 2);
    EXPECT_EQ(focusedId(), "main");
    EXPECT_FALSE(processor->triggerPending.load());
    press(juce::KeyPress::tabKey);
    EXPECT_EQ(focusedId(), "l1_tune");
    EXPECT_TRUE(knob("l1_tune").isFocusMarked());
}

TEST_F(OnScreenFocused, ArrowKeysStepTheFocusedControlFinelyWithShiftEachPressOneEdit)
{
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    struct Case
    {
        const char* id;
        int key;
        juce::ModifierKeys mods;
        double expected; // change of the knob's travel (0..1), or of the choice index
    };
    const Case cases[] = {
        { "l1_tune", juce::KeyPress::upKey, {}, 0.01 },     { "l1_tune", juce::KeyPress::rightKey, {}, 0.01 },
        { "l1_tune", juce::KeyPress::downKey, {}, -0.01 },  { "l1_tune", juce::KeyPress::leftKey, {}, -0.01 },
        { "l1_tune", juce::KeyPress::upKey, shift, 0.001 }, { "cp_attack", juce::KeyPress::downKey, shift, -0.001 },
        { "master", juce::KeyPress::upKey, {}, 0.01 },
    };
    for (const auto& c : cases)
    {
        parameter(c.id).setValueNotifyingHost(0.5f);
        auto& k = knob(c.id);
        k.grabKeyboardFocus();
        log->take();
        const double before = proportion(c.id);
        EXPECT_TRUE(press(c.key, c.mods)) << c.id;
        EXPECT_NEAR(proportion(c.id) - before, c.expected, 1e-6) << c.id;
        EXPECT_EQ(log->take(), GestureLog::oneEdit(c.id)) << c.id;
    }

    // A choice steps one name at a time and stops at its ends without an edit.
    setPlainValue(parameter("od_mode"), 2.0f);
    knob("od_mode").grabKeyboardFocus();
    log->take();
    press(juce::KeyPress::upKey, shift);
    EXPECT_EQ(plainValue("od_mode"), 3.0f);
    EXPECT_EQ(log->take(), GestureLog::oneEdit("od_mode"));
    press(juce::KeyPress::upKey);
    EXPECT_EQ(plainValue("od_mode"), 3.0f);
    EXPECT_EQ(log->take(), Log {});

    // Switches: Up turns on, Down off, Space and Return toggle.
    setPlainValue(parameter("l2_mute"), 0.0f);
    button("l2_mute").grabKeyboardFocus();
    log->take();
    for (const auto& [key, on] :
         { std::pair { juce::KeyPress::upKey, 1.0f }, std::pair { juce::KeyPress::downKey, 0.0f },
           std::pair { juce::KeyPress::spaceKey, 1.0f }, std::pair { juce::KeyPress::returnKey, 0.0f } })
    {
        press(key);
        EXPECT_EQ(plainValue("l2_mute"), on) << key;
        EXPECT_EQ(log->take(), GestureLog::oneEdit("l2_mute")) << key;
    }
}

TEST_F(OnScreenFocused, SpaceFiresAKickWhenTheMainDisplayHasTheFocus)
{
    processor->triggerPending = false;
    knob("l1_tune").grabKeyboardFocus();
    press(juce::KeyPress::spaceKey);
    EXPECT_FALSE(processor->triggerPending.load()) << "Space on a knob is not a kick";

    panel().findChildWithID("main")->grabKeyboardFocus();
    EXPECT_TRUE(press(juce::KeyPress::spaceKey));
    EXPECT_TRUE(processor->triggerPending.load());
}

// The keyboard's focus is marked on the control it rests on, and only there; a click that gives the
// focus leaves the picture as it was until a key is used.
TEST_F(OnScreenFocused, TheFocusedControlIsMarkedWhenTheKeyboardBroughtTheFocus)
{
    const auto render = [this] { return panel().createComponentSnapshot(panel().getLocalBounds(), true, 1.0f); };
    const auto unfocused = render();
    for (const char* id : { "main", "l1_tune", "od_mode", "master", "cp_makeup", "l1_mute", "fixed_note" })
    {
        auto* control = panel().findChildWithID(id);
        ASSERT_NE(control, nullptr);
        panel().findChildWithID("main")->grabKeyboardFocus();
        while (focusedId() != id)
            ASSERT_TRUE(press(juce::KeyPress::tabKey));
        const auto focused = render();
        const auto bounds = control->getBounds();
        EXPECT_GE(changedPixels(unfocused, focused, bounds), 40) << id << " shows no focus";
        EXPECT_EQ(changedPixels(unfocused, focused, panel().getLocalBounds()),
                  changedPixels(unfocused, focused, bounds))
            << id << ": the mark strays outside the control";
        control->giveAwayKeyboardFocus();
    }
    EXPECT_EQ(changedPixels(unfocused, render(), panel().getLocalBounds()), 0) << "no mark once the focus left";

    // A click focuses the knob without marking it; an arrow key then shows where the keyboard is.
    auto& k = knob("l2_decay");
    const auto at = editor->getLocalPoint(&k, centreOf(k));
    auto* peer = editor->getPeer();
    const auto time = juce::Time::currentTimeMillis();
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, time);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, left, 1.0f, 0.0f, time + 1);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, time + 2);
    EXPECT_EQ(focusedId(), "l2_decay");
    EXPECT_FALSE(k.isFocusMarked());
    press(juce::KeyPress::upKey);
    EXPECT_TRUE(k.isFocusMarked());
}

namespace
{
class Hover : public ControlFixture
{
protected:
    // The mouse arriving over a control, as the panel hears it through its listener registration, after
    // the user has moved it across the panel (a pointer resting where the window opened shows nothing).
    void enter(juce::Component& control)
    {
        movePointerAcross(panel());
        panel().mouseEnter(mouseEventFor(control, centreOf(control)));
    }

    void waitForTheHint()
    {
        juce::Thread::sleep(static_cast<int>(KarunPanel::kHintDelayMs) + 50);
        panel().timerCallback();
    }
};
} // namespace

TEST_F(Hover, AKnobShowsNameAndValueAtOnceAndItsHintAfterAMoment)
{
    auto& k = knob("l1_penv");
    enter(k);
    const auto& popup = panel().getValuePopup();
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.nameText, "L1 PITCH ENV");
    EXPECT_TRUE(popup.hintText.isEmpty());
    EXPECT_EQ(popup.getBounds(), KarunPanel::valuePopupBounds(k.getBounds()));
    panel().timerCallback();
    EXPECT_TRUE(popup.hintText.isEmpty()) << "too soon for the hint";

    waitForTheHint();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.nameText, "L1 PITCH ENV");
    EXPECT_TRUE(popup.hintText.startsWith(paramHint(paramIndex("l1_penv")))) << popup.hintText;
    // What it does, then the gestures it takes, naming the way to its pitch time.
    for (const char* words : { "Shift", "Double-click", "Ctrl-click", "Right-click", "pitch time" })
        EXPECT_TRUE(popup.hintText.contains(words)) << words << " missing from: " << popup.hintText;
    EXPECT_EQ(popup.getBounds(), KarunPanel::hintPopupBounds(k.getBounds()));
    EXPECT_TRUE(panel().getLocalBounds().contains(popup.getBounds()));

    // Pressing the knob is no time for explanations: back to name and value, and no hint again until
    // the mouse comes back.
    k.mouseDown(mouseEventFor(k, centreOf(k), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    panel().mouseDown(mouseEventFor(k, centreOf(k), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.hintText.isEmpty());
    panel().mouseUp(mouseEventFor(k, centreOf(k)));
    k.mouseUp(mouseEventFor(k, centreOf(k)));
    waitForTheHint();
    EXPECT_TRUE(popup.hintText.isEmpty());
}

TEST_F(Hover, ASwitchShowsNameValueAndHintOnlyAfterAMoment)
{
    auto& b = button("lm_softclip");
    enter(b);
    panel().timerCallback();
    EXPECT_FALSE(panel().getValuePopup().isVisible()) << "switches show no read-out at once";
    waitForTheHint();
    const auto& popup = panel().getValuePopup();
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.nameText, "LIMITER SOFT CLIP");
    EXPECT_EQ(popup.valueText, parameter("lm_softclip").getCurrentValueAsText());
    EXPECT_TRUE(popup.hintText.startsWith(paramHint(paramIndex("lm_softclip")))) << popup.hintText;
    EXPECT_FALSE(popup.hintText.contains("Shift")) << "a switch has no fine mode";
    panel().mouseExit(mouseEventFor(b, { -5.0f, -5.0f }));
    EXPECT_FALSE(popup.isVisible());
}

// Every hint names what its kind of control takes, and the pitch time only where it can be reached.
TEST_F(Hover, EveryControlsHintFitsItsKind)
{
    for (const auto& row : knobTable)
    {
        const auto hint = KarunPanel::controlHint(row.paramId);
        const bool choice = kParamTable[static_cast<size_t>(paramIndex(row.paramId))].kind == ParamKind::Choice;
        EXPECT_EQ(hint.contains("Shift: fine"), !choice) << row.paramId << ": " << hint;
        EXPECT_TRUE(hint.contains("Double-click")) << row.paramId;
        EXPECT_EQ(hint.contains("pitch time"), juce::String(row.paramId).endsWith("_penv")) << row.paramId;
    }
    for (const auto& row : switchTable)
    {
        const auto hint = KarunPanel::controlHint(row.paramId);
        EXPECT_TRUE(hint.contains("Right-click")) << row.paramId;
        EXPECT_FALSE(hint.contains("Double-click")) << row.paramId << ": a double click toggles twice";
    }
    EXPECT_TRUE(KarunPanel::controlHint("nothing").isEmpty());
}

TEST_F(OnScreenFocused, EveryControlTellsAScreenReaderItsNameValueAndRole)
{
    for (const auto& row : knobTable)
    {
        auto& p = parameter(row.paramId);
        p.setValueNotifyingHost(0.25f);
        auto* handler = knob(row.paramId).getAccessibilityHandler();
        ASSERT_NE(handler, nullptr) << row.paramId;
        EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::slider) << row.paramId;
        EXPECT_EQ(handler->getTitle(), p.getName(40)) << row.paramId;
        EXPECT_EQ(handler->getDescription(), KarunPanel::controlHint(row.paramId)) << row.paramId;
        auto* value = handler->getValueInterface();
        ASSERT_NE(value, nullptr) << row.paramId;
        EXPECT_EQ(value->getCurrentValueAsString(), p.getCurrentValueAsText()) << row.paramId;

        // A screen reader's edit is one gesture too.
        log->take();
        value->setValue(getPlainValue(p) == p.convertFrom0to1(0.75f) ? p.convertFrom0to1(0.5f)
                                                                     : p.convertFrom0to1(0.75f));
        EXPECT_EQ(log->take(), GestureLog::oneEdit(row.paramId)) << row.paramId;
    }
    for (const auto& row : switchTable)
    {
        auto& p = parameter(row.paramId);
        p.setValueNotifyingHost(0.0f);
        auto* handler = button(row.paramId).getAccessibilityHandler();
        ASSERT_NE(handler, nullptr) << row.paramId;
        EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::toggleButton) << row.paramId;
        EXPECT_EQ(handler->getTitle(), p.getName(40)) << row.paramId;
        ASSERT_NE(handler->getValueInterface(), nullptr) << row.paramId;
        EXPECT_EQ(handler->getValueInterface()->getCurrentValueAsString(), "Off") << row.paramId;
        EXPECT_FALSE(handler->getCurrentState().isChecked()) << row.paramId;

        log->take();
        EXPECT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::toggle)) << row.paramId;
        EXPECT_EQ(p.getValue(), 1.0f) << row.paramId;
        EXPECT_EQ(handler->getValueInterface()->getCurrentValueAsString(), "On") << row.paramId;
        EXPECT_TRUE(handler->getCurrentState().isChecked()) << row.paramId;
        EXPECT_EQ(log->take(), GestureLog::oneEdit(row.paramId)) << row.paramId;
    }

    // Text set by a screen reader is read as typed entry is, units and all.
    for (const auto& [id, text, expected] :
         { std::tuple { "l3_tune", "3.5 kHz", 3500.0f }, std::tuple { "l1_decay", "550", 0.55f },
           std::tuple { "od_mode", "fuzz", 3.0f }, std::tuple { "master", "nonsense", -6.0f } })
    {
        setPlainValue(parameter("master"), -6.0f);
        knob(id).getAccessibilityHandler()->getValueInterface()->setValueAsString(text);
        EXPECT_NEAR(plainValue(id), expected, 1e-3f * std::abs(expected)) << id << " '" << text << "'";
    }

    auto* display = panel().findChildWithID("main");
    ASSERT_NE(display, nullptr);
    auto* handler = display->getAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ(handler->getTitle(), "Main display");
    processor->triggerPending = false;
    EXPECT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    EXPECT_TRUE(processor->triggerPending.load());
}
