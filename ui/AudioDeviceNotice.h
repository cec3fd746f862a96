#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/KarunLookAndFeel.h"

#include <functional>
#include <memory>

namespace karun::ui
{

// A strip across the top of the standalone window, shown when no audio device could be opened: the
// app then plays nothing, which it would otherwise never tell. It covers no control's function (the
// editor stays usable beneath it), offers the audio settings, and goes when dismissed or when a
// device opens.
class AudioDeviceNotice : public juce::Component, private juce::ComponentListener, private juce::ChangeListener
{
public:
    static constexpr int kHeight = 34;

    AudioDeviceNotice(juce::AudioDeviceManager& deviceManager, std::function<void()> openSettings);
    ~AudioDeviceNotice() override;

    // A notice laid over the top of `parent` when `deviceManager` has no open device, else nullptr.
    static std::unique_ptr<AudioDeviceNotice> showIfNoDevice(juce::AudioDeviceManager& deviceManager,
                                                             juce::Component& parent,
                                                             std::function<void()> openSettings);

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::TextButton& getSettingsButton() { return settingsButton; }
    juce::TextButton& getDismissButton() { return dismissButton; }
    static juce::String message();

private:
    void follow(juce::Component& parent);
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    juce::AudioDeviceManager& devices;
    juce::Component::SafePointer<juce::Component> followed;
    KarunLookAndFeel lookAndFeel;
    juce::TextButton settingsButton { "AUDIO SETTINGS" };
    juce::TextButton dismissButton { "OK" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AudioDeviceNotice)
};

} // namespace karun::ui
