#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/KarunLookAndFeel.h"

#include <functional>
#include <memory>

namespace karun::ui
{

// A strip across the top of the standalone window, shown when no audio device could be opened: the
// app then plays nothing, which it would otherwise never tell. It sits in a band of its own above the
// editor (see WindowWithNoticeBand), offers the audio settings, and goes when dismissed (OK, Return or
// Escape) or when a device opens.
class AudioDeviceNotice : public juce::Component, private juce::KeyListener, private juce::ChangeListener
{
public:
    static constexpr int kHeight = 34;

    AudioDeviceNotice(juce::AudioDeviceManager& deviceManager, std::function<void()> openSettings);
    ~AudioDeviceNotice() override;

    // A notice when `deviceManager` has no open device, else nullptr.
    static std::unique_ptr<AudioDeviceNotice> createIfNoDevice(juce::AudioDeviceManager& deviceManager,
                                                               std::function<void()> openSettings);

    void dismiss();
    // Return and Escape that nothing in `window` takes dismiss the notice too.
    void listenForKeysIn(juce::Component& window);

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

    juce::TextButton& getSettingsButton() { return settingsButton; }
    juce::TextButton& getDismissButton() { return dismissButton; }
    static juce::String message();

    // Called once it has gone, so that its window can take the band back.
    std::function<void()> onHidden;

private:
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    juce::AudioDeviceManager& devices;
    juce::Component::SafePointer<juce::Component> keyWindow;
    KarunLookAndFeel lookAndFeel;
    juce::TextButton settingsButton { "AUDIO SETTINGS" };
    juce::TextButton dismissButton { "OK" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AudioDeviceNotice)
};

// A window that shows an AudioDeviceNotice in a band above its content, so the notice covers none of
// it: the window grows by the band while the notice is shown and gives it back when it goes, and the
// content keeps its size and its place below.
template <typename WindowBase>
class WindowWithNoticeBand : public WindowBase
{
public:
    using WindowBase::WindowBase;

    ~WindowWithNoticeBand() override { notice = nullptr; }

    // Shows `newNotice` (nothing when null) with the keyboard on its OK.
    void showNotice(std::unique_ptr<AudioDeviceNotice> newNotice)
    {
        notice = std::move(newNotice);
        if (notice == nullptr)
            return;
        notice->onHidden = [this] { refit(); };
        this->addAndMakeVisible(*notice);
        notice->listenForKeysIn(*this);
        refit();
        notice->getDismissButton().grabKeyboardFocus();
    }

    AudioDeviceNotice* getNotice() const { return notice.get(); }

    juce::BorderSize<int> getContentComponentBorder() const override
    {
        auto border = WindowBase::getContentComponentBorder();
        if (notice != nullptr && notice->isVisible())
            border.setTop(border.getTop() + AudioDeviceNotice::kHeight);
        return border;
    }

    void resized() override
    {
        WindowBase::resized();
        if (notice == nullptr)
            return;
        const auto border = getContentComponentBorder();
        notice->setBounds(border.getLeft(), border.getTop() - AudioDeviceNotice::kHeight,
                          this->getWidth() - border.getLeftAndRight(), AudioDeviceNotice::kHeight);
    }

private:
    void refit()
    {
        if (auto* content = this->getContentComponent())
            this->setContentComponentSize(content->getWidth(), content->getHeight());
        resized(); // also when the size came out the same
    }

    std::unique_ptr<AudioDeviceNotice> notice;
};

} // namespace karun::ui
