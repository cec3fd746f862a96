#include "ControlTestSupport.h"

#include "ui/AudioDeviceNotice.h"

using namespace karun::ui;

namespace
{
// A window as the standalone app shows the editor in: a title bar, and content that sizes the window.
class NoticeWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        content.setSize(1344, 714);
        content.addAndMakeVisible(topButton);
        topButton.setBounds(0, 0, 80, 12); // what the top edge of the panel holds
        window = std::make_unique<WindowWithNoticeBand<juce::DocumentWindow>>("KARUN", juce::Colours::black,
                                                                              juce::DocumentWindow::allButtons);
        window->setContentNonOwned(&content, true);
        window->setVisible(true);
        window->toFront(true);
        deliverQueuedMessages();
    }

    void TearDown() override
    {
        window = nullptr;
        deliverQueuedMessages();
    }

    AudioDeviceNotice& showNotice()
    {
        window->showNotice(AudioDeviceNotice::createIfNoDevice(devices, [this] { ++settingsOpened; }));
        EXPECT_NE(window->getNotice(), nullptr);
        return *window->getNotice();
    }

    void press(int key)
    {
        window->getPeer()->handleKeyPress(juce::KeyPress(key));
        deliverQueuedMessages(); // a button's click arrives as a message
    }

    juce::AudioDeviceManager devices; // never initialised: no device open
    juce::Component content;
    juce::TextButton topButton { "TOP" };
    std::unique_ptr<WindowWithNoticeBand<juce::DocumentWindow>> window;
    int settingsOpened = 0;
};
} // namespace

// The standalone app with no audio device says so in a band above the editor, which keeps its size and
// every pixel of it uncovered; the window gives the band back when the notice goes.
TEST_F(NoticeWindow, TheNoticeSitsAboveTheEditorAndCoversNoneOfIt)
{
    ASSERT_EQ(devices.getCurrentAudioDevice(), nullptr);
    const int heightBefore = window->getHeight();
    const int contentTopBefore = content.getY();
    auto& notice = showNotice();

    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(window->getHeight(), heightBefore + AudioDeviceNotice::kHeight);
    EXPECT_EQ(content.getBounds().getHeight(), 714) << "the editor keeps its size";
    EXPECT_EQ(content.getWidth(), 1344);
    EXPECT_EQ(content.getY(), contentTopBefore + AudioDeviceNotice::kHeight);
    EXPECT_EQ(notice.getBottom(), content.getY());
    EXPECT_EQ(notice.getWidth(), content.getWidth());
    EXPECT_EQ(window->getComponentAt(window->getLocalPoint(&topButton, juce::Point<int>(40, 1))), &topButton)
        << "the top edge of the editor is covered";

    notice.getSettingsButton().onClick();
    EXPECT_EQ(settingsOpened, 1);

    notice.getDismissButton().onClick();
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(window->getHeight(), heightBefore);
    EXPECT_EQ(content.getY(), contentTopBefore);
    EXPECT_EQ(content.getHeight(), 714);
}

// OK wears the focus ring when the notice appears, and the keys do what it promises: Return and Escape
// dismiss it, wherever the focus is in the window (Return on AUDIO SETTINGS opens them).
TEST_F(NoticeWindow, ReturnAndEscapeDismissTheNotice)
{
    struct Case
    {
        const char* name;
        int key;
        bool focusInEditor;
    };
    const Case cases[] = {
        { "Return on OK", juce::KeyPress::returnKey, false },
        { "Escape on OK", juce::KeyPress::escapeKey, false },
        { "Return in the editor", juce::KeyPress::returnKey, true },
        { "Escape in the editor", juce::KeyPress::escapeKey, true },
    };
    for (const auto& c : cases)
    {
        auto& notice = showNotice();
        EXPECT_TRUE(notice.getDismissButton().hasKeyboardFocus(false)) << c.name;
        if (c.focusInEditor)
        {
            content.setWantsKeyboardFocus(true);
            content.grabKeyboardFocus();
            ASSERT_TRUE(content.hasKeyboardFocus(false)) << c.name;
        }
        press(c.key);
        EXPECT_FALSE(notice.isVisible()) << c.name;
        EXPECT_EQ(settingsOpened, 0) << c.name;
    }

    auto& notice = showNotice();
    notice.getSettingsButton().grabKeyboardFocus();
    press(juce::KeyPress::returnKey);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_TRUE(notice.isVisible()) << "Return on AUDIO SETTINGS opens them and leaves the notice";
}

TEST(AudioDeviceNotice, DrawsItsMessageLegibly)
{
    juce::AudioDeviceManager devices;
    auto notice = AudioDeviceNotice::createIfNoDevice(devices, {});
    ASSERT_NE(notice, nullptr);
    notice->setBounds(0, 0, 1344, AudioDeviceNotice::kHeight);
    const auto image = notice->createComponentSnapshot(notice->getLocalBounds());
    int bright = 0;
    for (int x = 0; x < image.getWidth() / 2; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            bright += image.getPixelAt(x, y).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT(bright, 100) << "no legible text";
    EXPECT_TRUE(AudioDeviceNotice::message().startsWith("NO AUDIO DEVICE"));
}
