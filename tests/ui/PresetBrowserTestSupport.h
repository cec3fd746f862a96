#pragma once

#include "common/HostParameters.h"
#include "common/TempHome.h"
#include "common/WindowManagerAtoms.h"
#include "processor/PluginProcessor.h"
#include "ui/KarunLookAndFeel.h"
#include "ui/PresetBrowser.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

using namespace karun;

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce::detail

// Delivers what is queued for the message thread (modal results, async updates), then returns.
inline void pumpMessages()
{
    constexpr int kMaxMessages = 1000;
    for (int i = 0; i < kMaxMessages && juce::detail::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// A key press as JUCE's window peer delivers it: to `focus` first, then up through its parents until one
// takes it. `focus` stands for whichever component holds the keyboard focus.
inline bool deliverKey(juce::Component& focus, const juce::KeyPress& key)
{
    juce::WeakReference<juce::Component> target(&focus);
    while (target != nullptr)
    {
        juce::WeakReference<juce::Component> parent(target->getParentComponent());
        if (target->keyPressed(key))
            return true;
        target = parent;
    }
    return false;
}

inline juce::KeyPress returnKey()
{
    return juce::KeyPress(juce::KeyPress::returnKey);
}

inline juce::KeyPress escapeKey()
{
    return juce::KeyPress(juce::KeyPress::escapeKey);
}

// The editor's message box now shown (a real window): its text, then its OK button pressed with the
// mouse. Empty when there is none.
inline juce::String answerMessageBox()
{
    pumpMessages();
    auto* box = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    if (box == nullptr || box->getName() != "KARUN")
        return {};
    // The window describes itself to screen readers as its title, ". " and its message.
    const auto text = box->getDescription().fromFirstOccurrenceOf("KARUN. ", false, false);
    juce::Component* ok = box->getButton("OK");
    EXPECT_NE(ok, nullptr);
    if (ok != nullptr)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto at = ok->getLocalBounds().toFloat().getCentre();
        for (const auto mods : { juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                     juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, ok, ok, now, at, now, 1, false);
            if (mods.isLeftButtonDown())
                ok->mouseDown(e);
            else
                ok->mouseUp(e);
        }
    }
    pumpMessages();
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "the box is gone";
    return text;
}

// Lets the browser's timer run until it has reaped every folder opener it started.
inline bool waitUntilReaped(const karun::ui::PresetBrowser& browser, juce::uint32 timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + timeoutMs;
    while (!browser.getFolderOpeners().empty())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pumpMessages();
        juce::Thread::sleep(5);
    }
    return true;
}

// A processor with an empty preset folder and a browser owned by a stand-in for the panel, whose chooser
// and message box are replaced by recorders.
class PresetBrowserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useTemporaryHome();
        presetFolder().deleteRecursively(); // the bank and any exported file of an earlier test
        processor = std::make_unique<KarunAudioProcessor>();
        owner.setLookAndFeel(&lookAndFeel);
        owner.setSize(1344, 714);
        browser = std::make_unique<karun::ui::PresetBrowser>(presets(), owner);
        browser->onPresetsChanged = [this] { ++changes; };
        browser->chooserLauncher = [this](const karun::ui::FileChooserRequest& r) { requests.push_back(r); };
        browser->messageBoxLauncher = [this](const juce::MessageBoxOptions& o) { messages.push_back(o); };
    }

    void TearDown() override
    {
        browser.reset();
        karun::ui::PresetBrowser::lastUsedFolder() = juce::File();
        owner.setLookAndFeel(nullptr);
        processor.reset();
    }

    static juce::File bankFile() { return presetFolder().getChildFile("user_presets.xml"); }

    PresetLibrary& presets() { return processor->presets; }

    // Fills user slots from the live sound, then returns to factory entry `current`.
    void fillSlots(std::initializer_list<int> slots, int current = 0)
    {
        for (const int slot : slots)
            presets().storeToSlot(slot, "SLOT " + juce::String(slot));
        presets().apply(current);
    }

    juce::RangedAudioParameter& parameter(const char* id)
    {
        auto* p = processor->apvts.getParameter(id);
        EXPECT_NE(p, nullptr) << id;
        return *p;
    }

    void setPlain(const char* id, float value) { setPlainValue(parameter(id), value); }

    std::unique_ptr<KarunAudioProcessor> processor;
    karun::ui::KarunLookAndFeel lookAndFeel;
    juce::Component owner;
    std::unique_ptr<karun::ui::PresetBrowser> browser;
    int changes = 0;
    std::vector<karun::ui::FileChooserRequest> requests;
    std::vector<juce::MessageBoxOptions> messages;
};

// One line per menu item: "[HEADER]", "---", "> SUBMENU", or "<id> <text>" with " *" when ticked and
// " (disabled)" when disabled.
inline std::vector<std::string> describeMenu(const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        juce::String line;
        if (item.isSeparator)
            line = "---";
        else if (item.isSectionHeader)
            line = "[" + item.text + "]";
        else if (item.subMenu != nullptr)
            line = "> " + item.text + (item.isTicked ? " *" : "") + (item.isEnabled ? "" : " (disabled)");
        else
            line = juce::String(item.itemID) + " " + item.text + (item.isTicked ? " *" : "") +
                   (item.isEnabled ? "" : " (disabled)");
        lines.push_back(line.toStdString());
    }
    return lines;
}

// The submenu of `menu` called `name`, or nullptr.
inline const juce::PopupMenu* findSubMenu(const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == name)
            return it.getItem().subMenu.get();
    return nullptr;
}
