/*
 * Warns in a strip that no audio device is open, and hides it once the user or a newly opened
 * device settles the matter. The OK button, Return or Escape, and the device manager's change
 * message all end in dismiss(), which hides the strip, stops listening for keys and then calls
 * onHidden. Hiding does not destroy the object; its owner does that.
 */
#include "ui/AudioDeviceNotice.h"

#include "ui/KarunLookAndFeel.h"

#include <utility>

namespace karun::ui
{

namespace
{
constexpr int kButtonWidth = 130;
constexpr int kDismissWidth = 50;
constexpr int kMargin = 4;
constexpr int kTextIndent = 12;
constexpr float kFontHeight = 16.0f;

const juce::Colour noticeFill { 0xf0281414 };
const juce::Colour noticeEdge { 0xffd05050 };
const juce::Colour noticeText { 0xffffe0d8 };
} // namespace

AudioDeviceNotice::AudioDeviceNotice(juce::AudioDeviceManager& deviceManager, std::function<void()> openSettings)
    : devices(deviceManager)
{
    setAlwaysOnTop(true);
    setLookAndFeel(&lookAndFeel);
    settingsButton.onClick = std::move(openSettings);
    dismissButton.onClick = [this] { dismiss(); };
    for (auto* button : { &settingsButton, &dismissButton })
        addAndMakeVisible(*button);
    devices.addChangeListener(this);
}

AudioDeviceNotice::~AudioDeviceNotice()
{
    devices.removeChangeListener(this);
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener(this);
    // The look-and-feel is a member and dies before the Component base, so it has to be detached
    // first.
    setLookAndFeel(nullptr);
}

juce::String AudioDeviceNotice::message()
{
    return "NO AUDIO DEVICE COULD BE OPENED - KARUN PLAYS NO SOUND UNTIL ONE IS CHOSEN";
}

std::unique_ptr<AudioDeviceNotice> AudioDeviceNotice::createIfNoDevice(juce::AudioDeviceManager& deviceManager,
                                                                       std::function<void()> openSettings)
{
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        return nullptr;
    return std::make_unique<AudioDeviceNotice>(deviceManager, std::move(openSettings));
}

void AudioDeviceNotice::dismiss()
{
    // Makes a second dismissal do nothing, so onHidden runs once per showing.
    if (!isVisible())
        return;
    setVisible(false);
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener(this);
    keyWindow = nullptr;
    // Comes last, as the window's refit asks isVisible() to decide whether the band still counts.
    if (onHidden)
        onHidden();
}

void AudioDeviceNotice::listenForKeysIn(juce::Component& window)
{
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener(this);
    keyWindow = &window;
    window.addKeyListener(this);
}

bool AudioDeviceNotice::keyPressed(const juce::KeyPress& key)
{
    // Return on AUDIO SETTINGS opens them (the button takes it first); otherwise both keys mean OK.
    if (key.isKeyCode(juce::KeyPress::returnKey) || key.isKeyCode(juce::KeyPress::escapeKey))
    {
        dismiss();
        return true;
    }
    return false;
}

bool AudioDeviceNotice::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    return isVisible() && keyPressed(key);
}

void AudioDeviceNotice::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The manager reports other changes too; only an open device ends the notice.
    if (devices.getCurrentAudioDevice() != nullptr)
        dismiss();
}

void AudioDeviceNotice::resized()
{
    // Laid out from the right: at a width of 800, OK takes 746 to 796 and AUDIO SETTINGS 612 to
    // 742.
    auto area = getLocalBounds().reduced(kMargin);
    dismissButton.setBounds(area.removeFromRight(kDismissWidth));
    area.removeFromRight(kMargin);
    settingsButton.setBounds(area.removeFromRight(kButtonWidth));
}

void AudioDeviceNotice::paint(juce::Graphics& g)
{
    g.fillAll(noticeFill);
    g.setColour(noticeEdge);
    g.fillRect(getLocalBounds().removeFromBottom(1));
    g.setColour(noticeText);
    g.setFont(boldFont(kFontHeight));
    auto text = getLocalBounds().withTrimmedLeft(kTextIndent);
    // The text ends short of the settings button, so it relies on resized() having placed that.
    text.setRight(settingsButton.getX() - kMargin);
    g.drawFittedText(message(), text, juce::Justification::centredLeft, 1, 0.8f);
}

} // namespace karun::ui
