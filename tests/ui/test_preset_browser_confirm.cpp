/*
 * Checks that the preset browser asks before it overwrites or deletes a user preset, and that its
 * file choosers open in the right folder. The tests that loop over the answers take a snapshot,
 * start the action through the browser, check that nothing has changed while the question is open,
 * then answer it and compare again. Slots, current preset and bank file carry over from one answer
 * to the next within a test, so what a confirmed answer changed has to be set up again before the
 * next one. Files go through a scratch folder, and chosen files are handed straight to the browser
 * in place of a native chooser.
 */
#include "PresetBrowserTestSupport.h"

using namespace karun::ui;

namespace
{
// Wanted only for the call made while the globals are initialised; the value itself is never read.
[[maybe_unused]] const bool windowManagerAtoms = createWindowManagerAtoms();

// How the user answers a question.
enum class Answer
{
    ReturnKey,
    ConfirmClick,
    EscapeKey,
    CancelClick,
    // Kept apart from EscapeKey because the key goes to the list first, and the prompt has to
    // close from there too.
    EscapeInList, // Escape while the list of slots has the focus
};

struct AnswerCase
{
    // Printed with a failed expectation, to tell which pass of the loop it came from.
    const char* name;
    Answer answer;
    // True if the action asked about must then be carried out; false if slots, current preset and
    // bank file must stay as they were.
    bool confirms;
};

const AnswerCase kAnswers[] {
    { "Return", Answer::ReturnKey, true },
    { "confirm button", Answer::ConfirmClick, true },
    { "Escape", Answer::EscapeKey, false },
    { "CANCEL button", Answer::CancelClick, false },
    { "Escape in the list", Answer::EscapeInList, false },
};

class Questions : public PresetBrowserFixture
{
protected:
    // The scratch folder goes first, while the base fixture is still set up. Tests that wrote no
    // file never created it, and deleting it then does nothing.
    void TearDown() override
    {
        scratch.deleteRecursively();
        PresetBrowserFixture::TearDown();
    }

    // Call it only while a question is open: a failed EXPECT_NE is recorded but does not stop the
    // dereference below it. The tests assert on getPrompt() before they come here.
    ConfirmPrompt& prompt()
    {
        auto* p = browser->getPrompt();
        EXPECT_NE(p, nullptr);
        return *p;
    }

    // Answers the open question; the prompt is gone afterwards either way.
    void answer(Answer how)
    {
        // An ASSERT in a helper leaves only the helper, so the calling test goes on with its own
        // checks after a failure here.
        auto* p = browser->getPrompt();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParentComponent(), &owner) << "drawn inside the editor";
        EXPECT_EQ(p->getBounds(), owner.getLocalBounds()) << "covering the panel beneath";
        switch (how)
        {
            case Answer::ReturnKey:
                deliverKey(*p, returnKey());
                break;
            case Answer::ConfirmClick:
                clickButton(p->getConfirmButton());
                break;
            case Answer::EscapeKey:
                deliverKey(*p, escapeKey());
                break;
            case Answer::CancelClick:
                clickButton(p->getCancelButton());
                break;
            case Answer::EscapeInList:
                // Only the question about a full bank is shown here to have a list. For a prompt
                // without one the key goes to the prompt itself, so the same table of answers
                // serves all the questions.
                if (auto* list = p->getChoiceList())
                    deliverKey(*list, escapeKey());
                else
                    deliverKey(*p, escapeKey());
                break;
        }
        EXPECT_EQ(browser->getPrompt(), nullptr);
        // Counts the children of the owner as well, so a prompt that the browser has forgotten but
        // left on screen would show.
        EXPECT_EQ(owner.getNumChildComponents(), 0);
    }

    // A press and release over the button, as the mouse does it.
    static void clickButton(juce::Button& button)
    {
        const auto centre = centreOf(button);
        // Button overrides the mouse callbacks as protected, while they are public in Component,
        // so the calls go through a base reference.
        juce::Component& component = button;
        component.mouseDown(mouseEventFor(button, centre, juce::ModifierKeys::leftButtonModifier));
        component.mouseUp(mouseEventFor(button, centre));
    }

    static juce::Point<float> centreOf(const juce::Component& c) { return c.getLocalBounds().toFloat().getCentre(); }

