#include "UiTestSupport.h"

#include "ui/AudioDeviceNotice.h"

using namespace karun::ui;

// The standalone app with no audio device says so over the top of its window, and the rest still works.
TEST(AudioDeviceNotice, ShowsOverTheTopWhenNoDeviceIsOpenAndLeavesTheRestUsable)
{
    juce::AudioDeviceManager devices; // never initialised: no device open
    ASSERT_EQ(devices.getCurrentAudioDevice(), nullptr);

    juce::Component window;
    window.setSize(1344, 714);
    window.setVisible(true);
    juce::TextButton below("BELOW");
    window.addAndMakeVisible(below);
    below.setBounds(100, 300, 80, 30);

    int settingsOpened = 0;
    auto notice = AudioDeviceNotice::showIfNoDevice(devices, window, [&] { ++settingsOpened; });
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getParentComponent(), &window);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->getBounds(), juce::Rectangle<int>(0, 0, 1344, AudioDeviceNotice::kHeight));
    EXPECT_EQ(window.getComponentAt(140, 315), &below) << "the editor beneath still takes clicks";

    window.setSize(900, 480);
    EXPECT_EQ(notice->getWidth(), 900) << "it follows the window's size";

    notice->getSettingsButton().onClick();
    EXPECT_EQ(settingsOpened, 1);
    notice->getDismissButton().onClick();
    EXPECT_FALSE(notice->isVisible());

    // What it draws: the message in light text on its own strip.
    notice->setVisible(true);
    const auto image = notice->createComponentSnapshot(notice->getLocalBounds());
    int bright = 0;
    for (int x = 0; x < image.getWidth() / 2; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            bright += image.getPixelAt(x, y).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT(bright, 100) << "no legible text";
    EXPECT_TRUE(AudioDeviceNotice::message().startsWith("NO AUDIO DEVICE"));
}
