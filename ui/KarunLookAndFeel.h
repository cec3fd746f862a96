#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace karun::ui
{

inline const juce::Colour accentColour { 0xff59a8ff };     // read-outs, value texts, popup border
inline const juce::Colour traceColour { 0xff80beff };      // display glows and fills, always with reduced alpha
inline const juce::Colour coreColour { 0xffe6f6ff };       // bright core of display traces
inline const juce::Colour editorBackground { 0xff0e0e0d }; // around the panel while the host resizes

// The embedded RobotoCondensed faces; each typeface is created once per process on first use.
juce::Font mediumFont(float height);
juce::Font boldFont(float height);

// Styles the stock widgets the preset browser opens (menus, alert windows, text fields, buttons).
class KarunLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KarunLookAndFeel();

    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getPopupMenuFont() override;

    // Dark glass with an accent rim for alert boxes, menus, lists and buttons; the alert icon drawn
    // whole inside the box.
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& textLayout) override;
    juce::Font getAlertWindowFont() override;
    // Message boxes opened for a panel component draw with this look too, not only their creation.
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons,
                                         juce::Component* associatedComponent) override;
    void drawPopupMenuBackgroundWithOptions(juce::Graphics& g, int width, int height,
                                            const juce::PopupMenu::Options& options) override;
    void drawPopupMenuSectionHeaderWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area,
                                               const juce::String& sectionName,
                                               const juce::PopupMenu::Options& options) override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    // A list's pop-up stays inside the component that shows it (the panel, or the dialog window) and
    // scrolls there, instead of running off the editor.
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;

    // Where the warning or information icon of an alert box of this size is drawn: wholly inside it.
    static juce::Rectangle<float> alertIconArea(juce::Rectangle<int> alertBounds);
};

// The outermost ancestor of `component` that draws with `lookAndFeel`: the panel for its own children,
// a dialog window for the fields in it; nullptr when none does.
juce::Component* lookAndFeelHost(juce::Component& component, const juce::LookAndFeel& lookAndFeel);

} // namespace karun::ui
