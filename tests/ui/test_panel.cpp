/*
 * Drives an editor's panel with made-up mouse events and direct parameter writes, then reads back
 * values, bounds, popup and LED state. Knobs and switches are checked in both directions: a change
 * to the control must reach the parameter, and a change to the parameter must reach the control.
 * Popup tests hand events straight to the panel with the control as the event's target, while
 * gesture tests call the control itself. Where the panel refreshes on its timer, the tests call
 * timerCallback() themselves after the write, so no check waits on real time. The popup also needs
 * a pointer move, press or wheel turn in a new editor before it shows.
 */
#include "UiTestSupport.h"

#include "model/ParamTable.h"
#include "ui/ArtworkTables.h"
#include "ui/Widgets.h"

using namespace karun::ui;

namespace
{
// Looks controls up by parameter ID on each call, so a test that rebuilds the editor gets the new
// editor's control as long as it asks again.
class PanelFixture : public EditorFixture
{
protected:
    Knob& knob(const char* id)
    {
        auto* k = child<Knob>(id);
        EXPECT_NE(k, nullptr) << id;
        return *k;
    }

    StateButton& button(const char* id)
    {
        auto* b = child<StateButton>(id);
        EXPECT_NE(b, nullptr) << id;
        return *b;
    }

    // JUCE keeps a parameter's default normalised to 0..1, so it is converted here to the plain
    // units that plainValue() and the knobs use.
    float defaultValue(const char* id)
    {
        auto& p = parameter(id);
        return p.convertFrom0to1(p.getDefaultValue());
    }

    void setPlain(const char* id, float value) { setPlainValue(parameter(id), value); }
};
} // namespace

TEST_F(PanelFixture, EveryKnobMovesItsParameterAndFollowsTheHost)
{
    for (const auto& row : knobTable)
    {
        auto& k = knob(row.paramId);
        auto& p = parameter(row.paramId);
        const auto& range = p.getNormalisableRange();

        // 0.3 is a proportion of the knob's travel. The knob turns it into a plain value, so any
        // skew in its range is taken into account.
        const double moved = k.proportionOfLengthToValue(0.3);
        // The synchronous notification runs the listeners before the call returns, so the
        // parameter can be read on the next line without a message loop.
        k.setValue(moved, juce::sendNotificationSync);
        // The parameter may snap to its interval, so the expected value is snapped too. The
        // tolerance scales with the range: a range 100 wide allows 0.01.
        EXPECT_NEAR(p.convertFrom0to1(p.getValue()), range.snapToLegalValue(static_cast<float>(moved)),
                    1e-4 * (range.end - range.start))
            << row.paramId;

        // A normalised value well away from the 0.3 set above, so a knob that ignored the host
        // would be left behind.
        p.setValueNotifyingHost(0.8f);
        EXPECT_NEAR(k.getValue(), p.convertFrom0to1(p.getValue()), 1e-4 * (range.end - range.start)) << row.paramId;
        EXPECT_EQ(k.getMinimum(), range.start) << row.paramId;
        EXPECT_EQ(k.getMaximum(), range.end) << row.paramId;
    }
}

TEST_F(PanelFixture, EverySwitchTogglesItsParameterAndFollowsTheHost)
{
    for (const auto& row : switchTable)
    {
        auto& b = button(row.paramId);
        auto& p = parameter(row.paramId);
        // A switch parameter counts as on from 0.5 upwards.
        const bool before = p.getValue() >= 0.5f;
        EXPECT_EQ(b.getToggleState(), before) << row.paramId;

        b.setToggleState(!before, juce::sendNotificationSync);
        EXPECT_EQ(p.getValue() >= 0.5f, !before) << row.paramId;

        // Goes back to the starting state from the parameter's side, so the button has to flip
        // again to pass.
        p.setValueNotifyingHost(before ? 1.0f : 0.0f);
        EXPECT_EQ(b.getToggleState(), before) << row.paramId;
        // An inverted switch swaps its two frames. The comparison binds before the ?:, so on and
        // not inverted gives frame 1, on and inverted gives 0, and off and inverted gives 1.
        EXPECT_EQ(b.currentFrame(), before != row.inverted ? 1 : 0) << row.paramId;
    }
}

