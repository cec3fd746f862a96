#pragma once

#include "UiTestSupport.h"

#include "ui/Widgets.h"

#include <string>
#include <vector>

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce::detail

// Delivers what is queued for the message thread (text field commands, async updates), then returns.
inline void deliverQueuedMessages()
{
    constexpr int kMaxMessages = 1000;
    for (int i = 0; i < kMaxMessages && juce::detail::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// What the host hears of the editor's edits: gesture starts and ends and value changes, in order, with
// runs of value changes of one parameter folded into one "value" entry.
class GestureLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog(juce::AudioProcessor& p) : processor(p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener(this);
    }

    ~GestureLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener(this);
    }

    std::vector<std::string> take() { return std::exchange(entries, {}); }

    // The log of one complete edit of `id`.
    static std::vector<std::string> oneEdit(const std::string& id)
    {
        return { "begin " + id, "value " + id, "end " + id };
    }

private:
    std::string idOf(int index) const
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(processor.getParameters()[index]);
        return ranged != nullptr ? ranged->paramID.toStdString() : std::to_string(index);
    }

    void parameterValueChanged(int index, float) override
    {
        const auto entry = "value " + idOf(index);
        if (entries.empty() || entries.back() != entry)
            entries.push_back(entry);
    }

    void parameterGestureChanged(int index, bool starting) override
    {
        entries.push_back((starting ? "begin " : "end ") + idOf(index));
    }

    juce::AudioProcessor& processor;
    std::vector<std::string> entries;
};

using Log = std::vector<std::string>;

// An editor with every host-visible edit logged.
class ControlFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        log = std::make_unique<GestureLog>(*processor);
    }

    void TearDown() override
    {
        log.reset();
        EditorFixture::TearDown();
    }

    karun::ui::Knob& knob(const char* id)
    {
        auto* k = child<karun::ui::Knob>(id);
        EXPECT_NE(k, nullptr) << id;
        return *k;
    }

    karun::ui::StateButton& button(const char* id)
    {
        auto* b = child<karun::ui::StateButton>(id);
        EXPECT_NE(b, nullptr) << id;
        return *b;
    }

    // The knob's position along its travel, 0..1.
    double proportion(const char* id)
    {
        auto& k = knob(id);
        return k.valueToProportionOfLength(k.getValue());
    }

    float defaultPlain(const char* id)
    {
        auto& p = parameter(id);
        return p.convertFrom0to1(p.getDefaultValue());
    }

    // A press at the knob's centre, drags through `moves` (offsets from the centre), and a release.
    void drag(karun::ui::Knob& k, const std::vector<std::pair<juce::Point<float>, juce::ModifierKeys>>& moves)
    {
        const auto centre = centreOf(k);
        const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        k.mouseDown(mouseEventFor(k, centre, left));
        for (const auto& [offset, mods] : moves)
            k.mouseDrag(
                mouseEventFor(k, centre + offset, mods.withFlags(juce::ModifierKeys::leftButtonModifier), true));
        const auto end = moves.empty() ? centre : centre + moves.back().first;
        k.mouseUp(mouseEventFor(k, end, {}, !moves.empty()));
    }

    std::unique_ptr<GestureLog> log;
};

// The texts of a menu's items, in order: "[HEADER]", "---" for separators, "(text)" for disabled items,
// "*text" for ticked ones.
inline std::vector<std::string> menuTexts(const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            lines.push_back("[" + item.text.toStdString() + "]");
        else if (item.isSeparator)
            lines.push_back("---");
        else if (!item.isEnabled)
            lines.push_back("(" + item.text.toStdString() + ")");
        else
            lines.push_back((item.isTicked ? "*" : "") + item.text.toStdString());
    }
    return lines;
}

// Runs the action of the `nth` item (0-based) whose text is `text`, as choosing it in the menu does.
inline bool chooseMenuItem(const juce::PopupMenu& menu, const juce::String& text, int nth = 0)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.text == text && item.isEnabled && nth-- == 0 && item.action)
        {
            item.action();
            return true;
        }
    }
    return false;
}
