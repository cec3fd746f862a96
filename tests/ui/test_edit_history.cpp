#include "PresetBrowserTestSupport.h"
#include "UiTestSupport.h"

#include "presets/EditHistory.h"
#include "ui/KarunPanel.h"
#include "ui/Screens.h"
#include "ui/Widgets.h"

#include <vector>

using namespace karun::ui;

namespace
{
const juce::KeyPress undoKey('z', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress redoKeys[] = {
    juce::KeyPress('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0),
    juce::KeyPress('y', juce::ModifierKeys::commandModifier, 0),
};

// What a host hears: gesture begins and ends per parameter index, through the processor as the wrappers
// listen.
struct HostRecorder : juce::AudioProcessorListener
{
    explicit HostRecorder(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~HostRecorder() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        begins.push_back(index);
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { ends.push_back(index); }

    juce::AudioProcessor& processor;
    std::vector<int> begins;
    std::vector<int> ends;
};

class EditHistoryFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        useTemporaryHome();
        presetFolder().deleteRecursively(); // no user bank or settings of an earlier test
        EditorFixture::SetUp();
    }

    EditHistory& history() { return processor->presets.history(); }

    bool press(const juce::KeyPress& key) { return editor->keyPressed(key); }

    // An upward drag of the knob, as the mouse makes it: down, two moves, up.
    void dragKnob(const char* id, float distance = 60.0f)
    {
        auto* knob = child<Knob>(id);
        ASSERT_NE(knob, nullptr) << id;
        const auto left = juce::ModifierKeys::leftButtonModifier;
        const auto centre = centreOf(*knob);
        knob->mouseDown(mouseEventFor(*knob, centre, left));
        knob->mouseDrag(mouseEventFor(*knob, centre.translated(0.0f, -distance / 2.0f), left, true));
        knob->mouseDrag(mouseEventFor(*knob, centre.translated(0.0f, -distance), left, true));
        knob->mouseUp(mouseEventFor(*knob, centre.translated(0.0f, -distance), {}, true));
    }

    void click(const char* hotSpotId)
    {
        auto* spot = child<HotSpot>(hotSpotId);
        ASSERT_NE(spot, nullptr) << hotSpotId;
        spot->mouseDown(mouseEventFor(*spot, centreOf(*spot)));
        spot->mouseUp(mouseEventFor(*spot, centreOf(*spot)));
    }

    EqDisplay& eqDisplay()
    {
        EqDisplay* found = nullptr;
        for (auto* c : panel().getChildren())
            if (auto* eq = dynamic_cast<EqDisplay*>(c))
                found = eq;
        EXPECT_NE(found, nullptr);
        return *found;
    }

    std::vector<float> hostValues()
    {
        std::vector<float> values;
        for (auto* p : processor->getParameters())
            values.push_back(p->getValue());
        return values;
    }

    juce::String caption()
    {
        const auto [line1, line2] = presetCaption(processor->presets);
        return line1 + " | " + line2;
    }
};
} // namespace

// A drag is one step, whatever number of values it passed through; undo and both redo keys walk it.
TEST_F(EditHistoryFixture, AKnobDragIsOneStepThatTheKeysUndoAndRedo)
{
    for (const auto& redoKey : redoKeys)
    {
        setPlainValue(parameter("l1_tune"), 40.0f);
        const auto before = hostValues();
        dragKnob("l1_tune");
        const auto dragged = hostValues();
        ASSERT_NE(dragged, before) << "the drag moved the knob";

        EXPECT_TRUE(press(undoKey));
        EXPECT_EQ(hostValues(), before) << redoKey.getTextDescription();
        EXPECT_TRUE(press(redoKey));
        EXPECT_EQ(hostValues(), dragged) << redoKey.getTextDescription();
        EXPECT_TRUE(press(undoKey));
        EXPECT_EQ(hostValues(), before) << "a single step: one undo goes back to before the drag";
    }
}

TEST_F(EditHistoryFixture, StepsUndoInReverseOrderAndANewEditDropsTheRedo)
{
    dragKnob("l1_tune");
    const auto afterFirst = hostValues();
    dragKnob("od_drive");
    press(undoKey);
    EXPECT_EQ(hostValues(), afterFirst);

    dragKnob("l2_decay");
    EXPECT_FALSE(history().canRedo()) << "a new edit starts a new branch";
    const auto branched = hostValues();
    press(redoKeys[0]);
    EXPECT_EQ(hostValues(), branched) << "nothing left to redo";
    EXPECT_EQ(history().undoCount(), 2u);
    press(undoKey);
    press(undoKey);
    EXPECT_FALSE(history().canUndo());
}

// Editing keys other than the undo ones are left to the host.
TEST_F(EditHistoryFixture, OtherKeysAreNotTaken)
{
    EXPECT_FALSE(press(juce::KeyPress('z', {}, 'z')));
    EXPECT_FALSE(press(juce::KeyPress('x', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE(press(juce::KeyPress(juce::KeyPress::spaceKey)));
}

// The undo keys reach the editor from whichever of its controls has the keyboard focus.
TEST_F(EditHistoryFixture, KeysBubbleFromAFocusedControlToTheEditor)
{
    editor->addToDesktop(0);
    editor->setVisible(true);
    auto* knob = child<Knob>("l1_tune");
    ASSERT_NE(knob, nullptr);
    setPlainValue(parameter("l1_tune"), 40.0f);
    dragKnob("l1_tune");
    knob->setWantsKeyboardFocus(true);
    knob->grabKeyboardFocus();
    if (!knob->hasKeyboardFocus(false))
        GTEST_SKIP() << "no keyboard focus without a window manager";
    auto* peer = editor->getPeer();
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->handleKeyPress(undoKey));
    EXPECT_FLOAT_EQ(plainValue("l1_tune"), 40.0f);
    editor->removeFromDesktop();
}

// A click on a control, delivered as the window system delivers it to the window a plug-in wrapper
// gives the editor, leaves the keyboard focus inside the editor, and the undo keys reach it from there
// rather than stopping at the wrapper.
TEST_F(EditHistoryFixture, AClickInTheHostsWindowGivesTheEditorTheKeys)
{
    juce::Component wrapper;
    wrapper.setSize(editor->getWidth(), editor->getHeight());
    wrapper.addAndMakeVisible(*editor);
    wrapper.addToDesktop(0);
    wrapper.setVisible(true);
    auto* peer = wrapper.getPeer();
    ASSERT_NE(peer, nullptr);
    {
        // Whether this display can focus a window at all.
        juce::Component probe;
        probe.setWantsKeyboardFocus(true);
        probe.setBounds(0, 0, 10, 10);
        wrapper.addAndMakeVisible(probe);
        probe.grabKeyboardFocus();
        const bool canFocus = probe.hasKeyboardFocus(false);
        wrapper.removeChildComponent(&probe);
        if (!canFocus)
            GTEST_SKIP() << "no keyboard focus on this display";
    }
    auto* knob = child<Knob>("l1_tune");
    ASSERT_NE(knob, nullptr);
    setPlainValue(parameter("l1_tune"), 40.0f);
    dragKnob("l1_tune");

    const auto at = wrapper.getLocalPoint(knob, centreOf(*knob));
    const auto now = juce::Time::currentTimeMillis();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    peer->handleMouseEvent(mouse, at, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent(mouse, at, {}, juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, now + 10);
    EXPECT_TRUE(editor->hasKeyboardFocus(true));
    EXPECT_TRUE(peer->handleKeyPress(undoKey));
    EXPECT_FLOAT_EQ(plainValue("l1_tune"), 40.0f);
    wrapper.removeFromDesktop();
    wrapper.removeChildComponent(editor.get());
}

TEST_F(EditHistoryFixture, AnEqHandleDragIsOneStep)
{
    auto& eq = eqDisplay();
    const auto before = hostValues();
    const auto bounds = eq.getLocalBounds().toFloat();
    const float x = bounds.getWidth() * 0.75f;
    eq.mouseDown(mouseEventFor(eq, { x, bounds.getCentreY() }));
    ASSERT_GE(eq.dragBand, 0);
    for (float y : { 30.0f, 10.0f, -50.0f })
        eq.mouseDrag(mouseEventFor(eq, { x, y }, {}, true));
    eq.mouseUp(mouseEventFor(eq, { x, -50.0f }, {}, true));
    ASSERT_NE(hostValues(), before);
    EXPECT_EQ(history().undoCount(), 1u);
    press(undoKey);
    EXPECT_EQ(hostValues(), before);
}

// A press that moves nothing, a switch flicked and flicked back: only real changes are steps.
TEST_F(EditHistoryFixture, AClickThatChangesNothingIsNoStep)
{
    auto* knob = child<Knob>("l1_tune");
    ASSERT_NE(knob, nullptr);
    knob->mouseDown(mouseEventFor(*knob, centreOf(*knob), juce::ModifierKeys::leftButtonModifier));
    knob->mouseUp(mouseEventFor(*knob, centreOf(*knob)));
    EXPECT_FALSE(history().canUndo());
}

// Host automation, a host's program change and a restored state reach the processor without the
// editor's gestures; none of them is a step, and undo then still walks the editor's own edits.
TEST_F(EditHistoryFixture, HostChangesAreNotRecorded)
{
    dragKnob("l1_tune");
    ASSERT_EQ(history().undoCount(), 1u);
    const float dragged = plainValue("l1_tune");

    setPlainValue(parameter("od_drive"), 0.9f * parameter("od_drive").getNormalisableRange().end);
    parameter("cp_ratio").setValue(0.7f);
    parameter("cp_ratio").sendValueChangedMessageToListeners(0.7f);
    processor->setCurrentProgram(5);
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    EXPECT_EQ(history().undoCount(), 1u);
    press(undoKey);
    EXPECT_FALSE(history().canUndo());
    EXPECT_NE(plainValue("l1_tune"), dragged);
}

// A preset chosen in the editor is one step that brings back every value and what the display named.
TEST_F(EditHistoryFixture, APresetLoadIsOneStepRestoringValuesAndTheCurrentPreset)
{
    dragKnob("l1_tune"); // an edited program 0: the caption marks it
    const auto edited = hostValues();
    const auto editedCaption = caption();
    ASSERT_TRUE(processor->presets.soundIsEdited());

    click("next");
    ASSERT_EQ(processor->getCurrentProgram(), 1);
    const auto loaded = hostValues();
    const auto loadedCaption = caption();
    EXPECT_EQ(history().undoCount(), 2u) << "the drag and the load, no step per written parameter";

    press(undoKey);
    EXPECT_EQ(hostValues(), edited);
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    EXPECT_EQ(caption(), editedCaption);
    EXPECT_TRUE(processor->presets.soundIsEdited()) << "still the edited program 0";

    press(redoKeys[1]);
    EXPECT_EQ(hostValues(), loaded);
    EXPECT_EQ(processor->getCurrentProgram(), 1);
    EXPECT_EQ(caption(), loadedCaption);
    EXPECT_FALSE(processor->presets.soundIsEdited());
}

// The panel's own buttons do what the keys do (in a host the keys often go to the host), dim when they
// have nothing to do and name the step they would take back or do again.
TEST_F(EditHistoryFixture, TheUndoAndRedoButtonsTakeStepsAndNameThem)
{
    auto* undo = child<HotSpot>("undo");
    auto* redo = child<HotSpot>("redo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    const auto& popup = panel().getValuePopup();
    const auto hintOf = [&](HotSpot& spot)
    {
        spot.mouseEnter(mouseEventFor(spot, centreOf(spot)));
        const auto text = popup.isVisible() ? popup.nameText : juce::String();
        spot.mouseExit(mouseEventFor(spot, centreOf(spot)));
        EXPECT_FALSE(popup.isVisible()) << "the hint goes with the mouse";
        return text;
    };
    EXPECT_TRUE(undo->isDimmed());
    EXPECT_TRUE(redo->isDimmed());
    EXPECT_EQ(hintOf(*undo), "Nothing to undo");

    const auto before = hostValues();
    dragKnob("l1_tune");
    panel().timerCallback();
    EXPECT_FALSE(undo->isDimmed());
    EXPECT_TRUE(redo->isDimmed());
    EXPECT_EQ(hintOf(*undo), "Undo: L1 Tune");
    click("next");
    panel().timerCallback();
    EXPECT_EQ(hintOf(*undo), "Undo: load 002 " + juce::String(processor->presets.get(1).name));
    const auto loaded = hostValues();

    click("undo");
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    EXPECT_FALSE(redo->isDimmed()) << "dimmed no longer, without waiting for the timer";
    EXPECT_EQ(hintOf(*redo), "Redo: load 002 " + juce::String(processor->presets.get(1).name));
    click("undo");
    EXPECT_EQ(hostValues(), before);
    EXPECT_TRUE(undo->isDimmed());
    click("undo"); // dimmed: nothing happens
    EXPECT_EQ(hostValues(), before);
    EXPECT_EQ(history().undoCount(), 0u);

    click("redo");
    click("redo");
    EXPECT_EQ(hostValues(), loaded);
    EXPECT_EQ(processor->getCurrentProgram(), 1);
    EXPECT_TRUE(redo->isDimmed());
}

// Undoing sets each value inside a gesture of its own, so touch-mode automation records it.
TEST_F(EditHistoryFixture, UndoAndRedoTellTheHostOneGesturePerParameter)
{
    dragKnob("l1_tune");
    HostRecorder host(*processor);
    press(undoKey);
    press(redoKeys[0]);
    const int index = parameter("l1_tune").getParameterIndex();
    EXPECT_EQ(host.begins, (std::vector<int> { index, index }));
    EXPECT_EQ(host.ends, host.begins);
    EXPECT_EQ(history().undoCount(), 1u) << "the replayed gestures are not steps of their own";
}

// Closing the editor keeps the history: it belongs to the processor.
TEST_F(EditHistoryFixture, TheHistoryOutlivesTheEditor)
{
    setPlainValue(parameter("l1_tune"), 40.0f);
    dragKnob("l1_tune");
    editor.reset();
    editor = std::make_unique<KarunAudioProcessorEditor>(*processor);
    EXPECT_TRUE(press(undoKey));
    EXPECT_FLOAT_EQ(plainValue("l1_tune"), 40.0f);
}

// A window closed in the middle of a drag never sees the drag end; the edits after it still make steps.
TEST_F(EditHistoryFixture, ADragCutShortByClosingTheEditorDoesNotHoldUpLaterSteps)
{
    auto* knob = child<Knob>("l1_tune");
    ASSERT_NE(knob, nullptr);
    const auto left = juce::ModifierKeys::leftButtonModifier;
    knob->mouseDown(mouseEventFor(*knob, centreOf(*knob), left));
    knob->mouseDrag(mouseEventFor(*knob, centreOf(*knob).translated(0.0f, -60.0f), left, true));
    editor.reset();
    editor = std::make_unique<KarunAudioProcessorEditor>(*processor);

    const float decay = plainValue("l2_decay");
    dragKnob("l2_decay");
    EXPECT_EQ(history().undoCount(), 2u);
    press(undoKey);
    EXPECT_FLOAT_EQ(plainValue("l2_decay"), decay);
}

TEST_F(EditHistoryFixture, TheHistoryKeepsTheLatestStepsUpToItsBound)
{
    const auto count = EditHistory::kMaxSteps + 20;
    for (std::size_t i = 0; i < count; ++i)
        dragKnob("l1_tune", i % 2 == 0 ? 60.0f : -60.0f);
    EXPECT_EQ(history().undoCount(), EditHistory::kMaxSteps);
    int undone = 0;
    while (history().canUndo() && undone < 1000)
    {
        press(undoKey);
        ++undone;
    }
    EXPECT_EQ(undone, static_cast<int>(EditHistory::kMaxSteps));
}

// The saved state carries values, program and size, never the history: a restored instance starts
// with none.
TEST_F(EditHistoryFixture, TheHistoryIsNotSaved)
{
    dragKnob("l1_tune");
    click("next");
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_NE(xml, nullptr);
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_TRUE(xml->getAttributeName(i) == "presetIndex" || xml->getAttributeName(i) == "stateVersion" ||
                    xml->getAttributeName(i) == "editorWidth")
            << xml->getAttributeName(i);

    KarunAudioProcessor restored;
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_FALSE(restored.presets.history().canUndo());
}

namespace
{
class EditHistoryCaption : public EditHistoryFixture
{
protected:
    // User slot 0 holds "MY KICK" and is current; then the editor loads factory preset 3 over it.
    // Returns the sound of MY KICK.
    std::vector<float> loadFactoryOverMyKick()
    {
        setPlainValue(parameter("l1_tune"), 61.0f);
        processor->presets.storeToSlot(0, "my kick");
        EXPECT_EQ(caption(), "PRESET  USER BANK | 001 - MY KICK");
        const auto myKick = hostValues();
        processor->presets.load(3);
        EXPECT_EQ(processor->getCurrentProgram(), 3);
        return myKick;
    }
};
} // namespace

// Undoing a load names what was named before only while it is still stored as it was.
TEST_F(EditHistoryCaption, UndoingALoadOverAPresetThatIsNowGoneKeepsItsNameAsNotStored)
{
    struct Case
    {
        const char* what;
        std::function<void(PresetLibrary&)> change;
        juce::String caption;
        int program;
    };
    const Case cases[] = {
        { "slot unchanged", [](PresetLibrary&) {}, "PRESET  USER BANK | 001 - MY KICK", 100 },
        { "slot renamed", [](PresetLibrary& p) { p.user[0].name = "RENAMED"; }, "PRESET  USER BANK | 001 - RENAMED",
          100 },
        { "slot deleted", [](PresetLibrary& p) { p.clearSlot(0); }, "PRESET  NOT STORED | --- - MY KICK", 0 },
        { "slot replaced", [](PresetLibrary& p) { p.user[0].values["l1_tune"] = 45.0f; },
          "PRESET  NOT STORED | --- - MY KICK", 100 },
    };
    for (const auto& c : cases)
    {
        processor->presets.clearSlot(0);
        const auto myKick = loadFactoryOverMyKick();
        c.change(processor->presets);
        press(undoKey);
        EXPECT_EQ(hostValues(), myKick) << c.what;
        EXPECT_EQ(caption(), c.caption) << c.what;
        EXPECT_EQ(processor->getCurrentProgram(), c.program) << c.what;
        EXPECT_FALSE(processor->presets.soundIsEdited()) << c.what;
    }
}

namespace
{
class EditHistoryBrowser : public PresetBrowserFixture
{
protected:
    std::vector<float> hostValues()
    {
        std::vector<float> values;
        for (auto* p : processor->getParameters())
            values.push_back(p->getValue());
        return values;
    }
};
} // namespace

// Each way the browser chooses a preset is one step back to the sound and program before it.
TEST_F(EditHistoryBrowser, EveryPresetChoiceOfTheBrowserIsOneStep)
{
    struct Case
    {
        const char* what;
        std::function<void()> choose;
        int program;
    };
    const auto exported = presetFolder().getChildFile("exported.karunpreset");
    const Case cases[] = {
        { "factory menu item", [&] { browser->handlePresetMenuResult(presetMenuIds::kFactoryBase + 4); }, 4 },
        { "user menu item", [&] { browser->handlePresetMenuResult(presetMenuIds::kUserBase + 2); }, 102 },
        { "imported preset file", [&] { browser->fileChosen(presetMenuIds::kImportPreset, exported); }, 100 },
    };
    setPlain("l1_tune", 70.0f);
    presets().storeToSlot(2, "SLOT 3");
    ASSERT_TRUE(presets().exportPresetFile(exported));
    for (const auto& c : cases)
    {
        presets().apply(9);
        setPlain("l2_tune", 101.0f);
        const auto before = hostValues();
        const auto countBefore = presets().history().undoCount();
        c.choose();
        ASSERT_EQ(processor->getCurrentProgram(), c.program) << c.what;
        EXPECT_EQ(presets().history().undoCount(), countBefore + 1) << c.what;
        presets().history().undo();
        EXPECT_EQ(hostValues(), before) << c.what;
        EXPECT_EQ(processor->getCurrentProgram(), 9) << c.what;
        presets().clearSlot(0); // the import's slot, free again for the next case
    }
}
