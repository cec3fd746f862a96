#include "PresetBrowserTestSupport.h"

using namespace karun::ui;

namespace
{
[[maybe_unused]] const bool windowManagerAtoms = createWindowManagerAtoms();

// The pop-up menu windows now shown inside `parent`.
std::vector<juce::Component*> menusIn(juce::Component& parent, juce::Component* except = nullptr)
{
    std::vector<juce::Component*> menus;
    for (auto* c : parent.getChildren())
        if (c != except && c->isVisible() && juce::String(typeid(*c).name()).contains("MenuWindow"))
            menus.push_back(c);
    return menus;
}
} // namespace

// A message box made for the panel: drawn by the panel's look, its warning sign whole inside the box.
TEST(DialogLook, MessageBoxesDrawWithThePanelsLookAndTheirIconUnclipped)
{
    KarunLookAndFeel lookAndFeel;
    juce::Component panel;
    panel.setLookAndFeel(&lookAndFeel);
    std::unique_ptr<juce::AlertWindow> alert(
        lookAndFeel.createAlertWindow("KARUN", "\"Kick.karunpreset\" could not be imported: damaged file.", "OK", {},
                                      {}, juce::MessageBoxIconType::WarningIcon, 1, &panel));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(&alert->getLookAndFeel(), &lookAndFeel);
    alert->setSize(420, 150);

    juce::Image image(juce::Image::ARGB, alert->getWidth(), alert->getHeight(), true);
    {
        juce::Graphics g(image);
        lookAndFeel.drawAlertBox(g, *alert, alert->getLocalBounds(), *std::make_unique<juce::TextLayout>());
    }
    const auto icon = KarunLookAndFeel::alertIconArea(alert->getLocalBounds());
    EXPECT_TRUE(alert->getLocalBounds().toFloat().reduced(4.0f).contains(icon)) << icon.toString();

    // Every amber pixel of the sign lies inside its area, and the sign's tip and base corners are there.
    const auto isSign = [](juce::Colour c) { return c.getRed() > 180 && c.getGreen() > 100 && c.getBlue() < 90; };
    int signPixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isSign(image.getPixelAt(x, y)))
            {
                ++signPixels;
                EXPECT_TRUE(icon.expanded(1.0f).contains(static_cast<float>(x), static_cast<float>(y)))
                    << x << "," << y;
            }
    EXPECT_GT(signPixels, 300);
    EXPECT_TRUE(isSign(image.getPixelAt(juce::roundToInt(icon.getCentreX()), juce::roundToInt(icon.getY()) + 6)));
    EXPECT_TRUE(isSign(image.getPixelAt(juce::roundToInt(icon.getX()) + 6, juce::roundToInt(icon.getBottom()) - 3)));

    // The box itself: the accent rim on its edge, dark glass inside.
    const auto rim = image.getPixelAt(alert->getWidth() / 2, 0);
    EXPECT_GT(rim.getBlue(), rim.getRed() + 60) << "accent rim";
    EXPECT_LT(image.getPixelAt(alert->getWidth() / 2, alert->getHeight() - 10).getBrightness(), 0.2f);
    panel.setLookAndFeel(nullptr);
}

