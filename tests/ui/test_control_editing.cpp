/*
 * Drives the panel's controls with hand-made mouse, wheel and key events and with chosen menu
 * items, then checks the parameter's value and what the host was told. Most tests set a parameter,
 * call log->take() to throw away what that setup recorded, act, and take the log again. The second
 * take must equal GestureLog::oneEdit for a real edit, or an empty Log where nothing may change.
 * Values are compared as a share of the knob's travel for drags and the wheel, and in plain units
 * for resets, menus and typed text. Typed entry goes through the same context menu a user opens,
 * so those tests depend on the menu's item texts and their order.
 */
#include "ControlTestSupport.h"

#include "model/ParamFormat.h"
#include "model/ParamTable.h"

#include <cmath>

using namespace karun::ui;

namespace
{
const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
const auto none = juce::ModifierKeys();
constexpr double kPlainKnobPixels = 190.0; // drag distance of a plain knob's whole travel

// Screen y grows downwards, so an upward move is negative: up(10) is (0, -10).
juce::Point<float> up(float pixels)
{
    return { 0.0f, -pixels };
}
} // namespace

// The speed applies to each stretch of the drag, not to the whole distance from the press. Were
// the total rescaled when Shift goes down, "shift pressed halfway" would fall from 10 px to 2 px
// instead of going on to 11 px.
TEST_F(ControlFixture, ShiftDragsATenthAsFastAndSwitchingMidDragDoesNotJump)
{
    struct Case
    {
        const char* name;
        // Each point is the offset from where the drag began, not from the move before: up(10)
        // then up(20) is 20 px in all, not 30.
        std::vector<std::pair<juce::Point<float>, juce::ModifierKeys>> moves;
        double expectedPixels; // full-speed pixels the drag amounts to
    };
    // Pressing Shift halfway gives 10 px at full speed plus 10 px at a tenth, so 10 + 1 = 11. In
    // the last case, right counts as up: 15 px right adds 1.5, the 25 px down that follow take off
    // 2.5, and -1.0 remains.
    const Case cases[] = {
        { "plain", { { up(10), none }, { up(20), none } }, 20.0 },
        { "shift", { { up(10), shift }, { up(20), shift } }, 2.0 },
        { "shift pressed halfway", { { up(10), none }, { up(20), shift } }, 11.0 },
        { "shift released halfway", { { up(10), shift }, { up(20), none } }, 11.0 },
        { "sideways and down",
          { { juce::Point<float>(15.0f, 0.0f), shift }, { juce::Point<float>(15.0f, 25.0f), shift } },
          -1.0 },
    };
    for (const auto& c : cases)
    {
        setPlainValue(parameter("l1_tune"), 60.0f); // mid travel, so no case reaches an end
        log->take();
        const double before = proportion("l1_tune");
        drag(knob("l1_tune"), c.moves);
        // Pixels become a share of the travel: the plain case expects 20 / 190, about 0.105.
        EXPECT_NEAR(proportion("l1_tune") - before, c.expectedPixels / kPlainKnobPixels, 1e-4) << c.name;
        EXPECT_EQ(log->take(), GestureLog::oneEdit("l1_tune")) << c.name;
    }
}

// A slow drag over a stepped control still steps it: the fine speed accumulates until the next choice.
TEST_F(ControlFixture, AFineDragOfTheModeSelectorStepsOnceItHasTravelledOneChoice)
{
    auto& mode = knob("od_mode");
    // Both drags below count their distance from the first choice, so the selector has to start
    // there.
    ASSERT_EQ(mode.getValue(), 0.0);
    // Moves of one pixel are worth 0.1 px each at the fine speed. None of them could reach the
    // next choice alone, so the test fails if the fraction is dropped between events.
    std::vector<std::pair<juce::Point<float>, juce::ModifierKeys>> moves;
    for (int i = 1; i <= 100; ++i) // 100 px at a tenth: 10 px of a 260 px travel over 4 choices
        moves.emplace_back(up(static_cast<float>(i)), shift);
    drag(mode, moves);
    EXPECT_EQ(mode.getValue(), 0.0) << "a tenth of 100 px is less than half a choice";

    moves.clear();
    // 500 px at a tenth are 50 px of the 260 px travel. Indices 0 to 3 make that 50 / 260 * 3,
    // about 0.58 of a choice, which is past the half and rounds to 1. The 100 px drag gave only
    // about 0.12.
    for (int i = 1; i <= 500; ++i)
        moves.emplace_back(up(static_cast<float>(i)), shift);
    // Drops whatever the first drag logged, so that only the drag that steps is counted.
    log->take();
    drag(mode, moves);
    EXPECT_EQ(mode.getValue(), 1.0);
    EXPECT_EQ(log->take(), GestureLog::oneEdit("od_mode"));
}

