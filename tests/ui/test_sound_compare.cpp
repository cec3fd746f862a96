/*
 * Presses the A/B compare buttons through synthetic mouse events on an editor, then checks what
 * the processor holds and what the display says. The tests write down no parameter values: heard()
 * takes a snapshot, clicks and drags change the sound, and later snapshots are compared with
 * earlier ones. Switches, copies and knob edits share one undo history, so the order of clicks
 * decides what the next undo takes back.
 */
#include "PresetBrowserTestSupport.h"
#include "UiTestSupport.h"

#include "presets/EditHistory.h"
#include "ui/KarunPanel.h"
#include "ui/Widgets.h"

#include <cmath>
#include <vector>

using namespace karun::ui;

namespace
{
// The A/B buttons as the mouse works them, on a panel whose sound starts as factory 001.
class SoundCompareFixture : public EditorFixture
{
protected:
    // The home is switched before the preset folder is emptied, and both come before the base
    // set-up, so that the editor starts without presets left by an earlier test.
    void SetUp() override
    {
        useTemporaryHome();
        presetFolder().deleteRecursively();
        EditorFixture::SetUp();
    }

    // A HotSpot counts a click on release, so both events are sent. A failed ASSERT leaves this
    // helper only: the calling test runs on, marked as failed.
    void click(const char* hotSpotId)
    {
        auto* spot = child<HotSpot>(hotSpotId);
        ASSERT_NE(spot, nullptr) << hotSpotId;
        spot->mouseDown(mouseEventFor(*spot, centreOf(*spot)));
        spot->mouseUp(mouseEventFor(*spot, centreOf(*spot)));
    }

    void dragKnob(const char* id)
    {
        auto* knob = child<Knob>(id);
        ASSERT_NE(knob, nullptr) << id;
        const auto left = juce::ModifierKeys::leftButtonModifier;
        const auto centre = centreOf(*knob);
        knob->mouseDown(mouseEventFor(*knob, centre, left));
        knob->mouseDrag(mouseEventFor(*knob, centre.translated(0.0f, -30.0f), left, true));
        knob->mouseUp(mouseEventFor(*knob, centre.translated(0.0f, -30.0f), {}, true));
    }

    // What plays and what the display says of it.
    struct Heard
    {
        std::vector<float> values;
        juce::String caption;
        bool edited;
        // A value set back through its parameter may come back a float step off (normalised, then plain).
        bool operator==(const Heard& o) const
        {
            // Parameter values are normalised to 0..1, so a difference of 0.0000005 passes as
            // rounding while 0.00001 counts as another sound.
            constexpr float kStep = 1.0e-6f;
            if (values.size() != o.values.size() || caption != o.caption || edited != o.edited)
                return false;
            for (size_t i = 0; i < values.size(); ++i)
                if (std::abs(values[i] - o.values[i]) > kStep)
                    return false;
            return true;
        }
        friend void PrintTo(const Heard& h, std::ostream* os)
        {
            *os << h.caption << (h.edited ? " (edited)" : "") << ", values";
            // Nine significant digits tell any two floats apart, so a failure shows differences
            // that the default six could hide.
            os->precision(9);
            for (const float v : h.values)
                *os << " " << v;
        }
    };
    static Heard heard(KarunAudioProcessor& p)
    {
        Heard h;
        for (auto* param : p.getParameters())
            h.values.push_back(param->getValue());
        const auto [line1, line2] = presetCaption(p.presets);
        h.caption = line1 + " | " + line2;
        h.edited = p.presets.soundIsEdited();
        return h;
    }
    Heard heard() { return heard(*processor); }

    bool lit(const char* id) { return child<HotSpot>(id)->isLit(); }
    void pressUndo() { click("undo"); }
    void pressRedo() { click("redo"); }
};
} // namespace

TEST_F(SoundCompareFixture, EachSlotKeepsItsSoundCaptionAndEditedMark)
{
    EXPECT_TRUE(lit("slot_a"));
    EXPECT_FALSE(lit("slot_b"));
    const auto original = heard();
    dragKnob("l1_tune");
    const auto editedA = heard();
    // Without a real edit in A, the check that B still has the original sound would pass even if
    // both slots shared one sound.
    ASSERT_TRUE(editedA.edited);

    click("slot_b"); // B starts as the sound A had when the instance began
    EXPECT_EQ(processor->compare.activeSlot(), karun::SoundCompare::kSlotB);
    EXPECT_TRUE(lit("slot_b"));
    EXPECT_FALSE(lit("slot_a"));
    EXPECT_EQ(heard(), original);
    click("next");
    const auto loadedB = heard();
    EXPECT_TRUE(loadedB.caption.contains("002")) << loadedB.caption;

    click("slot_a");
    EXPECT_EQ(heard(), editedA);
    click("slot_a"); // the slot in use: nothing
    EXPECT_EQ(heard(), editedA);
    click("slot_b");
    EXPECT_EQ(heard(), loadedB);
}

