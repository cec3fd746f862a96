#include "UiTestSupport.h"

#include "ui/Widgets.h"

#include <iterator>
#include <utility>
#include <vector>

using namespace karun::ui;

namespace
{
// Which parameter the control at each place on the panel must drive, written out from the panel's
// design rather than read from the layout tables, so that a binding moved to the wrong control shows.
struct ExpectedControl
{
    const char* paramId;
    juce::Rectangle<int> bounds;
};

const ExpectedControl expectedControls[] = {
    { "l1_tune", { 185, 343, 50, 50 } },      { "l1_penv", { 242, 343, 50, 50 } },
    { "l1_decay", { 299, 343, 50, 50 } },     { "l1_drive", { 358, 343, 50, 50 } },
    { "l1_phase", { 185, 406, 50, 50 } },     { "l1_vol", { 242, 406, 50, 50 } },
    { "l1_pan", { 299, 406, 50, 50 } },       { "l2_tune", { 608, 343, 50, 50 } },
    { "l2_penv", { 665, 343, 50, 50 } },      { "l2_decay", { 722, 343, 50, 50 } },
    { "l2_drive", { 781, 343, 50, 50 } },     { "l2_phase", { 608, 406, 50, 50 } },
    { "l2_vol", { 665, 406, 50, 50 } },       { "l2_pan", { 722, 406, 50, 50 } },
    { "l3_tune", { 1032, 343, 50, 50 } },     { "l3_decay", { 1088, 343, 50, 50 } },
    { "l3_color", { 1146, 343, 50, 50 } },    { "l3_drive", { 1204, 343, 50, 50 } },
    { "l3_phase", { 1032, 406, 50, 50 } },    { "l3_vol", { 1088, 406, 50, 50 } },
    { "l3_pan", { 1146, 406, 50, 50 } },      { "od_mode", { 68, 538, 50, 50 } },
    { "od_drive", { 141, 535, 54, 54 } },     { "od_tone", { 204, 535, 54, 54 } },
    { "od_mix", { 267, 535, 54, 54 } },       { "rb_decay", { 398, 535, 54, 54 } },
    { "rb_lowpass", { 461, 535, 54, 54 } },   { "rb_duck", { 524, 535, 54, 54 } },
    { "rb_amount", { 587, 535, 54, 54 } },    { "bc_crush", { 64, 631, 54, 54 } },
    { "bc_rate", { 128, 631, 54, 54 } },      { "bc_cutoff", { 191, 631, 54, 54 } },
    { "bc_reso", { 255, 631, 54, 54 } },      { "st_width", { 398, 631, 54, 54 } },
    { "st_time", { 461, 631, 54, 54 } },      { "st_feedback", { 524, 631, 54, 54 } },
    { "st_wet", { 587, 631, 54, 54 } },       { "eq_low", { 700, 640, 42, 42 } },
    { "eq_lowmid", { 747, 640, 42, 42 } },    { "eq_highmid", { 794, 640, 42, 42 } },
    { "eq_high", { 841, 640, 42, 42 } },      { "cp_thresh", { 1073, 546, 42, 42 } },
    { "cp_ratio", { 1117, 546, 42, 42 } },    { "cp_attack", { 1162, 546, 42, 42 } },
    { "cp_release", { 1206, 546, 42, 42 } },  { "cp_makeup", { 1251, 546, 42, 42 } },
    { "lm_ceiling", { 1073, 637, 42, 42 } },  { "lm_release", { 1125, 637, 42, 42 } },
    { "lm_drive", { 1177, 637, 42, 42 } },    { "master", { 920, 551, 110, 110 } },
    { "l1_mute", { 363, 410, 40, 42 } },      { "l1_solo", { 410, 410, 40, 42 } },
    { "l2_mute", { 786, 410, 40, 42 } },      { "l2_solo", { 833, 410, 40, 42 } },
    { "l3_mute", { 1209, 410, 40, 42 } },     { "l3_solo", { 1257, 410, 40, 42 } },
    { "od_clip", { 333, 539, 34, 50 } },      { "bc_softclip", { 333, 635, 34, 50 } },
    { "lm_softclip", { 1241, 635, 34, 50 } }, { "fixed_note", { 50, 208, 56, 92 } },
    { "vel_level", { 279, 231, 42, 42 } },    { "vel_punch", { 341, 231, 42, 42 } },
};

class PanelBindingFixture : public EditorFixture
{
protected:
    // The control a click at the centre of `bounds` reaches, as the mouse would find it.
    juce::Component* controlAt(juce::Rectangle<int> bounds)
    {
        auto* hit = panel().getComponentAt(bounds.getCentre());
        const bool isControl = dynamic_cast<Knob*>(hit) != nullptr || dynamic_cast<StateButton*>(hit) != nullptr;
        return isControl && hit->getBounds() == bounds ? hit : nullptr;
    }

