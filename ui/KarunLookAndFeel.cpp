/*
 * Gives JUCE's stock widgets the panel's dark glass look. The constructor registers colours by id,
 * and the drawing methods read most of them back through findColour, so a widget's own override
 * still counts. Alert boxes, menus and buttons share one glass painter, and fonts come from two
 * embedded typefaces, or JUCE's default face when a lookup fails. An alert window created here is
 * bound to this object, which must therefore outlive it, and combo box lists are placed inside the
 * outermost component that uses this look.
 */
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
const juce::Colour warningColour { 0xffffae22 }; // the panel's amber lamp

constexpr float kGlassCorner = 6.0f;
constexpr float kAlertFontHeight = 14.0f; // labels over the fields of a dialog
constexpr float kIconColumn = 80.0f;      // what JUCE leaves free on the left of an alert with an icon
constexpr float kIconInset = 14.0f;
constexpr float kIconTop = 24.0f;
constexpr float kComboFontHeight = 16.0f;

// A dark glass pane: a deep vertical gradient, a faint sheen over its upper part, and a rim.
void fillGlass(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, juce::Colour rim, float corner)
{
    // Both gradient points have x = 0, so the colour runs straight down from the area's top to its
    // bottom.
    g.setGradientFill(juce::ColourGradient(base.brighter(0.18f), 0.0f, area.getY(), base.darker(0.35f), 0.0f,
                                           area.getBottom(), false));
    g.fillRoundedRectangle(area, corner);
    // The sheen is inset by 1.5 and ends at 42 percent of the height, so it stays clear of the
    // rim; its corner radius shrinks with it.
    const auto sheen = area.reduced(1.5f).withHeight(area.getHeight() * 0.42f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.07f), 0.0f, sheen.getY(),
                                           juce::Colours::white.withAlpha(0.0f), 0.0f, sheen.getBottom(), false));
    g.fillRoundedRectangle(sheen, corner - 1.0f);
    // The rim is drawn last, over both fills, and half a unit inwards so that its one-unit line
    // lies wholly within the area instead of being cut in half at the component's edge.
    g.setColour(rim);
    g.drawRoundedRectangle(area.reduced(0.5f), corner, 1.0f);
}

// Resource names are derived from file names by the resource generator; look the font up by its
// original file name so the lookup does not depend on how the generator spells identifiers.
juce::Typeface::Ptr loadTypeface(const char* fileName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const char* resource = BinaryData::namedResourceList[i];
        const char* original = BinaryData::getNamedResourceOriginalFilename(resource);
        // A resource with another name, or without a known file name, is passed over; when none
        // matches the function returns null.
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
    // Without a typeface the font still has the requested height, so text stays readable if a
    // resource is absent.
    if (face == nullptr)
        return juce::Font(juce::FontOptions(height));
    return juce::Font(juce::FontOptions(face).withHeight(height));
}
} // namespace

juce::Font mediumFont(float height)
{
    // The static is set on the first call and kept, so the resource list is searched once. A
    // failed lookup is kept as well and is not tried again.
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
    // Ids set here act as defaults: a component that sets the same id on itself wins when the
    // colour is looked up through the component.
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
    setColour(juce::ComboBox::outlineColourId, outline);
    setColour(juce::ComboBox::arrowColourId, accentColour);
    setColour(juce::ComboBox::focusedOutlineColourId, accentColour);
    setColour(juce::TextButton::buttonOnColourId, menuHighlight);
    setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    setColour(juce::ScrollBar::thumbColourId, accentColour.withAlpha(0.5f));
    setColour(juce::Label::textColourId, lightText);
}

juce::Component* lookAndFeelHost(juce::Component& component, const juce::LookAndFeel& lookAndFeel)
{
    // The walk starts at the parent, so the component itself is not a candidate, and goes on to
    // the top, so the last match is the outermost one. getLookAndFeel() also reports an inherited
    // look, which is why children that set none of their own count too.
    juce::Component* host = nullptr;
    for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (&c->getLookAndFeel() == &lookAndFeel)
            host = c;
    return host;
}

juce::Rectangle<float> KarunLookAndFeel::alertIconArea(juce::Rectangle<int> alertBounds)
{
    // The side is 80 - 2 * 14 = 52, so the icon spans 14 to 66 within the 80 units left of the
    // text.
    const float side = kIconColumn - 2.0f * kIconInset;
    return { static_cast<float>(alertBounds.getX()) + kIconInset, static_cast<float>(alertBounds.getY()) + kIconTop,
             side, side };
}

void KarunLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                    juce::TextLayout& textLayout)
{
    // The text rectangle is worked out below from the window's bounds instead.
    juce::ignoreUnused(textArea);
    const auto bounds = alert.getLocalBounds().toFloat();
    fillGlass(g, bounds, alert.findColour(juce::AlertWindow::backgroundColourId), accentColour, kGlassCorner);

    float iconSpace = 0.0f;
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        const auto icon = alertIconArea(alert.getLocalBounds());
        juce::Path shape;
        juce::String mark;
        juce::Colour colour = accentColour;
        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            // The corners are top centre, bottom right and bottom left of the icon square.
            shape.addTriangle(icon.getCentreX(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(),
                              icon.getBottom());
            shape = shape.createPathWithRoundedCorners(4.0f);
            mark = "!";
            colour = warningColour;
        }
        else
        {
            shape.addEllipse(icon);
            // Alert types other than warning and information show a question mark.
            mark = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        }
        g.setColour(colour.withAlpha(0.85f));
        g.fillPath(shape);
        // The sign takes a darkened background colour, so it looks cut out of the shape.
        g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId).darker(0.6f));
        g.setFont(boldFont(icon.getHeight() * 0.62f));
        // Trimming 22 percent off the top moves the centre of the sign down by 11 percent, about
        // 5.7 units for a side of 52, towards the wide part of the triangle.
        g.drawText(mark, icon.withTrimmedTop(icon.getHeight() * 0.22f), juce::Justification::centred, false);
        // Stays 0 for an alert without an icon, so its text then uses the full width.
        iconSpace = kIconColumn;
    }

    // Where JUCE's own alert box writes its text, so its layout of fields and buttons still fits.
    const juce::Rectangle<float> text { bounds.getX() + iconSpace, 30.0f, bounds.getWidth() - iconSpace,
                                        bounds.getHeight() - static_cast<float>(getAlertWindowButtonHeight()) - 20.0f };
    textLayout.draw(g, text);
}

juce::AlertWindow* KarunLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                       const juce::String& button1, const juce::String& button2,
                                                       const juce::String& button3, juce::MessageBoxIconType iconType,
                                                       int numButtons, juce::Component* associatedComponent)
{
    // The base class builds the window with its buttons and icon type; only the look is changed
    // afterwards.
    auto* alert = LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3, iconType, numButtons,
                                                    associatedComponent);
    if (alert != nullptr)
        alert->setLookAndFeel(this);
    return alert;
}

juce::Font KarunLookAndFeel::getAlertWindowFont()
{
    return mediumFont(kAlertFontHeight);
}

void KarunLookAndFeel::drawPopupMenuBackgroundWithOptions(juce::Graphics& g, int width, int height,
                                                          const juce::PopupMenu::Options&)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height) };
    // The plain fill covers the corners that the rounded glass leaves open.
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId).darker(0.3f));
    fillGlass(g, area, findColour(juce::PopupMenu::backgroundColourId), accentColour.withAlpha(0.8f), 2.0f);
}

void KarunLookAndFeel::drawPopupMenuSectionHeaderWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                             const juce::String& sectionName,
                                                             const juce::PopupMenu::Options&)
{
    g.setFont(boldFont(kMenuFontHeight));
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    // The text starts 12 units in and leaves 4 free on the right. It rests on a line at 80 percent
    // of the height: in a header 30 high it ends at 24.
    g.drawFittedText(sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                     juce::roundToInt(static_cast<float>(area.getHeight()) * 0.8f), juce::Justification::bottomLeft, 1);
}

void KarunLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                    juce::ComboBox& box)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height) };
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(area, 3.0f);
    // The argument true counts focus in a child component as well, such as the text field of an
    // editable box.
    g.setColour(box.hasKeyboardFocus(true) ? box.findColour(juce::ComboBox::focusedOutlineColourId)
                                           : box.findColour(juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle(area.reduced(0.5f), 3.0f, 1.0f);

    // The arrow is sized and placed by the box height, not by the button rectangle passed in. At
    // height 20 it is 8 wide and 4 high, and its tip lies 11 from the right edge.
    const float arrowW = static_cast<float>(height) * 0.4f;
    const float cx = area.getRight() - static_cast<float>(height) * 0.55f;
    const float cy = area.getCentreY();
    juce::Path arrow;
    arrow.startNewSubPath(cx - arrowW * 0.5f, cy - arrowW * 0.25f);
    arrow.lineTo(cx, cy + arrowW * 0.25f);
    arrow.lineTo(cx + arrowW * 0.5f, cy - arrowW * 0.25f);
    // A disabled box keeps its arrow, but faintly.
    g.setColour(box.findColour(juce::ComboBox::arrowColourId).withAlpha(box.isEnabled() ? 0.9f : 0.3f));
    g.strokePath(arrow, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font KarunLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // A box 24 high gets 16, since 0.8 * 24 = 19.2 is over the limit; one 15 high gets 12.
    return mediumFont(juce::jmin(kComboFontHeight, static_cast<float>(box.getHeight()) * 0.8f));
}

void KarunLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                            const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    // Half a unit is taken off each side before fillGlass insets the rim by another half.
    const auto area = button.getLocalBounds().toFloat().reduced(0.5f);
    auto base = backgroundColour;
    // Pressed is tested first because a pressed button usually has the mouse over it as well.
    if (down)
        base = base.darker(0.3f);
    else if (highlighted)
        base = base.brighter(0.15f);
    // Focus gives the same bright rim as the mouse, so keyboard users see which button is active.
    const bool accent = highlighted || button.hasKeyboardFocus(false);
    fillGlass(g, area, base, accent ? accentColour : outline, 4.0f);
}

juce::PopupMenu::Options KarunLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    // When no ancestor uses this look the parent is null, and JUCE then opens the list as a window
    // of its own.
    return LookAndFeel_V4::getOptionsForComboBoxPopupMenu(box, label).withParentComponent(lookAndFeelHost(box, *this));
}

juce::Font KarunLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // A button 24 high gets 14.4; from a height of about 28.3 the limit of 17 applies.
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
