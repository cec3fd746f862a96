#include "PresetBrowserTestSupport.h"
#include "UiTestSupport.h"

#include "ui/KarunPanel.h"
#include "ui/PresetMatrix.h"

using namespace karun::ui;

namespace
{
using Caption = std::pair<juce::String, juce::String>;

class CaptionTruth : public PresetBrowserFixture
{
protected:
    // User slot 3 holds "MY KICK", a sound of its own, and is current.
    void makeMyKickCurrent()
    {
        setPlain("l1_tune", 61.0f);
        setPlain("od_mode", 2.0f);
        presets().storeToSlot(3, "my kick");
        ASSERT_EQ(presets().current.load(), 103);
    }

    juce::File writeBank(const juce::String& name, const juce::String& xml)
    {
        const auto file = presetFolder().getChildFile(name);
        EXPECT_TRUE(file.replaceWithText(xml));
        return file;
    }

    // A bank document whose slot 3 holds the live sound under `name`, one parameter moved by `tuneOffset`.
    juce::String bankWithSlot3(const juce::String& name, float tuneOffset)
    {
        auto values = presets().captureValues();
        values["l1_tune"] += tuneOffset;
        juce::XmlElement root("KarunUserBank");
        auto* child = root.createNewChildElement("Preset");
        child->setAttribute("slot", 3);
        child->setAttribute("name", name);
        addValueAttributes(*child, values);
        return root.toString();
    }

    // The browser asks before a preset is lost; these cases are about what happens once the user agrees.
    void agreeIfAsked()
    {
        if (auto* prompt = browser->getPrompt())
            prompt->confirm();
    }

    const Caption notStored { "PRESET  NOT STORED", "--- - MY KICK" };
    const Caption myKick { "PRESET  USER BANK", "004 - MY KICK" };
};
} // namespace

TEST_F(CaptionTruth, DeletingTheCurrentPresetKeepsItsSoundAndItsNameMarkedNotStored)
{
    makeMyKickCurrent();
    const auto sound = presets().captureValues();

    browser->handlePresetMenuResult(presetMenuIds::kDeleteUserPreset);
    agreeIfAsked();

    EXPECT_TRUE(presets().isSlotEmpty(3));
    EXPECT_EQ(presets().current.load(), 0) << "the host's program falls back as before";
    EXPECT_EQ(presets().captureValues(), sound) << "deleting does not change the sound";
    EXPECT_EQ(presetCaption(presets()), notStored);
    EXPECT_FALSE(presets().soundIsEdited()) << "the sound is still exactly the deleted preset";

    // Closed and reopened (the app, or a host's project): the display still names the deleted preset.
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    KarunAudioProcessor reopened;
    reopened.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(presetCaption(reopened.presets), notStored);
    EXPECT_FALSE(reopened.presets.soundIsEdited());

    // An edit is an edit away from the deleted preset; moving back clears it.
    setPlain("l1_tune", 50.0f);
    EXPECT_TRUE(presets().soundIsEdited());
    EXPECT_EQ(presetCaption(presets()), notStored);
    setPlain("l1_tune", 61.0f);
    EXPECT_FALSE(presets().soundIsEdited());

    // Applying or saving names a stored preset again.
    presets().apply(5);
    EXPECT_EQ(presetCaption(presets()).second, "006 - " + juce::String(presets().factory[5].name));
    browser->handlePresetMenuResult(presetMenuIds::kFactoryBase + 0);
    presets().storeToSlot(8, "again");
    EXPECT_EQ(presetCaption(presets()), Caption("PRESET  USER BANK", "009 - AGAIN"));
}

TEST_F(CaptionTruth, AChangeToTheCurrentSlotFromOutsideKeepsTheNameOfWhatPlays)
{
    struct Case
    {
        const char* what;
        juce::String bankName; // the slot 3 the imported bank, or the file another instance left, holds
        float tuneOffset;
        bool viaOtherInstance; // the bank file changed on disk, taken over at this instance's next save
        Caption expected;
    };
    const Caption renamed { "PRESET  USER BANK", "004 - RENAMED" };
    const Case cases[] = {
        { "bank import replaces the slot", "OTHER KICK", 3.0f, false, notStored },
        { "bank import holds the same preset", "MY KICK", 0.0f, false, myKick },
        { "bank import renames the same sound", "RENAMED", 0.0f, false, renamed },
        { "another instance replaced the slot", "OTHER KICK", 3.0f, true, notStored },
        { "another instance left the slot as it was", "MY KICK", 0.0f, true, myKick },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        presetFolder().deleteRecursively();
        presets().apply(0);
        makeMyKickCurrent();
        const auto sound = presets().captureValues();

        const auto bank = bankWithSlot3(c.bankName, c.tuneOffset);
        if (c.viaOtherInstance)
        {
            // Another instance rewrote the bank file; this one merges it in when it next saves a slot.
            writeBank("user_presets.xml", bank);
            presets().clearSlot(40);
        }
        else
        {
            browser->fileChosen(presetMenuIds::kImportBank, writeBank("import.karunbank", bank));
            agreeIfAsked();
            EXPECT_TRUE(messages.empty());
        }

        EXPECT_EQ(presets().current.load(), 103) << "a bank import changes only slots";
        EXPECT_EQ(presets().captureValues(), sound) << "nothing is applied";
        EXPECT_EQ(presetCaption(presets()), c.expected);
    }
}

