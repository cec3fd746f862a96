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
    dismissButton.onClick = [this] { setVisible(false); };
    for (auto* button : { &settingsButton, &dismissButton })
    {
        button->setWantsKeyboardFocus(false);
        addAndMakeVisible(*button);
    }
    devices.addChangeListener(this);
}

AudioDeviceNotice::~AudioDeviceNotice()
{
    devices.removeChangeListener(this);
    if (followed != nullptr)
        followed->removeComponentListener(this);
    setLookAndFeel(nullptr);
}

juce::String AudioDeviceNotice::message()
{
    return "NO AUDIO DEVICE COULD BE OPENED - KARUN PLAYS NO SOUND UNTIL ONE IS CHOSEN";
}

std::unique_ptr<AudioDeviceNotice> AudioDeviceNotice::showIfNoDevice(juce::AudioDeviceManager& deviceManager,
                                                                     juce::Component& parent,
                                                                     std::function<void()> openSettings)
{
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        return nullptr;
    auto notice = std::make_unique<AudioDeviceNotice>(deviceManager, std::move(openSettings));
    parent.addAndMakeVisible(*notice);
    notice->follow(parent);
    return notice;
}

void AudioDeviceNotice::follow(juce::Component& parent)
{
    followed = &parent;
    parent.addComponentListener(this);
    setBounds(0, 0, parent.getWidth(), kHeight);
}

void AudioDeviceNotice::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    if (wasResized)
        setBounds(0, 0, component.getWidth(), kHeight);
}

void AudioDeviceNotice::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (devices.getCurrentAudioDevice() != nullptr)
        setVisible(false);
}

void AudioDeviceNotice::resized()
{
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
    text.setRight(settingsButton.getX() - kMargin);
    g.drawFittedText(message(), text, juce::Justification::centredLeft, 1, 0.8f);
}

} // namespace karun::ui
