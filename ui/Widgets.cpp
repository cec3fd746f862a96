#include "ui/Widgets.h"

#include "ui/KarunLookAndFeel.h"

#include <cmath>

namespace karun::ui
{

namespace
{
constexpr float kHalfSweepRadians = 2.36f; // pointer travel either side of straight up
constexpr float kHitRadiusFactor = 1.15f;
constexpr double kImageKnobDragPixels = 260.0; // drag distance for the full range
constexpr double kPlainKnobDragPixels = 190.0;
constexpr int kSelectorFrames = 4; // the mode selector's value is its frame

constexpr float kPointerReachFactor = 0.72f; // of the radius
constexpr float kPointerInner = 0.15f;       // of the reach
constexpr float kPointerOuter = 0.97f;
constexpr float kPointerWidthFactor = 0.08f; // of the radius
constexpr float kPointerMinWidth = 1.1f;
constexpr float kPointerMaxWidth = 2.5f;
constexpr float kShadowDx = 0.5f;
constexpr float kShadowDy = 0.7f;
constexpr float kShadowExtraWidth = 0.6f;
const juce::Colour pointerShadow { 0x73000000 };
const juce::Colour pointerColour { 0xffece7dc };

constexpr float kLedThreshold = 0.015f;

constexpr float kHotSpotCorner = 3.0f;
const juce::Colour hotSpotPressed { 0x40000000 };
const juce::Colour hotSpotHover { 0x0affffff };

constexpr float kGlowDimBrightness = 0.55f;
constexpr float kGlowFontRatio = 0.95f; // of the component height
constexpr float kGlowHotAlpha = 0.18f;
constexpr float kGlowDimAlpha = 0.06f;
constexpr float kGlowFaceWhiteMix = 0.2f;

constexpr float kPopupCorner = 4.0f;
constexpr float kPopupShadowDrop = 2.0f;
constexpr float kPopupNameShare = 0.45f; // of the inner height
constexpr float kPopupNameFont = 12.5f;
constexpr float kPopupValueFont = 16.0f;
const juce::Colour popupShadow { 0x99000000 };
const juce::Colour popupBody { 0xf00a1018 };
const juce::Colour popupNameColour { 0xffb2aea3 };
constexpr juce::uint8 kPopupBorderAlpha = 0xb2;

bool isZero(float x)
{
    return juce::exactlyEqual(x, 0.0f);
}

juce::uint8 alphaByte(float a)
{
    if (a <= 0.0f)
        return 0;
    if (a >= 1.0f)
        return 255;
    return static_cast<juce::uint8>(juce::roundToInt(a * 255.0f));
}
} // namespace

Knob::Knob(float radiusUnits, const juce::String& artworkName)
    : juce::Slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox), radius(radiusUnits)
{
    strip.load(artworkName);
    setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    setRotaryParameters(juce::MathConstants<float>::pi - kHalfSweepRadians,
                        juce::MathConstants<float>::pi + kHalfSweepRadians, true);
    setMouseDragSensitivity(juce::roundToInt(artworkName.isNotEmpty() ? kImageKnobDragPixels : kPlainKnobDragPixels));
    setScrollWheelEnabled(true);
    setVelocityBasedMode(false);
    setPopupDisplayEnabled(false, false, nullptr);
}

bool Knob::hitTest(int x, int y)
{
    const float dx = static_cast<float>(x) - static_cast<float>(getWidth()) * 0.5f;
    const float dy = static_cast<float>(y) - static_cast<float>(getHeight()) * 0.5f;
    return std::hypot(dx, dy) <= kHitRadiusFactor * radius;
}

int Knob::currentFrame()
{
    if (strip.frameCount == kSelectorFrames)
        return static_cast<int>(std::lround(getValue()));
    const auto p = static_cast<float>(valueToProportionOfLength(getValue()));
    return static_cast<int>(std::lroundf(static_cast<float>(strip.frameCount - 1) * p));
}

void Knob::paint(juce::Graphics& g)
{
    if (strip.image.isValid())
    {
        strip.drawFrame(g, currentFrame(), getLocalBounds().toFloat(), 1.0f);
        return;
    }

    const auto p = static_cast<float>(valueToProportionOfLength(getValue()));
    const float a = p * 2.0f * kHalfSweepRadians - kHalfSweepRadians;
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getHeight()) * 0.5f;
    const float reach = radius * kPointerReachFactor;
    const float s = std::sin(a);
    const float c = std::cos(a);
    const juce::Line<float> pointer(cx + s * reach * kPointerInner, cy - c * reach * kPointerInner,
                                    cx + s * reach * kPointerOuter, cy - c * reach * kPointerOuter);
    const float width = juce::jlimit(kPointerMinWidth, kPointerMaxWidth, radius * kPointerWidthFactor);

    g.setColour(pointerShadow);
    const juce::Point<float> shadowOffset(kShadowDx, kShadowDy);
    g.drawLine({ pointer.getStart() + shadowOffset, pointer.getEnd() + shadowOffset }, width + kShadowExtraWidth);
    g.setColour(pointerColour);
    g.drawLine(pointer, width);
}

