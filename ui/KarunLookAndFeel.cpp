#include "ui/KarunLookAndFeel.h"

#include "BinaryData.h"

namespace karun::ui
{

namespace
{
constexpr float kButtonFontRatio = 0.6f; // of the button height
constexpr float kMaxButtonFontHeight = 17.0f;
constexpr float kAlertTitleHeight = 20.0f;
constexpr float kAlertMessageHeight = 17.0f;
constexpr float kMenuFontHeight = 17.0f;

const juce::Colour menuBackground { 0xff15171a };
const juce::Colour lightText { 0xffe0ddd3 };
const juce::Colour menuHighlight { 0xff1d3d66 };
const juce::Colour alertBackground { 0xff1b1c1e };
const juce::Colour outline { 0xff3a3c40 };
const juce::Colour fieldBackground { 0xff070b12 };
const juce::Colour buttonBackground { 0xff2c2d30 };

// Resource names are derived from file names by the resource generator; look the font up by its
// original file name so the lookup does not depend on how the generator spells identifiers.
juce::Typeface::Ptr loadTypeface(const char* fileName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const char* resource = BinaryData::namedResourceList[i];
        const char* original = BinaryData::getNamedResourceOriginalFilename(resource);
        if (original == nullptr || juce::String(original) != fileName)
            continue;
        int size = 0;
        const char* data = BinaryData::getNamedResource(resource, size);
        if (data != nullptr && size > 0)
            return juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
    }
    return nullptr;
}

juce::Font makeFont(const juce::Typeface::Ptr& face, float height)
{
    if (face == nullptr)
        return juce::Font(juce::FontOptions(height));
    return juce::Font(juce::FontOptions(face).withHeight(height));
}
} // namespace

juce::Font mediumFont(float height)
{
    static const juce::Typeface::Ptr face = loadTypeface("RobotoCondensed-Medium.ttf");
    return makeFont(face, height);
}

juce::Font boldFont(float height)
{
    static const juce::Typeface::Ptr face = loadTypeface("RobotoCondensed-Bold.ttf");
    return makeFont(face, height);
}

KarunLookAndFeel::KarunLookAndFeel()
{
    setColour(juce::PopupMenu::backgroundColourId, menuBackground);
    setColour(juce::PopupMenu::textColourId, lightText);
    setColour(juce::PopupMenu::headerTextColourId, accentColour);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, menuHighlight);
    setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour(juce::AlertWindow::backgroundColourId, alertBackground);
    setColour(juce::AlertWindow::textColourId, lightText);
    setColour(juce::AlertWindow::outlineColourId, outline);
    setColour(juce::TextEditor::backgroundColourId, fieldBackground);
    setColour(juce::TextEditor::textColourId, accentColour);
    setColour(juce::TextEditor::outlineColourId, outline);
    setColour(juce::TextEditor::focusedOutlineColourId, accentColour);
    setColour(juce::TextButton::buttonColourId, buttonBackground);
    setColour(juce::TextButton::textColourOffId, lightText);
    setColour(juce::ComboBox::backgroundColourId, fieldBackground);
    setColour(juce::ComboBox::textColourId, accentColour);
}

juce::Font KarunLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    return mediumFont(juce::jmin(static_cast<float>(buttonHeight) * kButtonFontRatio, kMaxButtonFontHeight));
}

juce::Font KarunLookAndFeel::getAlertWindowTitleFont()
{
    return boldFont(kAlertTitleHeight);
}

juce::Font KarunLookAndFeel::getAlertWindowMessageFont()
{
    return mediumFont(kAlertMessageHeight);
}

juce::Font KarunLookAndFeel::getPopupMenuFont()
{
    return mediumFont(kMenuFontHeight);
}

} // namespace karun::ui
