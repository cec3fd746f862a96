#include "ControlTestSupport.h"

#include <vector>

using namespace karun::ui;

namespace
{
// The editor in a window; the knob's menu is a real menu window, chosen from with the keys, and what is
// typed afterwards goes in through the editor's window as the window system delivers it.
// Real menus close when another test process takes the display's focus: the suite runs on its own.
class TypedEntryOnScreenFocused : public ControlFixture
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
        juce::PopupMenu::dismissAllActiveMenus();
        deliverQueuedMessages();
        editor->removeFromDesktop();
        ControlFixture::TearDown();
    }

    juce::ComponentPeer& peer() { return *editor->getPeer(); }

    void mouseAt(juce::Component& control, juce::Point<float> offset, juce::ModifierKeys mods)
    {
        const auto at = editor->getLocalPoint(&control, centreOf(control) + offset);
        peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                mods.isAnyMouseButtonDown() ? 1.0f : 0.0f, 0.0f, juce::Time::currentTimeMillis());
    }

    // A right-click on the knob as the window delivers it; returns the menu window it opened.
    juce::Component* rightClick(Knob& k)
    {
        mouseAt(k, {}, {});
        mouseAt(k, {}, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
        mouseAt(k, {}, {});
        deliverQueuedMessages();
        return juce::Component::getCurrentlyModalComponent();
    }

    void typeIntoWindow(const juce::String& text)
    {
        for (auto c : text)
            peer().handleKeyPress(juce::KeyPress(c, {}, c));
    }

    void pressInWindow(int key) { peer().handleKeyPress(juce::KeyPress(key)); }
};

struct MenuCase
{
    const char* knob;
    std::vector<int> keys; // moving the menu's highlight onto "Type a value..."
    const char* param;
    const char* typed;
    float expected;
};

// The menu takes the keyboard from the editor's window while it is open (the window system tells the
// window it lost the focus) and gives it back when it closes: before the item's action runs, or after.
enum class FocusBack
{
    BeforeTheAction,
    AfterTheAction
};
} // namespace

TEST_F(TypedEntryOnScreenFocused, TheFieldTakesTheKeysOpenedFromARealMenuWhicheverWayTheFocusComesBack)
{
    const MenuCase cases[] = {
        { "l1_tune", { juce::KeyPress::downKey, juce::KeyPress::downKey }, "l1_tune", "60", 60.0f },
        // The pitch time's section closes the menu, before the section's lock: its "Type a value..." comes
        // just before its "MIDI Learn".
        { "l1_penv", { juce::KeyPress::upKey, juce::KeyPress::upKey, juce::KeyPress::upKey }, "l1_ptime", "90", 90.0f },
    };
    for (const auto& c : cases)
    {
        for (const auto focusBack : { FocusBack::BeforeTheAction, FocusBack::AfterTheAction })
        {
            SCOPED_TRACE(std::string(c.knob) +
                         (focusBack == FocusBack::AfterTheAction ? ", focus back after" : ", focus back before"));
            parameter(c.param).setValueNotifyingHost(0.0f); // so that the typed value is an edit every time
            auto& k = knob(c.knob);
            k.grabKeyboardFocus();
            ASSERT_TRUE(k.hasKeyboardFocus(false));

            auto* menu = rightClick(k);
            ASSERT_NE(menu, nullptr) << "no menu window";
            peer().handleFocusLoss();

            for (int key : c.keys)
                menu->getPeer()->handleKeyPress(juce::KeyPress(key));
            menu->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
            if (focusBack == FocusBack::BeforeTheAction)
                peer().handleFocusGain();
            deliverQueuedMessages();
            if (focusBack == FocusBack::AfterTheAction)
                peer().handleFocusGain();
            deliverQueuedMessages();

            auto& entry = panel().getValueEntry();
            ASSERT_TRUE(entry.isVisible());
            EXPECT_EQ(panel().getValueEntryParamId(), c.param);
            EXPECT_TRUE(entry.getField().hasKeyboardFocus(false)) << "the field does not have the keyboard";
            EXPECT_FALSE(k.isFocusMarked()) << "the knob still shows the focus ring";

            // Digits replace the selected text, Backspace takes one back, Return sets it.
            log->take();
            typeIntoWindow(juce::String(c.typed) + "5");
            pressInWindow(juce::KeyPress::backspaceKey);
            EXPECT_EQ(entry.getField().getText(), c.typed);
            pressInWindow(juce::KeyPress::returnKey);
            deliverQueuedMessages();
            EXPECT_FALSE(entry.isVisible());
            EXPECT_NEAR(plainValue(c.param), c.expected, 1e-3f);
            EXPECT_EQ(log->take(), GestureLog::oneEdit(c.param));
        }
    }
}

TEST_F(TypedEntryOnScreenFocused, EscapeFromTheWindowCancelsAndBadTextStaysInView)
{
    movePointerAcross(panel());
    auto& k = knob("cp_thresh");
    const float before = plainValue("cp_thresh");
    auto* menu = rightClick(k);
    ASSERT_NE(menu, nullptr);
    menu->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
    menu->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
    menu->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    deliverQueuedMessages();
    auto& entry = panel().getValueEntry();
    ASSERT_TRUE(entry.isVisible());

    // The pointer still rests on the knob: moving on it, and resting past the hint's delay, shows no read-out
    // over the field, and the field is what lies on top where it is drawn.
    mouseAt(k, { 1.0f, 0.0f }, {});
    mouseAt(k, { 2.0f, 1.0f }, {});
    juce::Thread::sleep(static_cast<int>(KarunPanel::kHintDelayMs) + 50);
    static_cast<juce::Timer&>(panel()).timerCallback(); // the hint's moment has come
    deliverQueuedMessages();
    EXPECT_FALSE(panel().getValuePopup().isVisible()) << "the knob's read-out covers the field";
    const auto fieldCentre = panel().getLocalPoint(&entry.getField(), centreOf(entry.getField())).toInt();
    EXPECT_EQ(panel().getComponentAt(fieldCentre), &entry.getField());

    typeIntoWindow("loud");
    pressInWindow(juce::KeyPress::returnKey);
    deliverQueuedMessages();
    EXPECT_TRUE(entry.isVisible()) << "text that means nothing keeps the field open";
    EXPECT_TRUE(entry.getMessage().isNotEmpty());
    EXPECT_FALSE(panel().getValuePopup().isVisible());

    pressInWindow(juce::KeyPress::escapeKey);
    deliverQueuedMessages();
    EXPECT_FALSE(entry.isVisible());
    EXPECT_FLOAT_EQ(plainValue("cp_thresh"), before);
}