StateButton::StateButton(const juce::String& artworkName, bool isInverted)
    : juce::Button(artworkName), inverted(isInverted)
{
    strip.load(artworkName);
    setClickingTogglesState(true);
}

int StateButton::currentFrame() const
{
    return getToggleState() != inverted ? 1 : 0;
}

void StateButton::paintButton(juce::Graphics& g, bool, bool)
{
    strip.drawFrame(g, currentFrame(), getLocalBounds().toFloat(), 1.0f);
}

ImageLed::ImageLed(const juce::String& name)
{
    strip.load("led_" + name);
    setInterceptsMouseClicks(false, false);
}

void ImageLed::setLevel(float newLevel)
{
    const float x = juce::jlimit(0.0f, 1.0f, newLevel);
    if (std::abs(x - level) <= kLedThreshold && isZero(x) == isZero(level))
        return;
    level = x;
    repaint();
}

void ImageLed::paint(juce::Graphics& g)
{
    if (level > 0.0f)
        strip.drawFrame(g, 0, getLocalBounds().toFloat(), level);
}

Overlay::Overlay(const juce::String& artworkName)
{
    strip.load(artworkName);
    setInterceptsMouseClicks(false, false);
}

void Overlay::paint(juce::Graphics& g)
{
    strip.drawFrame(g, 0, getLocalBounds().toFloat(), 1.0f);
}

HotSpot::HotSpot()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void HotSpot::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void HotSpot::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void HotSpot::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void HotSpot::mouseUp(const juce::MouseEvent& e)
{
    pressed = false;
    repaint();
    if (onClick && getLocalBounds().contains(e.getEventRelativeTo(this).getPosition()))
        onClick();
}

void HotSpot::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (!onWheel || isZero(wheel.deltaY))
        return;
    onWheel(wheel.deltaY < 0.0f ? 1 : -1);
}

void HotSpot::paint(juce::Graphics& g)
{
    if (!pressed && !hover)
        return;
    g.setColour(pressed ? hotSpotPressed : hotSpotHover);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), kHotSpotCorner);
}

GlowText::GlowText()
{
    setInterceptsMouseClicks(false, false);
}

void GlowText::paint(juce::Graphics& g)
{
    const auto base = hot ? accentColour : accentColour.withMultipliedBrightness(kGlowDimBrightness);
    const auto bounds = getLocalBounds().toFloat();
    g.setFont(mediumFont(bounds.getHeight() * kGlowFontRatio));

    g.setColour(base.withAlpha(alphaByte(hot ? kGlowHotAlpha : kGlowDimAlpha)));
    g.drawText(text, bounds.translated(-1.0f, 0.0f), juce::Justification::centredLeft, false);
    g.drawText(text, bounds.translated(1.0f, 0.0f), juce::Justification::centredLeft, false);

    g.setColour(hot ? accentColour.interpolatedWith(juce::Colours::white, kGlowFaceWhiteMix) : base);
    g.drawText(text, bounds, juce::Justification::centredLeft, false);
}

ValuePopup::ValuePopup()
{
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
    setVisible(false);
}

void ValuePopup::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(juce::jmax(getWidth() - 2, 0));
    const float h = static_cast<float>(juce::jmax(getHeight() - 2, 0));

    g.setColour(popupShadow);
    g.fillRoundedRectangle(1.0f, 1.0f + kPopupShadowDrop, w, h, kPopupCorner);
    g.setColour(popupBody);
    g.fillRoundedRectangle(1.0f, 1.0f, w, h, kPopupCorner);
    g.setColour(accentColour.withAlpha(kPopupBorderAlpha));
    g.drawRoundedRectangle(1.0f, 1.0f, w, h, kPopupCorner, 1.0f);

    const float nameHeight = juce::jmin(h, h * kPopupNameShare);
    g.setFont(mediumFont(kPopupNameFont));
    g.setColour(popupNameColour);
    g.drawText(nameText, juce::Rectangle<float>(1.0f, 3.0f, w, nameHeight), juce::Justification::centred, false);

    g.setFont(boldFont(kPopupValueFont));
    g.setColour(accentColour);
    g.drawText(valueText, juce::Rectangle<float>(1.0f, 1.0f + nameHeight, w, h - nameHeight),
               juce::Justification::centred, false);
}

} // namespace karun::ui