    // The panel as the editor draws it. The panel's timer does not run here, so LEDs and displays hold
    // still between two renders: the output ring lies over the master knob and the clip-switch LEDs
    // spill onto their neighbours, and they follow the sound and the switches, not the control drawn.
    juce::Image render() { return panel().createComponentSnapshot(panel().getLocalBounds(), true, 1.0f); }

    // Every parameter the host sees, with its normalised value.
    std::vector<std::pair<juce::String, float>> hostValues()
    {
        std::vector<std::pair<juce::String, float>> values;
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
                values.emplace_back(ranged->paramID, ranged->getValue());
        return values;
    }
};
} // namespace

TEST_F(PanelBindingFixture, EveryPlaceHoldsOneControlAndNoControlIsLeftOut)
{
    int controlsOnPanel = 0;
    for (auto* c : panel().getChildren())
        if (dynamic_cast<Knob*>(c) != nullptr || dynamic_cast<StateButton*>(c) != nullptr)
            ++controlsOnPanel;
    EXPECT_EQ(controlsOnPanel, static_cast<int>(std::size(expectedControls)));

    for (const auto& expected : expectedControls)
        EXPECT_NE(controlAt(expected.bounds), nullptr) << expected.paramId << " at " << expected.bounds.toString();
}

// A host moving a parameter from one end to the other redraws its own control and no other one.
TEST_F(PanelBindingFixture, AParameterRedrawsOnlyItsOwnControl)
{
    for (const auto& expected : expectedControls)
    {
        auto& p = parameter(expected.paramId);
        p.setValueNotifyingHost(0.0f);
        const auto atMinimum = render();
        p.setValueNotifyingHost(1.0f);
        const auto atMaximum = render();
        p.setValueNotifyingHost(p.getDefaultValue());

        // Even the smallest knob's pointer repaints a few dozen pixels between its two ends.
        EXPECT_GE(changedPixels(atMinimum, atMaximum, expected.bounds), 10)
            << expected.paramId << " does not redraw its control at " << expected.bounds.toString();
        for (const auto& other : expectedControls)
        {
            if (&other == &expected)
                continue;
            EXPECT_EQ(changedPixels(atMinimum, atMaximum, other.bounds), 0)
                << expected.paramId << " redraws the control of " << other.paramId;
        }
    }
}

// Dragging a knob upwards, or clicking a switch, changes the control's parameter and no other.
TEST_F(PanelBindingFixture, TouchingAControlChangesOnlyItsParameter)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    for (const auto& expected : expectedControls)
    {
        auto* control = controlAt(expected.bounds);
        ASSERT_NE(control, nullptr) << expected.paramId;
        // From the bottom of the range an upward drag must raise the value.
        parameter(expected.paramId).setValueNotifyingHost(0.0f);
        const auto before = hostValues();

        const auto centre = centreOf(*control);
        control->mouseDown(mouseEventFor(*control, centre, left));
        if (dynamic_cast<Knob*>(control) != nullptr)
        {
            const auto up = centre.translated(0.0f, -100.0f);
            control->mouseDrag(mouseEventFor(*control, centre.translated(0.0f, -50.0f), left, true));
            control->mouseDrag(mouseEventFor(*control, up, left, true));
            control->mouseUp(mouseEventFor(*control, up, {}, true));
        }
        else
        {
            control->mouseUp(mouseEventFor(*control, centre));
        }

        const auto after = hostValues();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
        {
            const auto& [id, value] = after[i];
            if (id == expected.paramId)
                EXPECT_GT(value, before[i].second) << expected.paramId << " is not moved by its control";
            else
                EXPECT_EQ(value, before[i].second) << "the control of " << expected.paramId << " moves " << id;
        }
        parameter(expected.paramId).setValueNotifyingHost(parameter(expected.paramId).getDefaultValue());
    }
}
