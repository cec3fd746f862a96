#include "PresetBrowserTestSupport.h"

using namespace karun::ui;

namespace
{
[[maybe_unused]] const bool windowManagerAtoms = createWindowManagerAtoms();

// The save dialog as the user meets it: a real window with the keyboard focus, keys delivered through
// its window peer to whatever holds the focus.
class SaveDialogFocused : public PresetBrowserFixture
{
protected:
    juce::AlertWindow& open()
    {
        browser->showSavePresetDialog();
        auto* dialog = browser->getSaveDialog();
        EXPECT_NE(dialog, nullptr);
        waitForFocus(*dialog->getTextEditor("name"));
        settle();
        return *dialog;
    }

    // The window is mapped some time after it is shown; the focus can only go to it then.
    static void waitForFocus(juce::Component& component)
    {
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (!component.hasKeyboardFocus(false) && juce::Time::getMillisecondCounter() < end)
        {
            pumpMessages();
            juce::Thread::sleep(5);
        }
    }

    // What the window system and JUCE still post after the window appears (no user types faster).
    static void settle()
    {
        const auto end = juce::Time::getMillisecondCounter() + 100;
        while (juce::Time::getMillisecondCounter() < end)
        {
            pumpMessages();
            juce::Thread::sleep(5);
        }
    }

    static void focus(juce::Component& component)
    {
        component.grabKeyboardFocus();
        waitForFocus(component);
        ASSERT_TRUE(component.hasKeyboardFocus(false));
    }

    // A key pressed and released, as the window system reports it.
    static void press(juce::Component& window, const juce::KeyPress& key)
    {
        auto* peer = window.getPeer();
        ASSERT_NE(peer, nullptr);
        peer->handleKeyPress(key);
        peer->handleKeyUpOrDown(false);
        pumpMessages();
    }

    // The open pop-up of the slot list (a menu window of its own), or nullptr.
    static juce::Component* openPopup()
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr && dynamic_cast<juce::AlertWindow*>(modal) == nullptr ? modal : nullptr;
    }

    // Nothing stored, nothing current changed, no bank written.
    void expectNothingSaved(const char* context)
    {
        for (int slot = 0; slot < kNumUserSlots; ++slot)
            EXPECT_TRUE(presets().isSlotEmpty(slot)) << context << " slot " << slot;
        EXPECT_EQ(presets().current, 0) << context;
        EXPECT_EQ(changes, 0) << context;
        EXPECT_FALSE(bankFile().exists()) << context;
    }
};
} // namespace

TEST_F(SaveDialogFocused, OpensWithTheWholeNameSelectedInTheFocusedField)
{
    auto& dialog = open();
    auto* name = dialog.getTextEditor("name");
    ASSERT_TRUE(name->hasKeyboardFocus(false));
    EXPECT_EQ(name->getHighlightedRegion(), juce::Range<int>(0, juce::String("WAREHOUSE HAMMER").length()));

    press(dialog, juce::KeyPress('b', {}, 'b'));
    press(dialog, juce::KeyPress('d', {}, 'd'));
    EXPECT_EQ(name->getText(), "bd") << "typing replaces the name";
    press(dialog, escapeKey());
}

TEST_F(SaveDialogFocused, TheNameFieldTakesNoMoreThanANameHolds)
{
    auto& dialog = open();
    auto* name = dialog.getTextEditor("name");
    const juce::String typed = "DEEP ROLLING KICK FOR THE LATE NIGHT"; // 35 characters
    for (const auto c : typed)
        press(dialog, juce::KeyPress(static_cast<int>(c), {}, c));
    EXPECT_EQ(name->getText(), typed.substring(0, kMaxPresetNameLength));

    press(dialog, returnKey());
    EXPECT_EQ(presets().user[0].name, "DEEP ROLLING KICK FOR TH");
}

