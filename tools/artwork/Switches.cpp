/*
 * Paints the two kinds of switch, each in an on and an off position chosen by a flag. A toggle is
 * scaled from its width and drawn as a nut with the lever over it, while a push button uses fixed
 * margins and changes its cap and lettering. Shadows come first and fall downwards in both, so the
 * parts look raised under the same light. The functions keep no state and draw straight into the
 * graphics context they are given.
 */
#include "tools/artwork/Switches.h"

namespace karun::artwork
{

namespace
{

// The hex nut and its ring around the pivot; `unit` is a 34th of the toggle's width.
void drawToggleNut(juce::Graphics& g, float cx, float cy, float unit)
{
    // All sizes are multiples of unit, so the nut grows with the toggle: a width of 34 gives a
    // radius of 9, a width of 68 gives 18.
    const float nutR = 9.0f * unit;
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillEllipse(cx - nutR - 1.0f * unit, cy - nutR + 1.2f * unit, (nutR + 1.0f * unit) * 2.0f, nutR * 2.1f);
    juce::Path hex;
    for (int i = 0; i < 6; ++i)
    {
        // Corners are 60 degrees apart, with the first one turned by 30 degrees.
        const auto p = polar(cx, cy, nutR, static_cast<float>(i) * kPi / 3.0f + kPi / 6.0f);
        i == 0 ? hex.startNewSubPath(p) : hex.lineTo(p);
    }
    hex.closeSubPath();
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffc9ccd2), cx - nutR, cy - nutR, juce::Colour(0xff3b3d42),
                                           cx + nutR, cy + nutR, false));
    g.fillPath(hex);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.strokePath(hex, juce::PathStrokeType(0.5f * unit));
    // The ring's gradient runs from dark to light, against the light-to-dark one of the nut, which
    // makes it look hollow.
    const float ringR = nutR * 0.62f;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2a2b2e), cx, cy - ringR, juce::Colour(0xffa3a6ac), cx,
                                           cy + ringR, false));
    g.fillEllipse(cx - ringR, cy - ringR, ringR * 2.0f, ringR * 2.0f);
}

// The chrome lever, tapered from the pivot to a rounded tip, with its shadow.
void drawToggleLever(juce::Graphics& g, float cx, float cy, float unit, bool up)
{
    // Y grows downwards, so up needs a negative direction. With unit 1 and cy = 50 the tip lies at
    // 31 when up and at 69 when down.
    const float dir = up ? -1.0f : 1.0f;
    const float length = 19.0f * unit;
    const float tipY = cy + dir * length;
    const float baseW = 3.2f * unit;
    const float tipW = 5.2f * unit;
    juce::Path lever;
    // The half width goes from 3.2 units at the pivot to 3.9 at the tip, so the lever widens
    // slightly towards its end.
    lever.startNewSubPath(cx - baseW, cy);
    lever.lineTo(cx - tipW * 0.75f, tipY);
    lever.lineTo(cx + tipW * 0.75f, tipY);
    lever.lineTo(cx + baseW, cy);
    lever.closeSubPath();
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    // The shadow offset doesn't depend on the direction, because the light stays where it is when
    // the lever flips.
    g.fillPath(lever, juce::AffineTransform::translation(1.4f * unit, 2.2f * unit));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff5f6166), cx - tipW, 0.0f, juce::Colour(0xff2c2d31),
                                           cx + tipW, 0.0f, false));
    g.fillPath(lever);
    // A highlight laid over the grey fill: solid on the left, where the gradient holds its first
    // colour, and fading to nothing on the right so that the grey shows through.
    juce::ColourGradient shine(juce::Colour(0xffdfe2e7), cx - tipW * 0.25f, 0.0f, juce::Colour(0x00dfe2e7),
                               cx + tipW * 0.6f, 0.0f, false);
    g.setGradientFill(shine);
    g.fillPath(lever);
    // The ball is centred on the tip and, at 8.8 units, wider than the lever's 7.8, so it covers
    // the flat end. It reaches about 22.5 units from the pivot, so an area has to be about 1.33
    // times as high as it is wide to hold the lever in both positions, shadow aside.
    const float ballR = tipW * 0.85f;
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.fillEllipse(cx - ballR + 1.4f * unit, tipY - ballR * 0.8f + 2.2f * unit, ballR * 2.0f, ballR * 1.6f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xfff2f4f7), cx - ballR * 0.4f, tipY - ballR * 0.5f,
                                           juce::Colour(0xff3a3c40), cx + ballR, tipY + ballR, true));
    g.fillEllipse(cx - ballR, tipY - ballR * 0.8f, ballR * 2.0f, ballR * 1.6f);
}

} // namespace

// Bat-handle toggle seen from the front and slightly above: hex nut, chrome lever pointing up (on) or down.
void drawToggle(juce::Graphics& g, juce::Rectangle<float> area, bool up)
{
    const float cx = area.getCentreX();
    const float cy = area.getCentreY();
    const float unit = area.getWidth() / 34.0f;
    // The nut goes first because the lever starts at the pivot and has to cover it.
    drawToggleNut(g, cx, cy, unit);
    drawToggleLever(g, cx, cy, unit, up);
}

// Square latching push button with its name printed on the cap; lit from inside while on.
void drawPushButton(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour litColour,
                    bool on)
{
    // The margin leaves room for the socket and the shadow, which spread beyond the body but stay
    // inside the area.
    const auto body = area.reduced(3.0f, 3.5f).translated(0.0f, -0.5f);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.fillRoundedRectangle(body.expanded(1.5f).translated(0.0f, 1.2f), 4.5f);
    g.setColour(juce::Colour(0xff060607));
    g.fillRoundedRectangle(body.expanded(1.0f), 4.0f);
    // Shrinking by 0.6 and moving down by 0.6 lowers the top edge by 1.2 and leaves the bottom
    // edge in place, so the cap looks pressed in. The text is centred on the cap and moves with
    // it.
    const auto cap = on ? body.reduced(0.6f).translated(0.0f, 0.6f) : body;
    if (on)
    {
        // Brightest at the centre and darkest at the corners, like a lamp behind the cap;
        // litColour has no effect while the button is off.
        juce::ColourGradient lit(litColour.interpolatedWith(juce::Colours::white, 0.35f), cap.getCentreX(),
                                 cap.getCentreY(), litColour.darker(0.5f), cap.getX(), cap.getY(), true);
        g.setGradientFill(lit);
    }
    else
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3c3d41), 0.0f, cap.getY(), juce::Colour(0xff1b1c1e),
                                               0.0f, cap.getBottom(), false));
    g.fillRoundedRectangle(cap, 3.5f);
    g.setColour(juce::Colours::white.withAlpha(on ? 0.35f : 0.14f));
    g.drawRoundedRectangle(cap.reduced(0.4f), 3.2f, 0.6f);
    // The height is fixed and isn't reduced for long names, so the text has to fit the cap.
    const auto font = boldFont(kLabelHeight, 0.06f);
    g.setFont(font);
    if (on)
    {
        g.setColour(juce::Colour(0xff1a0c02).withAlpha(0.85f));
        g.drawText(text, cap, juce::Justification::centred, false);
    }
    else
    {
        // A dark copy half a unit higher makes the light letters look engraved; a lit cap is
        // bright, so it takes plain dark letters instead.
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        g.drawText(text, cap.translated(0.0f, -0.5f), juce::Justification::centred, false);
        g.setColour(kLabelColour.withAlpha(0.8f));
        g.drawText(text, cap, juce::Justification::centred, false);
    }
}

} // namespace karun::artwork