    // The point serves as both the current and the pressed position, with one time for both, a
    // click count of one and no drag, so a release made with it reads as a plain click.
    static juce::MouseEvent mouseEventFor(juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                juce::MouseInputSource::defaultTiltY, &c, &c, now, p, now, 1, false);
    }

    // Creates the scratch folder on first use and replaces a file of the same name.
    juce::File write(const juce::String& name, const juce::String& content)
    {
        scratch.createDirectory();
        auto file = scratch.getChildFile(name);
        file.replaceWithText(content);
        return file;
    }

    // The user slots as they stand, and the bank file.
    struct Snapshot
    {
        // Held by value, so later changes to the live slots do not reach the snapshot.
        std::vector<Preset> user;
        int current;
        juce::String bank;
    };

    Snapshot snapshot() { return { presets().user, presets().current, bankFile().loadFileAsString() }; }

    // Compares names, values, the current index and the text of the bank file, so a write to disk
    // shows even if memory is unchanged. The sound being played is not part of it; tests that care
    // compare captureValues() themselves.
    void expectUnchanged(const Snapshot& before, const char* context)
    {
        for (int slot = 0; slot < kNumUserSlots; ++slot)
        {
            const auto s = static_cast<std::size_t>(slot);
            EXPECT_EQ(presets().user[s].name, before.user[s].name) << context << " slot " << slot;
            EXPECT_EQ(presets().user[s].values, before.user[s].values) << context << " slot " << slot;
        }
        EXPECT_EQ(presets().current, before.current) << context;
        EXPECT_EQ(bankFile().loadFileAsString(), before.bank) << context;
    }

    // Saves through the dialog into `slot` under `name`.
    void saveThroughTheDialog(int slot, const juce::String& name)
    {
        // Returns with the save dialog closed, whether the preset was stored at once or a question
        // has opened instead. The slot is used as the index into the combo box, so both count from
        // zero.
        browser->showSavePresetDialog();
        auto* dialog = browser->getSaveDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->getTextEditor("name")->setText(name);
        dialog->getComboBoxComponent("slot")->setSelectedItemIndex(slot);
        dialog->getButton("SAVE")->onClick();
        pumpMessages();
        EXPECT_EQ(browser->getSaveDialog(), nullptr);
    }

    // The random suffix keeps tests that run at the same time out of each other's files.
    juce::File scratch = juce::File::getSpecialLocation(juce::File::tempDirectory)
                             .getChildFile("karun-questions-" + juce::String(juce::Random().nextInt64()));
};
} // namespace

TEST_F(Questions, SavingOverAnOccupiedSlotAsksFirst)
{
    for (const auto& a : kAnswers)
    {
        // Stored afresh for each answer, because a confirmed one leaves NEW KICK in the slot.
        // Applying preset 5 then moves the current index away from slot 2, so that a save that
        // selects the slot can be seen.
        presets().storeToSlot(2, "MY KICK");
        presets().apply(5);
        // Reset after the setup, so that only notifications from the save itself are counted.
        changes = 0;
        const auto before = snapshot();

        saveThroughTheDialog(2, "new kick");
        ASSERT_NE(browser->getPrompt(), nullptr) << a.name;
        EXPECT_EQ(prompt().getTitle(), "REPLACE USER PRESET");
        // Slots count from zero in the code and from one on screen, so slot 2 reads 003.
        EXPECT_TRUE(prompt().getMessage().startsWith("Replace 003 MY KICK")) << prompt().getMessage();
        EXPECT_EQ(prompt().getConfirmButton().getButtonText(), "REPLACE");
        expectUnchanged(before, "while asking");

        answer(a.answer);
        if (a.confirms)
        {
            EXPECT_EQ(presets().user[2].name, "NEW KICK") << a.name;
            // User slots follow on from index 100 in `current`: slot 2 is 102.
            EXPECT_EQ(presets().current, 102) << a.name;
            EXPECT_EQ(changes, 1) << a.name;
        }
        else
        {
            expectUnchanged(before, a.name);
            EXPECT_EQ(changes, 0) << a.name;
        }
    }

    // An empty slot is saved into at once.
    saveThroughTheDialog(40, "fresh");
    EXPECT_EQ(browser->getPrompt(), nullptr);
    EXPECT_EQ(presets().user[40].name, "FRESH");
}