// The 100-slot lists open inside the window that shows them and scroll there.
TEST_F(PresetBrowserFixture, SlotListsOpenInsideTheirWindowWithThePanelsLook)
{
    fillSlots({ 0, 1, 2 });
    juce::Component window;
    window.setSize(1344, 714);
    window.addAndMakeVisible(owner);
    window.addToDesktop(0);
    window.setVisible(true);

    // The full bank's question over the panel.
    for (int slot = 3; slot < kNumUserSlots; ++slot)
        presets().storeToSlot(slot, "KICK");
    presets().apply(0);
    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("look.karunpreset");
    presets().exportPresetFile(file);
    browser->fileChosen(presetMenuIds::kImportPreset, file);
    ASSERT_NE(browser->getPrompt(), nullptr);
    auto* list = browser->getPrompt()->getChoiceList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(lookAndFeelHost(*list, lookAndFeel), &owner);

    list->showPopup();
    pumpMessages();
    const auto menus = menusIn(owner, browser->getPrompt());
    ASSERT_EQ(menus.size(), 1u) << "the pop-up is a child of the panel";
    EXPECT_EQ(&menus.front()->getLookAndFeel(), &lookAndFeel);
    EXPECT_TRUE(owner.getLocalBounds().contains(menus.front()->getBounds())) << menus.front()->getBounds().toString();
    EXPECT_LT(menus.front()->getHeight(), 100 * 20) << "it scrolls rather than showing all 100";
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    browser->getPrompt()->cancel();
    file.deleteFile();

    // The user bank's menu with all 100 presets, from its button on the panel.
    juce::Component anchor;
    owner.addAndMakeVisible(anchor);
    anchor.setBounds(213, 168, 76, 22);
    browser->showPresetMenu(kPresetMenuUser, anchor);
    pumpMessages();
    const auto userMenus = menusIn(owner);
    ASSERT_EQ(userMenus.size(), 1u);
    EXPECT_EQ(&userMenus.front()->getLookAndFeel(), &lookAndFeel);
    EXPECT_TRUE(owner.getLocalBounds().contains(userMenus.front()->getBounds()));
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    owner.removeChildComponent(&anchor);

    // The save dialog's slot list, inside the dialog's own window.
    browser->showSavePresetDialog();
    auto* dialog = browser->getSaveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(&dialog->getLookAndFeel(), &lookAndFeel);
    auto* slots = dialog->getComboBoxComponent("slot");
    EXPECT_EQ(lookAndFeelHost(*slots, lookAndFeel), dialog);
    slots->showPopup();
    pumpMessages();
    const auto dialogMenus = menusIn(*dialog);
    ASSERT_EQ(dialogMenus.size(), 1u);
    EXPECT_TRUE(dialog->getLocalBounds().contains(dialogMenus.front()->getBounds()));
    EXPECT_TRUE(window.getScreenBounds().contains(dialogMenus.front()->getScreenBounds()))
        << "within the editor's window";
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    dialog->exitModalState(0);
    pumpMessages();
    window.removeChildComponent(&owner);
}

// A question's box is as tall as what it says: the buttons follow the last line of the message at one gap,
// whether the message takes one line or several, and with a list between them.
TEST(DialogLook, QuestionsLeaveNoEmptyBandAboveTheirButtons)
{
    KarunLookAndFeel lookAndFeel;
    juce::Component panel;
    panel.setLookAndFeel(&lookAndFeel);
    panel.setSize(1344, 714);
    const juce::String messages[] = {
        "Replace 003 MY KICK with the current sound?",
        "Importing \"Friends.karunbank\" replaces 3 user presets in occupied slots: 002 WAREHOUSE 2, 003 MY KICK "
        "and 010 KICK 10. The sound that plays keeps its name, marked NOT STORED.",
    };
    for (const bool withList : { false, true })
        for (const auto& message : messages)
        {
            ConfirmPrompt::Request request { "REPLACE USER PRESET", message, "REPLACE", {}, 0, {} };
            if (withList)
                request.choices = { "001  ONE", "002  TWO" };
            ConfirmPrompt prompt(request);
            panel.addAndMakeVisible(prompt);
            const auto box = prompt.getBoxBounds();
            const auto lines = prompt.messageLines();
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_EQ(lines.joinIntoString(" "), message) << "every word shown";
            const int messageBottom =
                box.getY() + 18 + 24 + 6 +
                juce::roundToInt(mediumFont(17.0f).getHeight() * static_cast<float>(lines.size()));
            const int below = withList ? prompt.getChoiceList()->getY() : prompt.getConfirmButton().getY();
            EXPECT_LE(below - messageBottom, 12) << message;
            EXPECT_GE(below - messageBottom, 0) << message;
            EXPECT_EQ(prompt.getConfirmButton().getBottom(), box.getBottom() - 18);
            panel.removeChildComponent(&prompt);
        }
}