TEST_F(ControlFixture, ShiftTurnsTheWheelATenthAsFastAndEachNotchIsOneEdit)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    auto& k = knob("l1_tune");
    // A notch of 0.1 moves the knob by 0.015 of its travel, and with Shift by 0.0015.
    for (const auto& [mods, expected] : { std::pair { none, 0.015 }, std::pair { shift, 0.0015 } })
    {
        // Both notches start from the same value, so the second is not measured on top of the
        // first.
        setPlainValue(parameter("l1_tune"), 60.0f);
        log->take();
        const double before = proportion("l1_tune");
        // Each wheel event needs its own time: JUCE drops repeats of one event.
        auto e = mouseEventFor(k, centreOf(k), mods).withNewPosition(centreOf(k));
        k.mouseWheelMove(e, wheel);
        EXPECT_NEAR(proportion("l1_tune") - before, expected, 1e-6) << mods.isShiftDown();
        EXPECT_EQ(log->take(), GestureLog::oneEdit("l1_tune"));
        juce::Thread::sleep(2);
    }
}

TEST_F(ControlFixture, DoubleClickAndCtrlClickResetToTheTableDefaultAsOneEdit)
{
    struct Case
    {
        const char* id;
        juce::ModifierKeys mods;
        // With 2, the whole sequence of press, release, second press, double click and release is
        // sent, and together it may log one edit only. The first click must therefore leave
        // nothing in the log.
        int clicks;
    };
    const Case cases[] = {
        { "master", none, 2 },
        { "master", juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), 1 },
        { "master", juce::ModifierKeys(juce::ModifierKeys::altModifier), 1 },
        { "l2_tune", none, 2 },
        { "od_mode", juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), 1 },
        { "cp_attack", none, 2 },
    };
    for (const auto& c : cases)
    {
        auto& p = parameter(c.id);
        // Moves the parameter away from its default first, because resetting a value that is
        // already the default logs no edit.
        p.setValueNotifyingHost(0.9f);
        log->take();
        auto& k = knob(c.id);
        const auto at = centreOf(k);
        // The button is added to the case's keys for the press. The release below carries the keys
        // alone.
        const auto mods = c.mods.withFlags(juce::ModifierKeys::leftButtonModifier);
        for (int click = 1; click <= c.clicks; ++click)
        {
            k.mouseDown(mouseEventFor(k, at, mods, false, click));
            if (click == 2)
                k.mouseDoubleClick(mouseEventFor(k, at, mods, false, click));
            k.mouseUp(mouseEventFor(k, at, c.mods, false, click));
        }
        const auto& row = kParamTable[static_cast<std::size_t>(paramIndex(c.id))];
        // The tolerance grows with the parameter's range: master spans 30 dB, so it may be off by
        // 0.003 dB.
        EXPECT_NEAR(plainValue(c.id), row.def, 1e-4f * (row.max - row.min)) << c.id;
        EXPECT_EQ(log->take(), GestureLog::oneEdit(c.id)) << c.id << " clicks " << c.clicks;
    }

    // A plain click changes nothing and tells the host nothing.
    auto& k = knob("master");
    // The loop left master at its default, where an unwanted reset would not show. At 0.9 it
    // would.
    parameter("master").setValueNotifyingHost(0.9f);
    log->take();
    k.mouseDown(mouseEventFor(k, centreOf(k), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    k.mouseUp(mouseEventFor(k, centreOf(k)));
    EXPECT_EQ(parameter("master").getValue(), 0.9f);
    EXPECT_EQ(log->take(), Log {});
}

TEST_F(ControlFixture, TheContextMenuShowsNameValueRangeDefaultResetAndTypedEntry)
{
    struct Case
    {
        const char* id;
        // The whole menu in order, so an added, missing or moved item fails the case. A leading *
        // stands for the tick and --- for a separator.
        std::vector<std::string> expected;
    };
    // The first factory preset plays at start; set the values the menus are read at.
    for (const auto& [id, value] :
         { std::pair { "master", -6.0f }, std::pair { "l1_tune", 48.0f }, std::pair { "od_mode", 0.0f },
           std::pair { "l1_mute", 0.0f }, std::pair { "l2_penv", 30.0f }, std::pair { "l2_ptime", 9.0f } })
        setPlainValue(parameter(id), value);
    // The value line of a tune gives the nearest note and the distance from it: G1 is about 49 Hz,
    // so 48 Hz lies 36 cents below.
    const Case cases[] = {
        { "master",
          { "[MASTER OUTPUT]", "(Value: -6.0 dB)", "(Range: -24.0 dB to +6.0 dB)", "(Default: -1.0 dB)",
            "Reset to default", "Type a value...", "MIDI Learn", "---", "Lock MASTER for random" } },
        // The tunes a kick is tuned by name their note and tune to it.
        { "l1_tune",
          { "[L1 TUNE]", "(Value: 48 Hz  G1 -36 ct)", "(Range: 30 Hz to 90 Hz)", "(Default: 48 Hz)", "Reset to default",
            "Type a value...", "Tune to nearest note", "MIDI Learn", "---", "Lock L1 for random" } },
        // The choice lists its names, the current one ticked, and takes a name typed in.
        { "od_mode",
          { "[OD MODE]", "(Value: TUBE)", "(Range: TUBE to FUZZ)", "(Default: TUBE)", "Reset to default", "*TUBE",
            "DIODE", "GERMANIUM", "FUZZ", "Type a value...", "MIDI Learn", "---", "Lock OVERDRIVE for random" } },
        // A switch has nothing to type.
        { "l1_mute",
          { "[L1 MUTE]", "(Value: Off)", "(Range: Off to On)", "(Default: Off)", "Reset to default", "MIDI Learn",
            "---", "Lock L1 for random" } },
        // The pitch-envelope knobs carry their layer's pitch time, which has no knob.
        { "l2_penv",
          { "[L2 PITCH ENV]", "(Value: +30.0 st)", "(Range: +0.0 st to +48.0 st)", "(Default: +30.0 st)",
            "Reset to default", "Type a value...", "MIDI Learn", "---", "[L2 PITCH TIME]", "(Value: 9.0 ms)",
            "(Range: 2 ms to 60 ms)", "(Default: 9.0 ms)", "Reset to default", "Type a value...", "MIDI Learn", "---",
            "Lock L2 for random" } },
    };
    for (const auto& c : cases)
    {
        auto* control = panel().findChildWithID(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(menuTexts(panel().buildControlMenu(*control)), c.expected) << c.id;
    }
    // Nothing else on the panel has one.
    EXPECT_EQ(panel().buildControlMenu(*panel().findChildWithID("led_lamp")).getNumItems(), 0);
}

TEST_F(ControlFixture, RightClickOpensTheMenuAndNeverEditsOrToggles)
{
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    for (const char* id : { "l1_tune", "od_mode", "l1_mute", "fixed_note" })
    {
        auto* control = panel().findChildWithID(id);
        ASSERT_NE(control, nullptr);
        const float before = parameter(id).getValue();
        log->take();
        control->mouseDown(mouseEventFor(*control, centreOf(*control), right));
        // The same 40 px with the left button would turn l1_tune by 40 / 190 of its travel, about
        // 12.6 Hz, so a knob that ignored which button is down would be caught.
        control->mouseDrag(mouseEventFor(*control, centreOf(*control) + up(40), right, true));
        control->mouseUp(mouseEventFor(*control, centreOf(*control) + up(40), {}, true));
        // Does two jobs: it returns true only if a menu was open, and it closes that menu before
        // the next control is tried.
        EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << id << ": no menu open";
        // Closing a menu can leave messages in the queue. They run before the checks, so an edit
        // made late is seen too.
        deliverQueuedMessages();
        EXPECT_EQ(parameter(id).getValue(), before) << id;
        EXPECT_EQ(log->take(), Log {}) << id;
    }
}

TEST_F(ControlFixture, MenuItemsEditAsOneGesture)
{
    struct Case
    {
        const char* control;
        const char* item;
        // Counts from 0 among the items with the same text. On l1_penv, "Reset to default" number
        // 0 belongs to the knob itself and number 1 to the pitch time.
        int nth;
        // The parameter the item edits, which need not be the control's own: the menu of l1_penv
        // also edits l1_ptime.
        const char* id;
        float expected;
    };
    const Case cases[] = {
        { "master", "Reset to default", 0, "master", -1.0f },
        { "l1_solo", "Reset to default", 0, "l1_solo", 0.0f },
        { "od_mode", "FUZZ", 0, "od_mode", 3.0f },
        { "od_mode", "Reset to default", 0, "od_mode", 0.0f },
        { "l1_penv", "Reset to default", 1, "l1_ptime", 32.0f },
        { "l1_tune", "Tune to nearest note", 0, "l1_tune", 73.416f },  // 0.7 of 30..90 Hz is 72 Hz: D2 -34 ct
        { "l2_tune", "Tune to nearest note", 0, "l2_tune", 261.626f }, // 0.7 of the skewed range: 258.6 Hz, C4 -20 ct
    };
    for (const auto& c : cases)
    {
        // 0.7 lies off every expected result, so each item has something to change. For od_mode it
        // is 2.1 on the scale of 0 to 3, index 2, from which both FUZZ and the reset are real
        // edits.
        parameter(c.id).setValueNotifyingHost(0.7f);
        log->take();
        // Built after the value is set, since the menu's contents reflect the value at that
        // moment.
        const auto menu = panel().buildControlMenu(*panel().findChildWithID(c.control));
        ASSERT_TRUE(chooseMenuItem(menu, c.item, c.nth)) << c.control << " " << c.item;
        EXPECT_NEAR(plainValue(c.id), c.expected, 1e-3f) << c.control << " " << c.item;
        EXPECT_EQ(log->take(), GestureLog::oneEdit(c.id)) << c.control << " " << c.item;
    }
    // Resetting what already is the default is no edit.
    parameter("master").setValueNotifyingHost(parameter("master").getDefaultValue());
    log->take();
    ASSERT_TRUE(chooseMenuItem(panel().buildControlMenu(knob("master")), "Reset to default"));
    EXPECT_EQ(log->take(), Log {});
}

namespace
{
// Takes typed text along the user's path: menu item, entry field, Return. The key goes straight to
// the field, so no window or keyboard focus is needed. An ASSERT that fails in type() leaves only
// type(), and the calling test carries on.
class TypedEntry : public ControlFixture
{
protected:
    // Chooses the nth "Type a value..." of the control's menu, types `text` and presses Return.
    void type(const char* control, const juce::String& text, int nth = 0)
    {
        const auto menu = panel().buildControlMenu(*panel().findChildWithID(control));
        ASSERT_TRUE(chooseMenuItem(menu, "Type a value...", nth)) << control;
        auto& entry = panel().getValueEntry();
        ASSERT_TRUE(entry.isVisible());
        entry.getField().setText(text, false);
        entry.getField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // The text field reports Return through a queued message, so the value is not set, nor the
        // error shown, until the queue has run.
        deliverQueuedMessages();
    }
};
} // namespace

TEST_F(TypedEntry, ATypedValueIsReadByTheValueTextRulesClampedAndSetAsOneGesture)
{
    struct Case
    {
        const char* control;
        int nth;
        const char* text;
        const char* id;
        float expected;
    };
    // Out-of-range entries are clamped, not refused: "500" gives 90 Hz, C9 gives the 420 Hz top of
    // l2_tune, and a#0 +12 ct, about 29.3 Hz, gives 30 Hz. Notes may be in lower case and carry
    // cents: Gb3 is about 185.0 Hz, and 5 cents less is 184.464 Hz.
    const Case cases[] = {
        { "l1_tune", 0, "48", "l1_tune", 48.0f },        { "l1_tune", 0, "61 Hz", "l1_tune", 61.0f },
        { "l1_tune", 0, "500", "l1_tune", 90.0f },       { "master", 0, "-3 dB", "master", -3.0f },
        { "od_drive", 0, "75%", "od_drive", 0.75f },     { "l1_decay", 0, "1.5 s", "l1_decay", 1.5f },
        { "od_mode", 0, "germanium", "od_mode", 2.0f },  { "l1_pan", 0, "L25", "l1_pan", -0.25f },
        { "l1_penv", 1, "32ms", "l1_ptime", 32.0f },     { "l2_penv", 1, "20 ms", "l2_ptime", 20.0f },
        { "l2_penv", 0, "12", "l2_penv", 12.0f },        { "l3_tune", 0, "5.5 kHz", "l3_tune", 5500.0f },
        { "l1_tune", 0, "F1", "l1_tune", 43.654f },      { "l1_tune", 0, "a#0 +12 ct", "l1_tune", 30.0f },
        { "l2_tune", 0, "Gb3 -5", "l2_tune", 184.464f }, { "l2_tune", 0, "C9", "l2_tune", 420.0f },
    };
    for (const auto& c : cases)
    {
        // 0.05 puts l1_tune at 33 Hz, so even the entry clamped to the 30 Hz bottom is a change
        // and logs its edit.
        parameter(c.id).setValueNotifyingHost(0.05f);
        log->take();
        type(c.control, c.text, c.nth);
        // Relative above 1 and absolute below it: 5500 Hz may be off by 5.5 Hz, 0.75 by 0.001.
        EXPECT_NEAR(plainValue(c.id), c.expected, 1e-3f * std::max(1.0f, std::abs(c.expected)))
            << c.control << " '" << c.text << "'";
        EXPECT_EQ(log->take(), GestureLog::oneEdit(c.id)) << c.control << " '" << c.text << "'";
        EXPECT_FALSE(panel().getValueEntry().isVisible()) << "a good value closes the field";
    }
}

TEST_F(TypedEntry, BadTextChangesNothingAndSaysWhy)
{
    // Read once for all cases, as none of them may move the value.
    const float before = parameter("l1_tune").getValue();
    // Each text breaks a different rule: no number, a unit that is no frequency, nothing at all, a
    // note without its octave, cents without a sign, and an offset in Hz instead of cents. Only a
    // telling part of the message is compared.
    for (const auto& [text, why] :
         { std::pair { "abc", "NOT A NUMBER" }, std::pair { "48 dB", "HZ OR KHZ" }, std::pair { "", "TYPE A VALUE" },
           std::pair { "G", "OCTAVE" }, std::pair { "F1 12", "SIGN" }, std::pair { "A1 +20 Hz", "CT" } })
    {
        log->take();
        type("l1_tune", text);
        auto& entry = panel().getValueEntry();
        EXPECT_TRUE(entry.isVisible()) << text << ": the field stays open for another try";
        EXPECT_TRUE(entry.getMessage().contains(why)) << text << ": " << entry.getMessage();
        EXPECT_EQ(parameter("l1_tune").getValue(), before) << text;
        EXPECT_EQ(log->take(), Log {}) << text;
        // The field stays open after bad text. Left open, it would satisfy the visibility check in
        // type() on the next round even if the menu item had opened nothing.
        entry.close();
    }
}

TEST_F(TypedEntry, TheFieldOpensOverItsKnobWithTheCurrentValueAndEscapeCancels)
{
    setPlainValue(parameter("l1_ptime"), 32.0f);
    const auto menu = panel().buildControlMenu(knob("l1_penv"));
    // Number 1 is the pitch time's entry; number 0 would open the field for the knob's own
    // parameter.
    ASSERT_TRUE(chooseMenuItem(menu, "Type a value...", 1));
    auto& entry = panel().getValueEntry();
    EXPECT_EQ(panel().getValueEntryParamId(), "l1_ptime");
    EXPECT_EQ(entry.getNameText(), "L1 PITCH TIME");
    EXPECT_EQ(entry.getField().getText(), "32 ms");
    // Centred above the pitch-envelope knob (242, 343, 50, 50), inside the panel.
    EXPECT_EQ(entry.getBounds().getCentreX(), knob("l1_penv").getBounds().getCentreX());
    // A gap of 2 px: with the knob's top at 343, the field ends at 341.
    EXPECT_EQ(entry.getBottom(), knob("l1_penv").getY() - 2);

    log->take();
    // Text that differs from the current value, so that an Escape that committed it would show in
    // both the value and the log.
    entry.getField().setText("90", false);
    entry.getField().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    deliverQueuedMessages();
    EXPECT_FALSE(entry.isVisible());
    EXPECT_NEAR(plainValue("l1_ptime"), 32.0f, 1e-3f);
    EXPECT_EQ(log->take(), Log {});
}