TEST_F(Questions, DeletingTheCurrentUserPresetAsksFirst)
{
    for (const auto& a : kAnswers)
    {
        // Refills slot 3, which a confirmed answer has emptied. Storing MY KICK there also makes
        // it the current preset, the one that command 3005 deletes.
        fillSlots({ 3, 8 });
        presets().storeToSlot(3, "MY KICK");
        changes = 0;
        const auto before = snapshot();
        const auto sound = presets().captureValues();

        browser->handlePresetMenuResult(3005);
        ASSERT_NE(browser->getPrompt(), nullptr) << a.name;
        EXPECT_EQ(prompt().getTitle(), "DELETE USER PRESET");
        EXPECT_TRUE(prompt().getMessage().startsWith("Delete 004 MY KICK?")) << prompt().getMessage();
        EXPECT_EQ(prompt().getConfirmButton().getButtonText(), "DELETE");
        expectUnchanged(before, "while asking");

        answer(a.answer);
        EXPECT_EQ(presets().captureValues(), sound) << a.name << ": the sound never changes";
        if (a.confirms)
        {
            EXPECT_TRUE(presets().isSlotEmpty(3)) << a.name;
            // The index falls back to 0 but preset 0 is not loaded: the values captured before the
            // question are still in place.
            EXPECT_EQ(presets().current, 0) << a.name;
            EXPECT_FALSE(bankFile().loadFileAsString().contains("MY KICK")) << a.name;
        }
        else
        {
            expectUnchanged(before, a.name);
            EXPECT_EQ(changes, 0) << a.name;
        }
    }
}

TEST_F(Questions, ImportingAPresetIntoAFullBankAsksWhichSlotToReplace)
{
    // With no slot left empty the import cannot pick one by itself and has to ask.
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        presets().storeToSlot(slot, "KEEP " + juce::String(slot));
    presets().apply(0);
    // The name inside the file has a category before the slash; only DEEP KICK is expected as the
    // slot's name. The question quotes the file name instead.
    const auto file =
        write("Deep Kick.karunpreset", "<KarunPreset name=\"HARD TECHNO / DEEP KICK\" p_l1_tune=\"49\"/>");

    for (const auto& a : kAnswers)
    {
        changes = 0;
        const auto before = snapshot();
        browser->fileChosen(3001, file);
        ASSERT_NE(browser->getPrompt(), nullptr) << a.name;
        EXPECT_EQ(prompt().getTitle(), "ALL USER SLOTS ARE FULL");
        EXPECT_TRUE(prompt().getMessage().contains("\"Deep Kick.karunpreset\"")) << prompt().getMessage();
        auto* list = prompt().getChoiceList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getNumItems(), kNumUserSlots);
        EXPECT_EQ(list->getItemText(41), "042  KEEP 41");
        EXPECT_EQ(list->getSelectedItemIndex(), 99) << "the slot the import used to overwrite";
        // Picks a slot other than the preselected 99, so that an import which ignored the list
        // would show as a changed KEEP 99.
        list->setSelectedItemIndex(41);
        expectUnchanged(before, "while asking");

        answer(a.answer);
        if (a.confirms)
        {
            EXPECT_EQ(presets().user[41].name, "DEEP KICK") << a.name;
            EXPECT_EQ(presets().user[99].name, "KEEP 99") << a.name;
            EXPECT_EQ(presets().current, 141) << a.name;
            EXPECT_EQ(presets().captureValues().at("l1_tune"), 49.0f) << a.name;
            // Puts the bank back to full with its old names, which the next answer's list and
            // snapshot rely on.
            presets().storeToSlot(41, "KEEP 41");
            presets().apply(0);
        }
        else
        {
            expectUnchanged(before, a.name);
            EXPECT_EQ(changes, 0) << a.name;
        }
    }

    // Return in the list opens it and answers nothing.
    browser->fileChosen(3001, file);
    ASSERT_NE(browser->getPrompt(), nullptr);
    // The list takes Return for itself, so the key must not reach the prompt as a confirmation.
    // The menu it opens is dismissed before the question is answered.
    deliverKey(*prompt().getChoiceList(), returnKey());
    pumpMessages();
    EXPECT_NE(browser->getPrompt(), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    answer(Answer::EscapeKey);
}