TEST_F(SoundCompareFixture, CopiesGoEitherWayAndAreStepsOfTheirOwn)
{
    dragKnob("l1_tune");
    const auto editedA = heard();
    click("copy_ab"); // onto the slot that waits
    EXPECT_EQ(heard(), editedA);
    click("slot_b");
    EXPECT_EQ(heard(), editedA);

    click("next"); // B: 002
    const auto loadedB = heard();
    click("copy_ab"); // onto the slot in use: A plays in B too
    EXPECT_EQ(heard(), editedA);
    pressUndo();
    EXPECT_EQ(heard(), loadedB);

    click("copy_ba"); // onto A, which waits
    click("slot_a");
    EXPECT_EQ(heard(), loadedB);
    // The switch was the latest step, so this undo brings B back into use; the next one changes A,
    // which cannot be heard from here. B sounds like loadedB with or without that second undo, so
    // the proof comes from switching to A, which must hold editedA again.
    pressUndo(); // the switch
    pressUndo(); // the copy: A waits as it was
    EXPECT_EQ(heard(), loadedB);
    click("slot_a");
    EXPECT_EQ(heard(), editedA);
}

// The history grows to three steps: the knob edit in A, the switch to B, the knob edit in B. Three
// undos walk back through them and three redos forward, and the slot in use has to follow.
TEST_F(SoundCompareFixture, UndoAndRedoWalkAcrossSwitches)
{
    const auto original = heard();
    dragKnob("l1_tune");
    const auto editedA = heard();
    click("slot_b");
    dragKnob("l2_tune");
    const auto editedB = heard();
    EXPECT_EQ(processor->presets.history().undoName(), "L2 Tune");

    pressUndo();
    // B was filled with the starting sound, not with A's edit, so taking back its one edit gives
    // the original.
    EXPECT_EQ(heard(), original);
    EXPECT_EQ(processor->presets.history().undoName(), "switch to B");
    pressUndo();
    EXPECT_EQ(processor->compare.activeSlot(), karun::SoundCompare::kSlotA);
    EXPECT_TRUE(lit("slot_a"));
    EXPECT_EQ(heard(), editedA);
    pressUndo();
    EXPECT_EQ(heard(), original);

    pressRedo();
    pressRedo();
    EXPECT_EQ(processor->compare.activeSlot(), karun::SoundCompare::kSlotB);
    EXPECT_TRUE(lit("slot_b"));
    pressRedo();
    EXPECT_EQ(heard(), editedB);
    click("slot_a"); // what waits in A survived the walk
    EXPECT_EQ(heard(), editedA);
}

TEST_F(SoundCompareFixture, BothSlotsLiveInTheStateAndAnOlderStateLoadsAsABoth)
{
    dragKnob("l1_tune");
    const auto editedA = heard();
    click("slot_b");
    click("next");
    click("next");
    const auto loadedB = heard();

    juce::MemoryBlock state;
    processor->getStateInformation(state);
    {
        KarunAudioProcessor reloaded;
        reloaded.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        EXPECT_EQ(reloaded.compare.activeSlot(), karun::SoundCompare::kSlotB);
        EXPECT_EQ(heard(reloaded), loadedB);
        reloaded.compare.switchTo(karun::SoundCompare::kSlotA);
        EXPECT_EQ(heard(reloaded), editedA);
    }

    // Without the element (an older version's state): A plays, and B is the same sound.
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_NE(xml, nullptr);
    // Makes sure there is something to delete; otherwise the older state would be the same as the
    // new one.
    ASSERT_NE(xml->getChildByName("CompareSound"), nullptr);
    xml->deleteAllChildElementsWithTagName("CompareSound");
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary(*xml, older);
    processor->setStateInformation(older.getData(), static_cast<int>(older.getSize()));
    // Run by hand instead of waiting for the timer, so that the buttons have caught up with the
    // loaded state before their lights are read.
    panel().timerCallback();
    EXPECT_EQ(processor->compare.activeSlot(), karun::SoundCompare::kSlotA);
    EXPECT_TRUE(lit("slot_a"));
    const auto restored = heard();
    // The state was saved with B in use, so B's sound is what the rest of the XML holds and what A
    // now plays. Values are compared on their own here, without caption or edited mark.
    EXPECT_EQ(restored.values.size(), loadedB.values.size());
    for (size_t i = 0; i < restored.values.size(); ++i)
        EXPECT_NEAR(restored.values[i], loadedB.values[i], 1.0e-6f) << i;
    click("slot_b");
    EXPECT_EQ(heard(), restored);

    // A fresh instance, untouched, saves no element: its state reads as before there were two slots.
    KarunAudioProcessor fresh;
    juce::MemoryBlock freshState;
    fresh.getStateInformation(freshState);
    const auto freshXml =
        juce::AudioProcessor::getXmlFromBinary(freshState.getData(), static_cast<int>(freshState.getSize()));
    ASSERT_NE(freshXml, nullptr);
    EXPECT_EQ(freshXml->getChildByName("CompareSound"), nullptr);
}