TEST_F(CaptionTruth, ImportingAPresetWithoutValuesOverTheCurrentSlotKeepsTheNameOfWhatPlays)
{
    // All slots in use: the import goes to slot 100, which is current; without values it is not applied.
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        presets().storeToSlot(slot, "KICK " + juce::String(slot + 1));
    ASSERT_EQ(presets().current.load(), 199);
    const auto file = presetFolder().getChildFile("empty.karunpreset");
    ASSERT_TRUE(file.replaceWithText("<KarunPreset name=\"HOLLOW\"/>"));

    browser->fileChosen(presetMenuIds::kImportPreset, file);
    agreeIfAsked();

    EXPECT_EQ(presets().user[99].name, "HOLLOW");
    EXPECT_EQ(presetCaption(presets()), Caption("PRESET  NOT STORED", "--- - KICK 100"));
}

TEST_F(CaptionTruth, EditedMeansSomeValueDiffersFromWhatTheNamedPresetSet)
{
    // One parameter of each kind; host automation moves it exactly as the editor would.
    struct Case
    {
        const char* id;
        float other;     // a value the preset does not set
        float otherwise; // the one to take when it does
    };
    for (const auto& c : { Case { "l1_tune", 72.5f, 40.0f }, Case { "od_mode", 3.0f, 1.0f },
                           Case { "l2_mute", 1.0f, 0.0f }, Case { "master", -9.0f, -3.0f } })
    {
        SCOPED_TRACE(c.id);
        presets().apply(7);
        ASSERT_FALSE(presets().soundIsEdited());
        const float original = parameter(c.id).convertFrom0to1(parameter(c.id).getValue());
        const float other = juce::exactlyEqual(original, c.other) ? c.otherwise : c.other;
        const auto captionBefore = presetCaption(presets());

        setPlain(c.id, other);
        EXPECT_TRUE(presets().soundIsEdited());
        EXPECT_EQ(presetCaption(presets()), captionBefore) << "the mark leaves the caption's text alone";

        setPlain(c.id, original);
        EXPECT_FALSE(presets().soundIsEdited()) << "back at the preset's value";

        setPlain(c.id, other);
        presets().apply(7);
        EXPECT_FALSE(presets().soundIsEdited()) << "applying clears it";

        setPlain(c.id, other);
        presets().storeToSlot(20, "SAVED");
        EXPECT_FALSE(presets().soundIsEdited()) << "saving clears it";
        setPlain(c.id, original);
        EXPECT_TRUE(presets().soundIsEdited()) << "and the saved values are the new reference";
    }

    // A switch the host leaves between steps counts by the value it has: 0.3 is off.
    presets().apply(7);
    parameter("l2_mute").setValueNotifyingHost(0.3f);
    EXPECT_FALSE(presets().soundIsEdited());
}

TEST_F(CaptionTruth, ARestoredStateIsComparedWithThePresetItNames)
{
    struct Case
    {
        const char* what;
        bool edit;
    };
    for (const auto& c : { Case { "as the preset left it", false }, Case { "edited", true } })
    {
        SCOPED_TRACE(c.what);
        presets().apply(12);
        if (c.edit)
            setPlain("rb_decay", 1.7f);
        juce::MemoryBlock state;
        processor->getStateInformation(state);

        KarunAudioProcessor restored; // starts on factory entry 0, unedited
        restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        EXPECT_EQ(restored.presets.current.load(), 12);
        EXPECT_EQ(restored.presets.soundIsEdited(), c.edit);
    }
}

namespace
{
class EditedMark : public EditorFixture
{
protected:
    void SetUp() override
    {
        useTemporaryHome();
        EditorFixture::SetUp();
    }

    const PresetMatrix& matrix() { return panel().getPresetMatrix(); }

    // Lit pixels of the matrix where the mark sits.
    int litMarkPixels()
    {
        auto& m = const_cast<PresetMatrix&>(matrix());
        const auto image = m.createComponentSnapshot(m.getLocalBounds(), false, 1.0f);
        const auto area = m.editedMarkPath().getBounds().expanded(1.0f).getSmallestIntegerContainer();
        int lit = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > 128)
                    ++lit;
        return lit;
    }
};
} // namespace

TEST_F(EditedMark, LightsOnTheNextTickAfterAnyEditAndSurvivesReopeningTheEditor)
{
    EXPECT_FALSE(matrix().edited);
    EXPECT_EQ(litMarkPixels(), 0);

    // A knob turned with the mouse, as the user does it.
    auto* knob = child<Knob>("l2_decay");
    ASSERT_NE(knob, nullptr);
    const auto centre = centreOf(*knob);
    const auto left = juce::ModifierKeys::leftButtonModifier;
    knob->mouseDown(mouseEventFor(*knob, centre, left));
    knob->mouseDrag(mouseEventFor(*knob, centre.translated(0.0f, -30.0f), left, true));
    knob->mouseUp(mouseEventFor(*knob, centre.translated(0.0f, -30.0f), left, true));
    panel().timerCallback();
    EXPECT_TRUE(matrix().edited);
    EXPECT_GT(litMarkPixels(), 10);
    EXPECT_EQ(matrix().line2, "001 - WAREHOUSE HAMMER");

    editor.reset();
    editor = std::make_unique<KarunAudioProcessorEditor>(*processor);
    EXPECT_TRUE(matrix().edited) << "the mark lives with the processor, not the editor";

    // The host steps the program: the mark goes out with the next tick.
    processor->setCurrentProgram(3);
    panel().timerCallback();
    EXPECT_FALSE(matrix().edited);
    EXPECT_EQ(litMarkPixels(), 0);
    EXPECT_EQ(matrix().line2, "004 - " + juce::String(processor->presets.factory[3].name));

    // Host automation is an edit too.
    auto& master = parameter("master");
    master.setValueNotifyingHost(master.getValue() * 0.5f + 0.1f);
    panel().timerCallback();
    EXPECT_TRUE(matrix().edited);
}
