#include "ControlTestSupport.h"

#include "model/ParamTable.h"
#include "presets/EditHistory.h"

#include <functional>

namespace
{
// The pop-up menu window now on the desktop, if any.
juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i);
            c != nullptr && c->isVisible() && juce::String(typeid(*c).name()).contains("MenuWindow"))
            return c;
    return nullptr;
}

// The items of a menu window as a screen reader reads them: each one's title, in order.
std::vector<std::string> itemTitles(juce::Component& window)
{
    std::vector<std::string> titles;
    for (auto* c : window.getChildren())
        if (auto* handler = c->getAccessibilityHandler();
            handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
            titles.push_back(handler->getTitle().toStdString());
    return titles;
}

// A fake host: one menu per parameter, whose items record what was chosen for which parameter.
class FakeHostContext : public juce::AudioProcessorEditorHostContext
{
public:
    bool offersMenus = true;
    std::vector<std::string> chosen;

    std::unique_ptr<juce::HostProvidedContextMenu>
    getContextMenuForParameter(const juce::AudioProcessorParameter* parameter) const override
    {
        if (!offersMenus)
            return nullptr;
        return std::make_unique<Menu>(const_cast<FakeHostContext&>(*this), parameter);
    }

private:
    class Menu : public juce::HostProvidedContextMenu
    {
    public:
        Menu(FakeHostContext& h, const juce::AudioProcessorParameter* p) : host(h), parameter(p) {}

        juce::PopupMenu getEquivalentPopupMenu() const override
        {
            const auto id = dynamic_cast<const juce::RangedAudioParameter*>(parameter)->paramID.toStdString();
            juce::PopupMenu menu;
            for (const char* item : { "Show Automation", "Host MIDI Learn" })
                menu.addItem(item, [&h = host, id, item] { h.chosen.push_back(std::string(item) + " " + id); });
            return menu;
        }

        void showNativeMenu(juce::Point<int>) const override {}

    private:
        FakeHostContext& host;
        const juce::AudioProcessorParameter* parameter;
    };
};

// Real menus on the display: a menu closes when another program's window takes the focus, so these run
// on their own (Focused).
class MidiLearnMenuFocused : public ControlFixture
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        deliverQueuedMessages();
        if (editor != nullptr)
            editor->setHostContext(nullptr);
        ControlFixture::TearDown();
    }

    // Right-clicks the control, as a user opens its menu; returns the menu's window.
    juce::Component* rightClick(const char* id)
    {
        auto* control = panel().findChildWithID(id);
        EXPECT_NE(control, nullptr) << id;
        if (control == nullptr)
            return nullptr;
        const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
        control->mouseDown(mouseEventFor(*control, centreOf(*control), right));
        control->mouseUp(mouseEventFor(*control, centreOf(*control)));
        deliverQueuedMessages();
        return openMenuWindow();
    }

    // The titles of the control's menu as it opens.
    std::vector<std::string> menuOf(const char* id)
    {
        auto* window = rightClick(id);
        if (window == nullptr)
            return {};
        auto titles = itemTitles(*window);
        juce::PopupMenu::dismissAllActiveMenus();
        deliverQueuedMessages();
        return titles;
    }

    // Opens the control's menu and chooses `item` with the keyboard: Down to it, Return.
    bool choose(const char* id, const std::string& item)
    {
        auto* window = rightClick(id);
        if (window == nullptr)
            return false;
        // Down skips what cannot be chosen: headers, separators and the read-outs.
        int downs = 0;
        bool found = false;
        for (const auto& line : menuTexts(panel().buildControlMenu(*panel().findChildWithID(id))))
        {
            if (line.front() == '[' || line.front() == '(' || line == "---")
                continue;
            ++downs;
            if ((line.front() == '*' ? line.substr(1) : line) == item)
            {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
        for (int i = 0; i < downs; ++i)
            window->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        window->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        deliverQueuedMessages();
        return openMenuWindow() == nullptr;
    }

    // Lets the message thread run, timers included, until `done` or `ticks` times 5 ms have passed.
    static bool runUntil(const std::function<bool()>& done, int ticks = 200)
    {
        for (int i = 0; i < ticks && !done(); ++i)
        {
            juce::Thread::sleep(5);
            deliverQueuedMessages();
        }
        return done();
    }

    void playController(int controller, int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, controller, value), 0);
        juce::AudioBuffer<float> buffer(2, 256);
        processor->processBlock(buffer, midi);
    }

    MidiLearn& learn() { return processor->midiLearn; }
};
} // namespace