TEST_F(Questions, ImportingABankOverOccupiedSlotsSaysHowMany)
{
    // Slots 1, 5 and 9 are filled and preset 4 is current. The bank brings 0, 5 and 9: slot 0 is
    // empty and slot 1 is not in the file, which leaves two presets to be replaced.
    fillSlots({ 1, 5, 9 }, 4);
    const auto bank = write("mine.karunbank", "<KarunUserBank>"
                                              "<Preset slot=\"0\" name=\"zero\" p_l1_tune=\"50\"/>"
                                              "<Preset slot=\"5\" name=\"five\" p_l1_tune=\"55\"/>"
                                              "<Preset slot=\"9\" name=\"nine\" p_l1_tune=\"59\"/>"
                                              "</KarunUserBank>");
    for (const auto& a : kAnswers)
    {
        changes = 0;
        const auto before = snapshot();
        browser->fileChosen(3003, bank);
        ASSERT_NE(browser->getPrompt(), nullptr) << a.name;
        EXPECT_EQ(prompt().getTitle(), "IMPORT USER BANK");
        EXPECT_EQ(prompt().getMessage(), "\"mine.karunbank\" replaces 2 user presets:\n006 SLOT 5, 010 SLOT 9.");
        expectUnchanged(before, "while asking");

        answer(a.answer);
        if (a.confirms)
        {
            EXPECT_EQ(presets().user[0].name, "ZERO") << a.name;
            EXPECT_EQ(presets().user[1].name, "SLOT 1") << a.name;
            EXPECT_EQ(presets().user[5].name, "FIVE") << a.name;
            EXPECT_EQ(presets().user[9].name, "NINE") << a.name;
            // Importing a bank does not select anything, so the current preset stays at 4.
            EXPECT_EQ(presets().current, 4) << a.name;
            // Undoes the import: slots 5 and 9 get their old names back and slot 0 is emptied, or
            // the next question would count three.
            fillSlots({ 5, 9 }, 4);
            presets().clearSlot(0);
        }
        else
        {
            expectUnchanged(before, a.name);
        }
    }

    // Into empty slots, or over the same content, it imports without a question.
    const auto quiet = write("quiet.karunbank", "<KarunUserBank><Preset slot=\"30\" name=\"thirty\" p_l1_tune=\"50\"/>"
                                                "</KarunUserBank>");
    browser->fileChosen(3003, quiet);
    EXPECT_EQ(browser->getPrompt(), nullptr);
    EXPECT_EQ(presets().user[30].name, "THIRTY");
    // Slot 30 now holds just what the file brings, so being occupied is not enough to raise a
    // question.
    browser->fileChosen(3003, quiet);
    EXPECT_EQ(browser->getPrompt(), nullptr) << "nothing would be lost";
}

TEST_F(Questions, TheCountNamesTheFirstFewAndSaysHowManyMore)
{
    juce::String xml = "<KarunUserBank>";
    for (int slot = 0; slot < 7; ++slot)
    {
        presets().storeToSlot(slot, "OLD " + juce::String(slot));
        xml << "<Preset slot=\"" << slot << "\" name=\"new\" p_l1_tune=\"50\"/>";
    }
    xml << "</KarunUserBank>";
    presets().apply(0);
    browser->fileChosen(3003, write("seven.karunbank", xml));
    ASSERT_NE(browser->getPrompt(), nullptr);
    // Four presets are named and the rest counted: 7 - 4 = 3 more.
    EXPECT_EQ(prompt().getMessage(),
              "\"seven.karunbank\" replaces 7 user presets:\n001 OLD 0, 002 OLD 1, 003 OLD 2, 004 OLD 3 and 3 more.");
    answer(Answer::EscapeKey);
}

TEST_F(Questions, ChoosersStartInTheFolderLastUsed)
{
    const auto elsewhere = scratch.getChildFile("elsewhere");
    ASSERT_TRUE(elsewhere.createDirectory());
    const auto file = elsewhere.getChildFile("x.karunpreset");
    // Exported through the presets and not the browser, so this does not count as a folder last
    // used; the first chooser below still starts in the preset folder.
    ASSERT_TRUE(presets().exportPresetFile(file));

    // First use: the preset folder.
    browser->handlePresetMenuResult(3001);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.back().initialFile, presetFolder());

    browser->fileChosen(3001, file);
    for (const int command : { 3001, 3002, 3003, 3004 })
    {
        browser->handlePresetMenuResult(command);
        const auto& initial = requests.back().initialFile;
        // Takes either form, since a chooser may start at the folder itself or at a suggested file
        // inside it, as 3004 does at the end of this test.
        EXPECT_TRUE(initial == elsewhere || initial.getParentDirectory() == elsewhere)
            << command << " " << initial.getFullPathName();
    }

    // An export elsewhere moves it too; a cancelled chooser does not.
    const auto other = scratch.getChildFile("other");
    ASSERT_TRUE(other.createDirectory());
    browser->fileChosen(3004, other.getChildFile("b.karunbank"));
    // An empty File is what a cancelled chooser hands back; the folder remembered from the export
    // must survive it.
    browser->fileChosen(3001, juce::File());
    browser->handlePresetMenuResult(3003);
    EXPECT_EQ(requests.back().initialFile, other);

    // A folder that has gone falls back to the preset folder.
    other.deleteRecursively();
    // The remembered folder was deleted just before, so only the folder falls back; the suggested
    // file name is still there.
    browser->handlePresetMenuResult(3004);
    EXPECT_EQ(requests.back().initialFile, presetFolder().getChildFile("KARUN user bank.karunbank"));
}
