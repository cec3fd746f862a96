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
};

} // namespace karun::ui