TEST_F(MidiLearnMenuFocused, LearnFromTheMenuThenAControllerMovesTheKnobAndForgetUnmapsIt)
{
    processor->prepareToPlay(48000.0, 256);
    const int tune = paramIndex("l1_tune");
    ASSERT_TRUE(choose("l1_tune", "MIDI Learn"));
    EXPECT_EQ(learn().learningRow(), tune);
    const auto learning = menuOf("l1_tune");
    EXPECT_EQ(std::count(learning.begin(), learning.end(), "Learning..."), 1);
    EXPECT_EQ(std::count(learning.begin(), learning.end(), "MIDI Learn"), 0);

    // The next controller maps; the timer hands it on without anything else driving it.
    playController(74, 10);
    ASSERT_TRUE(runUntil([&] { return learn().controllerOf(tune) == 74; }));
    const auto mapped = menuOf("l1_tune");
    EXPECT_EQ(std::vector<std::string>(mapped.end() - 3, mapped.end() - 1),
              (std::vector<std::string> { "MIDI Learn", "Forget CC 74" }))
        << "the section's lock follows";

    // The host and the knob follow the controller; the undo history does not.
    log->take();
    const auto steps = processor->presets.history().undoCount();
    playController(74, 127);
    ASSERT_TRUE(runUntil([&] { return juce::exactlyEqual(plainValue("l1_tune"), 90.0f); }));
    EXPECT_DOUBLE_EQ(knob("l1_tune").getValue(), 90.0);
    EXPECT_EQ(log->take(), GestureLog::oneEdit("l1_tune"));
    EXPECT_EQ(processor->presets.history().undoCount(), steps);

    ASSERT_TRUE(choose("l1_tune", "Forget CC 74"));
    EXPECT_EQ(learn().controllerOf(tune), kNoController);
    playController(74, 0);
    runUntil([] { return false; }, 20); // ten timer ticks for a controller that should do nothing
    EXPECT_FLOAT_EQ(plainValue("l1_tune"), 90.0f);
    EXPECT_EQ(log->take(), Log {});

    // Each mapping change is one step: undo brings the mapping back.
    editor->keyPressed(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(learn().controllerOf(tune), 74);
}

TEST_F(MidiLearnMenuFocused, EscapeOrChoosingLearningAgainCancels)
{
    ASSERT_TRUE(choose("l1_mute", "MIDI Learn"));
    EXPECT_EQ(learn().learningRow(), paramIndex("l1_mute"));
    ASSERT_TRUE(choose("l1_mute", "Learning..."));
    EXPECT_EQ(learn().learningRow(), kNoController);

    // Escape reaches the editor from the control that holds the focus.
    ASSERT_TRUE(choose("l1_mute", "MIDI Learn"));
    juce::Component* at = &button("l1_mute");
    while (at != nullptr && !at->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)))
        at = at->getParentComponent();
    EXPECT_EQ(at, editor.get());
    EXPECT_EQ(learn().learningRow(), kNoController);
    // Without a learning, Escape is left to the host.
    EXPECT_FALSE(editor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));

    // Learning another control moves the listening there; the pitch time learns from its knob's menu.
    ASSERT_TRUE(choose("l1_mute", "MIDI Learn"));
    const auto penv = menuOf("l1_penv");
    EXPECT_EQ(std::count(penv.begin(), penv.end(), "MIDI Learn"), 2) << "pitch envelope and pitch time";
    const auto menu = panel().buildControlMenu(knob("l1_penv"));
    ASSERT_TRUE(chooseMenuItem(menu, "MIDI Learn", 1));
    EXPECT_EQ(learn().learningRow(), paramIndex("l1_ptime"));
    const auto mute = menuOf("l1_mute");
    EXPECT_EQ(std::count(mute.begin(), mute.end(), "Learning..."), 0);

    // Closing the editor stops listening: nothing would show it any more.
    editor.reset();
    EXPECT_EQ(learn().learningRow(), kNoController);
}

TEST_F(MidiLearnMenuFocused, TheHostsItemsFollowOursAndChoosingOneCallsTheHost)
{
    FakeHostContext host;
    editor->setHostContext(&host);
    for (const auto& [id, lock] :
         { std::pair { "l1_tune", "Lock L1 for random" }, std::pair { "od_clip", "Lock OVERDRIVE for random" },
           std::pair { "od_mode", "Lock OVERDRIVE for random" } })
    {
        const auto lines = menuTexts(panel().buildControlMenu(*panel().findChildWithID(id)));
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end()),
                  (std::vector<std::string> { "MIDI Learn", "---", lock, "---", "Show Automation", "Host MIDI Learn" }))
            << id;
    }
    ASSERT_TRUE(choose("od_clip", "Host MIDI Learn"));
    ASSERT_TRUE(choose("l1_penv", "Show Automation"));
    EXPECT_EQ(host.chosen, (std::vector<std::string> { "Host MIDI Learn od_clip", "Show Automation l1_penv" }));
    EXPECT_EQ(learn().learningRow(), kNoController) << "the host's learn is not ours";

    // A host with nothing to offer adds nothing, not even a separator.
    host.offersMenus = false;
    const auto plain = menuTexts(panel().buildControlMenu(knob("l1_tune")));
    EXPECT_EQ(plain.back(), "Lock L1 for random");
}

// A controller that moves a knob while the user drags it leaves the drag one whole step.
TEST_F(MidiLearnMenuFocused, AControllerDuringADragLeavesTheDragOneStep)
{
    processor->prepareToPlay(48000.0, 256);
    ASSERT_TRUE(choose("l1_decay", "MIDI Learn"));
    playController(20, 0);
    ASSERT_TRUE(runUntil([&] { return learn().controllerOf(paramIndex("l1_decay")) == 20; }));
    setPlainValue(parameter("l1_decay"), 0.55f);
    const float before = parameter("l1_decay").getValue();
    const auto steps = processor->presets.history().undoCount();

    auto& k = knob("l1_decay");
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    k.mouseDown(mouseEventFor(k, centreOf(k), left));
    k.mouseDrag(mouseEventFor(k, centreOf(k) + juce::Point<float>(0.0f, -10.0f), left, true));
    playController(20, 127);
    ASSERT_TRUE(runUntil([&] { return juce::exactlyEqual(plainValue("l1_decay"), 2.5f); }));
    k.mouseDrag(mouseEventFor(k, centreOf(k) + juce::Point<float>(0.0f, 30.0f), left, true));
    k.mouseUp(mouseEventFor(k, centreOf(k) + juce::Point<float>(0.0f, 30.0f), {}, true));
    const float dragged = parameter("l1_decay").getValue();

    auto& history = processor->presets.history();
    EXPECT_EQ(history.undoCount(), steps + 1);
    history.undo();
    EXPECT_FLOAT_EQ(parameter("l1_decay").getValue(), before);
    history.redo();
    EXPECT_FLOAT_EQ(parameter("l1_decay").getValue(), dragged) << "the step ends where the drag did";
}