TEST_F(PanelFixture, ControlsSitAtTheirTablePlaces)
{
    struct Case
    {
        const char* id;
        juce::Rectangle<int> bounds;
    };
    // Bounds are x, y, width and height in the panel's coordinates.
    const Case cases[] = {
        { "l1_tune", { 185, 343, 50, 50 } },   { "od_drive", { 141, 535, 54, 54 } },
        { "eq_high", { 841, 640, 42, 42 } },   { "cp_makeup", { 1251, 546, 42, 42 } },
        { "od_mode", { 68, 538, 50, 50 } },    { "master", { 920, 551, 110, 110 } },
        { "fixed_note", { 50, 208, 56, 92 } }, { "l3_solo", { 1257, 410, 40, 42 } },
    };
    for (const auto& c : cases)
    {
        auto* control = panel().findChildWithID(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->getBounds(), c.bounds) << c.id;
    }
    EXPECT_FLOAT_EQ(knob("master").radius, 46.2f);
    EXPECT_FLOAT_EQ(knob("od_mode").radius, 21.0f);
    EXPECT_EQ(button("fixed_note").inverted, true);
}

TEST_F(PanelFixture, DoubleClickAndAltClickRestoreTheDefault)
{
    for (const auto& row : knobTable)
    {
        auto& k = knob(row.paramId);
        auto& p = parameter(row.paramId);
        const float def = defaultValue(row.paramId);
        const float tolerance = 1e-4f * (p.getNormalisableRange().end - p.getNormalisableRange().start);

        // Moves the parameter to the end farther from its default, so the restore has a visible
        // distance to cover: a default of 0.7 starts from 0, one of 0.5 or less from 1.
        p.setValueNotifyingHost(p.getDefaultValue() > 0.5f ? 0.0f : 1.0f);
        k.mouseDoubleClick(mouseEventFor(k, centreOf(k), {}, false, 2));
        EXPECT_NEAR(plainValue(row.paramId), def, tolerance) << row.paramId << " double-click";

        // Moved away again, because the double-click has already restored the default and the
        // alt-click check would otherwise pass without doing anything.
        p.setValueNotifyingHost(p.getDefaultValue() > 0.5f ? 0.0f : 1.0f);
        k.mouseDown(mouseEventFor(
            k, centreOf(k),
            juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
        k.mouseUp(mouseEventFor(k, centreOf(k)));
        EXPECT_NEAR(plainValue(row.paramId), def, tolerance) << row.paramId << " alt-click";
    }
    // The loop compares each knob with the parameter's own default; this pins one default to a
    // fixed number as well.
    EXPECT_NEAR(plainValue("master"), -1.0f, 1e-4f);
}

TEST_F(PanelFixture, HoveringAKnobShowsItsPopupAboveIt)
{
    struct Case
    {
        const char* id;
        juce::Rectangle<int> popup;
    };
    // The popup is 118 by 36, centred on the knob with its top 38 above the knob's. For l1_tune at
    // x 185, y 343, width 50: 185 + 25 - 59 = 151 and 343 - 38 = 305.
    const Case cases[] = {
        { "l1_tune", { 151, 305, 118, 36 } },
        { "bc_crush", { 32, 593, 118, 36 } },
        { "cp_makeup", { 1213, 508, 118, 36 } },
        { "master", { 916, 513, 118, 36 } },
    };
    // G1 is about 49.0 Hz, and 1200 * log2(48 / 49.0) is about -36 cents, which gives the text
    // expected below.
    setPlainValue(parameter("l1_tune"), 48.0f);
    // Must come before the loop: in a newly opened editor, entering a knob does not show the popup
    // until the pointer has really moved.
    movePointerAcross(panel());
    for (const auto& c : cases)
    {
        auto& k = knob(c.id);
        panel().mouseEnter(mouseEventFor(k, centreOf(k)));
        const auto& popup = panel().getValuePopup();
        EXPECT_TRUE(popup.isVisible()) << c.id;
        EXPECT_EQ(popup.getBounds(), c.popup) << c.id;
        EXPECT_EQ(panel().getPopupOwner(), &k);
        auto& p = parameter(c.id);
        EXPECT_EQ(popup.nameText, p.getName(40).toUpperCase()) << c.id;
        // The body's tune names its note beside the Hz, as the main display does.
        EXPECT_EQ(popup.valueText, juce::String(c.id) == "l1_tune" ? "48 Hz  G1 -36 ct" : p.getCurrentValueAsText())
            << c.id;
        // The position lies outside the knob and no button is held, so this is a plain leave,
        // which hides the popup and clears its owner.
        panel().mouseExit(mouseEventFor(k, { -5.0f, -5.0f }));
        EXPECT_FALSE(popup.isVisible()) << c.id;
        EXPECT_EQ(panel().getPopupOwner(), nullptr);
    }
}

// A window that opens under a resting pointer is told the pointer entered the knob there; only the
// user's own move or press shows the popup.
TEST_F(PanelFixture, PopupWaitsForThePointerToMoveAfterTheEditorOpens)
{
    auto& k = knob("l1_tune");
    const auto spot = centreOf(k);
    panel().mouseEnter(mouseEventFor(k, spot));
    panel().mouseMove(mouseEventFor(k, spot));
    // A timer tick must not bring the popup up either while the pointer rests.
    panel().timerCallback();
    EXPECT_FALSE(panel().getValuePopup().isVisible()) << "shown at first start with the pointer at rest";

    panel().mouseMove(mouseEventFor(k, spot + juce::Point<float>(1.0f, 0.0f)));
    EXPECT_TRUE(panel().getValuePopup().isVisible()) << "a move of one pixel is the user pointing";
    EXPECT_EQ(panel().getPopupOwner(), &k);

    // In a fresh editor, a press shows it at once.
    editor.reset();
    // The old editor is destroyed first, and its knobs with it, so k must not be used from here
    // on; the knob is looked up again. The new editor starts waiting afresh.
    editor = std::make_unique<KarunAudioProcessorEditor>(*processor);
    auto& fresh = knob("l1_decay");
    panel().mouseEnter(mouseEventFor(fresh, centreOf(fresh)));
    EXPECT_FALSE(panel().getValuePopup().isVisible());
    panel().mouseDown(mouseEventFor(fresh, centreOf(fresh), juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(panel().getValuePopup().isVisible());

    // And so does the wheel turning the knob under the resting pointer.
    editor.reset();
    editor = std::make_unique<KarunAudioProcessorEditor>(*processor);
    auto& turned = knob("l2_tune");
    panel().mouseEnter(mouseEventFor(turned, centreOf(turned)));
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    panel().mouseWheelMove(mouseEventFor(turned, centreOf(turned)), wheel);
    EXPECT_TRUE(panel().getValuePopup().isVisible());
    EXPECT_EQ(panel().getPopupOwner(), &turned);
}

// Needs no fixture, as the placement is worked out from the control's rectangle alone. The left
// edge is kept within 2..1224 and the top at 2 or more. In the third case the centre is x 10, so
// 10 - 59 = -49 becomes 2, and 10 - 38 = -28 becomes 2.
TEST(ValuePopupPlacement, StaysInsideThePanelEdges)
{
    struct Case
    {
        juce::Rectangle<int> control;
        juce::Rectangle<int> popup;
    };
    const Case cases[] = {
        { { 185, 343, 50, 50 }, { 151, 305, 118, 36 } },
        { { 64, 631, 54, 54 }, { 32, 593, 118, 36 } },
        { { 0, 10, 20, 20 }, { 2, 2, 118, 36 } },                    // left and top clamped
        { { 40, 100, 30, 30 }, { 2, 62, 118, 36 } },                 // 40 + 15 - 59 = -4
        { { 1300, 500, 40, 40 }, { 1224, 462, 118, 36 } },           // 1261 clamped to 1344 - 120
        { { 1224 + 59 - 10, 500, 20, 20 }, { 1224, 462, 118, 36 } }, // exactly at the bound
    };
    for (const auto& c : cases)
        EXPECT_EQ(KarunPanel::valuePopupBounds(c.control), c.popup) << c.control.toString();
}

TEST_F(PanelFixture, PopupSurvivesDraggingOffTheKnobAndFollowsTheValue)
{
    auto& k = knob("l2_decay");
    panel().mouseEnter(mouseEventFor(k, centreOf(k)));
    // The position is off the knob but the button is still down, so the exit that follows must not
    // hide the popup in the middle of a drag.
    panel().mouseDrag(mouseEventFor(k, { 90.0f, -30.0f }, juce::ModifierKeys::leftButtonModifier, true));
    panel().mouseExit(mouseEventFor(k, { 90.0f, -30.0f }, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_TRUE(panel().getValuePopup().isVisible());

    // Host automation while the popup shows: the next tick rewrites the value line.
    setPlain("l2_decay", 0.9f);
    // The value line is rewritten on the tick, so the text is compared after this call.
    panel().timerCallback();
    EXPECT_EQ(panel().getValuePopup().valueText, parameter("l2_decay").getCurrentValueAsText());

    // Released outside: hidden.
    panel().mouseUp(mouseEventFor(k, { 90.0f, -30.0f }, {}, true));
    EXPECT_FALSE(panel().getValuePopup().isVisible());

    // Released inside: kept until the mouse leaves.
    panel().mouseEnter(mouseEventFor(k, centreOf(k)));
    // This release is over the knob, unlike the one above, so hiding is left to the exit that
    // follows.
    panel().mouseUp(mouseEventFor(k, centreOf(k)));
    EXPECT_TRUE(panel().getValuePopup().isVisible());
    panel().mouseExit(mouseEventFor(k, { -3.0f, 2.0f }));
    EXPECT_FALSE(panel().getValuePopup().isVisible());
}

TEST_F(PanelFixture, SwitchesNeverShowThePopup)
{
    for (const auto& row : switchTable)
    {
        auto& b = button(row.paramId);
        panel().mouseEnter(mouseEventFor(b, centreOf(b)));
        // A drag is tried as well as a hover, since dragging keeps a knob's popup open.
        panel().mouseDrag(mouseEventFor(b, centreOf(b), juce::ModifierKeys::leftButtonModifier, true));
        EXPECT_FALSE(panel().getValuePopup().isVisible()) << row.paramId;
        EXPECT_EQ(panel().getPopupOwner(), nullptr) << row.paramId;
    }
}

TEST_F(PanelFixture, StatusLedsMirrorTheirSwitches)
{
    auto* odLed = child<ImageLed>("led_odled");
    auto* dirtLed = child<ImageLed>("led_dirtled");
    auto* limLed = child<ImageLed>("led_limled");
    auto* summed = child<ImageLed>("led_summed");
    // Fatal, because the pointers are dereferenced below.
    ASSERT_TRUE(odLed != nullptr && dirtLed != nullptr && limLed != nullptr && summed != nullptr);

    struct Case
    {
        const char* id;
        ImageLed* led;
    };
    for (const auto& c : { Case { "od_clip", odLed }, Case { "bc_softclip", dirtLed }, Case { "lm_softclip", limLed } })
    {
        setPlain(c.id, 1.0f);
        // The LED level is checked after a tick, so each write is followed by one before the
        // check.
        panel().timerCallback();
        EXPECT_EQ(c.led->getLevel(), 1.0f) << c.id;
        setPlain(c.id, 0.0f);
        panel().timerCallback();
        EXPECT_EQ(c.led->getLevel(), 0.0f) << c.id;
    }

    // The summed LED works the other way round from the three above: it is lit at rest and goes
    // dark when a mute or solo is on.
    for (const char* id : { "l1_mute", "l2_solo", "l3_mute" })
    {
        // On the second and third pass this also proves that switching the previous control off
        // lit the LED again.
        EXPECT_EQ(summed->getLevel(), 1.0f) << id;
        setPlain(id, 1.0f);
        panel().timerCallback();
        EXPECT_EQ(summed->getLevel(), 0.0f) << id;
        setPlain(id, 0.0f);
        panel().timerCallback();
    }
    EXPECT_EQ(summed->getLevel(), 1.0f);
}

TEST_F(PanelFixture, PresetArrowsAndWheelStepThroughPresets)
{
    auto* next = child<HotSpot>("next");
    auto* previous = child<HotSpot>("previous");
    auto* preset = child<HotSpot>("preset");
    ASSERT_TRUE(next != nullptr && previous != nullptr && preset != nullptr);
    // The steps below count from here: 0, then 1 by the arrow, 2 by the wheel and back to 1.
    EXPECT_EQ(processor->presets.current, 0);

    // A click is a press and a release; the preset is checked after both.
    next->mouseDown(mouseEventFor(*next, centreOf(*next)));
    next->mouseUp(mouseEventFor(*next, centreOf(*next)));
    EXPECT_EQ(processor->presets.current, 1);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -1.0f; // towards the user: the next preset
    preset->mouseWheelMove(mouseEventFor(*preset, centreOf(*preset)), wheel);
    EXPECT_EQ(processor->presets.current, 2);

    previous->mouseDown(mouseEventFor(*previous, centreOf(*previous)));
    previous->mouseUp(mouseEventFor(*previous, centreOf(*previous)));
    EXPECT_EQ(processor->presets.current, 1);
}

TEST_F(PanelFixture, StackingPutsGlassBelowControlsAndThePopupOnTop)
{
    // In JUCE a higher child index is drawn later and so lies in front, which makes "less than"
    // mean "behind".
    const auto indexOf = [this](const char* id)
    { return panel().getIndexOfChildComponent(panel().findChildWithID(id)); };
    EXPECT_LT(indexOf("glass_main"), indexOf("glass_vu2"));
    EXPECT_LT(indexOf("glass_vu2"), indexOf("l1_tune"));
    EXPECT_LT(indexOf("l1_pan"), indexOf("l1_mute"));
    EXPECT_LT(indexOf("l1_solo"), indexOf("l2_tune"));
    EXPECT_LT(indexOf("master"), indexOf("fixed_note"));
    EXPECT_LT(indexOf("fixed_note"), indexOf("led_clip1"));
    EXPECT_LT(indexOf("led_ring20"), indexOf("preset"));
    // The last child is the frontmost, so a control added after the popup would cover it and fail
    // here.
    EXPECT_EQ(panel().getChildComponent(panel().getNumChildComponents() - 1), &panel().getValuePopup());
}