// Escape, CANCEL and closing the window never save, wherever the focus is.
TEST_F(SaveDialogFocused, CancellingNeverSavesWhereverTheFocusIs)
{
    enum class Focus
    {
        NameField,
        SlotList,
        SlotPopup,
        CancelButton
    };
    enum class Way
    {
        EscapeKey,
        CancelClick,
        CloseWindow
    };
    struct Case
    {
        const char* context;
        Focus focus;
        Way way;
    };
    const Case cases[] {
        { "Escape in the name field", Focus::NameField, Way::EscapeKey },
        { "Escape in the slot list", Focus::SlotList, Way::EscapeKey },
        { "Escape in the open slot pop-up", Focus::SlotPopup, Way::EscapeKey },
        { "Escape on the CANCEL button", Focus::CancelButton, Way::EscapeKey },
        { "CANCEL clicked after choosing in the slot list", Focus::SlotList, Way::CancelClick },
        { "window closed from the slot list", Focus::SlotList, Way::CloseWindow },
        { "window closed from the name field", Focus::NameField, Way::CloseWindow },
    };
    for (const auto& c : cases)
    {
        auto& dialog = open();
        juce::Component::SafePointer<juce::AlertWindow> alive(&dialog);
        auto* slots = dialog.getComboBoxComponent("slot");
        slots->setSelectedItemIndex(7);
        switch (c.focus)
        {
            case Focus::NameField:
                break;
            case Focus::SlotList:
            case Focus::SlotPopup:
                focus(*slots);
                break;
            case Focus::CancelButton:
                focus(*dialog.getButton("CANCEL"));
                break;
        }
        if (c.focus == Focus::SlotPopup)
        {
            press(dialog, returnKey()); // opens the pop-up
            auto* popup = openPopup();
            ASSERT_NE(popup, nullptr) << c.context;
            press(*popup, escapeKey());
            EXPECT_EQ(openPopup(), nullptr) << c.context << ": the pop-up closes";
            ASSERT_NE(alive, nullptr) << c.context << ": only the pop-up closes";
            press(dialog, escapeKey());
        }
        else if (c.way == Way::EscapeKey)
        {
            press(dialog, escapeKey());
        }
        else if (c.way == Way::CancelClick)
        {
            dialog.getButton("CANCEL")->triggerClick();
            pumpMessages();
        }
        else
        {
            dialog.getPeer()->handleUserClosingWindow(); // the window manager's close
            pumpMessages();
        }
        EXPECT_EQ(alive, nullptr) << c.context << ": the dialog is gone";
        EXPECT_EQ(browser->getPrompt(), nullptr) << c.context;
        expectNothingSaved(c.context);
    }
}

// Return saves only from the name field; in the slot list it opens the list, in the pop-up it picks.
TEST_F(SaveDialogFocused, ReturnSavesOnlyFromTheNameField)
{
    {
        auto& dialog = open();
        auto* slots = dialog.getComboBoxComponent("slot");
        focus(*slots);
        press(dialog, returnKey());
        auto* popup = openPopup();
        ASSERT_NE(popup, nullptr) << "Return in the slot list opens its pop-up";
        press(*popup, juce::KeyPress(juce::KeyPress::downKey));
        press(*popup, returnKey());
        EXPECT_EQ(openPopup(), nullptr);
        ASSERT_EQ(browser->getSaveDialog(), &dialog) << "Return in the pop-up only picks a slot";
        expectNothingSaved("Return in the slot list and its pop-up");

        focus(*dialog.getButton("CANCEL"));
        press(dialog, returnKey());
        EXPECT_EQ(browser->getSaveDialog(), nullptr) << "Return on CANCEL cancels";
        expectNothingSaved("Return on CANCEL");
    }

    auto& dialog = open();
    dialog.getComboBoxComponent("slot")->setSelectedItemIndex(12);
    press(dialog, returnKey());
    EXPECT_EQ(browser->getSaveDialog(), nullptr);
    EXPECT_EQ(presets().user[12].name, "WAREHOUSE HAMMER");
    EXPECT_EQ(presets().current, 112);
    EXPECT_EQ(changes, 1);
}

// The question that follows the dialog takes the window's keys, even though the window, regaining the
// focus from the dialog, hands it back to the component that had it before.
TEST_F(SaveDialogFocused, TheReplaceQuestionTakesTheKeysAfterTheDialog)
{
    owner.addToDesktop(0);
    owner.setVisible(true);
    juce::TextButton elsewhere("ELSEWHERE");
    elsewhere.setWantsKeyboardFocus(true);
    owner.addAndMakeVisible(elsewhere);
    elsewhere.setBounds(10, 10, 80, 30);
    presets().storeToSlot(4, "MY KICK");
    presets().apply(0);
    const auto bankBefore = bankFile().loadFileAsString();

    for (const bool confirm : { false, true })
    {
        focus(elsewhere);
        auto& dialog = open();
        dialog.getComboBoxComponent("slot")->setSelectedItemIndex(4);
        press(dialog, returnKey());
        ASSERT_NE(browser->getPrompt(), nullptr);
        settle();

        press(owner, confirm ? returnKey() : escapeKey());
        EXPECT_EQ(browser->getPrompt(), nullptr) << (confirm ? "Return" : "Escape") << " went elsewhere";
        if (!confirm)
        {
            EXPECT_EQ(presets().user[4].name, "MY KICK");
            EXPECT_EQ(bankFile().loadFileAsString(), bankBefore);
        }
        if (auto* left = browser->getPrompt())
            left->cancel();
    }
    EXPECT_EQ(presets().user[4].name, "WAREHOUSE HAMMER");
    EXPECT_EQ(presets().current, 104);
    owner.removeChildComponent(&elsewhere);
    owner.removeFromDesktop();
}
