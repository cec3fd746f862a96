/*
 * Paints lamps in their dark and glowing states and picks each lamp's colour, size and halo
 * strength from its artwork name. Both painters take the same LampStyle, so a lit lamp matches the
 * glass of its unlit one.
 */
#include "tools/artwork/Lamps.h"

namespace karun::artwork
{

namespace
{

LampStyle ringStyle(int index)
{
    constexpr float kRingLamp = 3.7f;
    constexpr int kFirstAmber = 15;
    constexpr int kFirstRed = 18;
    // The highest threshold is tested first: 14 is blue, 15 to 17 amber, 18 and up red. Swapping
    // the tests would turn the red lamps amber.
    if (index >= kFirstRed)
        return { kRed, kRingLamp, 1.0f };
    if (index >= kFirstAmber)
        return { kAmber, kRingLamp, 1.0f };
    return { kBlue, kRingLamp, 1.0f };
}

} // namespace

void drawLampUnlit(juce::Graphics& g, float cx, float cy, const LampStyle& s)
{
    const float r = s.radius;
    // The rim is at least 1.2 units wide: radius 3.7 gives a bezel of 4.9, radius 12.5 gives 16.
    const float bezel = r + juce::jmax(1.2f, r * 0.28f);
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.fillEllipse(cx - bezel - 0.5f, cy - bezel, (bezel + 0.5f) * 2.0f, (bezel + 0.9f) * 2.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffb8bbc1), cx - bezel, cy - bezel, juce::Colour(0xff2b2c30),
                                           cx + bezel * 0.6f, cy + bezel, false));
    g.fillEllipse(cx - bezel, cy - bezel, bezel * 2.0f, bezel * 2.0f);
    g.setColour(juce::Colour(0xff0a0a0b));
    g.fillEllipse(cx - r - 0.4f, cy - r - 0.4f, (r + 0.4f) * 2.0f, (r + 0.4f) * 2.0f);
    const auto dark = s.colour.withMultipliedBrightness(0.22f).withMultipliedSaturation(0.8f);
    g.setGradientFill(
        juce::ColourGradient(dark.brighter(0.6f), cx - r * 0.3f, cy - r * 0.4f, dark.darker(0.8f), cx, cy + r, true));
    g.fillEllipse(cx - r, cy - r, r * 2.0f, r * 2.0f);
    g.setColour(juce::Colours::white.withAlpha(0.35f));
    g.fillEllipse(cx - r * 0.55f, cy - r * 0.68f, r * 0.6f, r * 0.38f);
}

void drawLampLit(juce::Graphics& g, float cx, float cy, const LampStyle& s, float haloRadius)
{
    const float r = s.radius;
    // The outer stop keeps the lamp's colour at zero alpha, so the glow ends smoothly at
    // haloRadius.
    juce::ColourGradient halo(s.colour.withAlpha(0.55f * s.haloStrength), cx, cy, s.colour.withAlpha(0.0f),
                              cx + haloRadius, cy, true);
    // These stops make the glow drop steeply near the lamp and trail off thinly: at full strength
    // alpha goes 0.55, 0.32, 0.11, 0.03, 0.
    halo.addColour(0.12, s.colour.withAlpha(0.32f * s.haloStrength));
    halo.addColour(0.3, s.colour.withAlpha(0.11f * s.haloStrength));
    halo.addColour(0.6, s.colour.withAlpha(0.03f * s.haloStrength));
    g.setGradientFill(halo);
    g.fillEllipse(cx - haloRadius, cy - haloRadius, haloRadius * 2.0f, haloRadius * 2.0f);

    juce::ColourGradient dome(juce::Colours::white, cx - r * 0.15f, cy - r * 0.2f, s.colour.darker(0.25f), cx + r,
                              cy + r * 0.2f, true);
    dome.addColour(0.3, s.colour.interpolatedWith(juce::Colours::white, 0.55f));
    dome.addColour(0.7, s.colour);
    g.setGradientFill(dome);
    // Covers the glass only and draws no bezel; that comes from drawLampUnlit. It must follow the
    // halo, which would otherwise tint the dome.
    g.fillEllipse(cx - r, cy - r, r * 2.0f, r * 2.0f);
    g.setColour(juce::Colours::white.withAlpha(0.6f));
    // Same ellipse as in drawLampUnlit, so the glint does not jump when the lamp lights.
    g.fillEllipse(cx - r * 0.55f, cy - r * 0.68f, r * 0.6f, r * 0.38f);
}

LampStyle lampStyleFor(const juce::String& name)
{
    if (name == "led_lamp")
        return { juce::Colour(0xffff4a1c), 12.5f, 1.0f };
    if (name.startsWith("led_clip"))
        return { kRed, 5.0f, 1.0f };
    if (name == "led_summed")
        return { kGreen, 5.0f, 0.9f };
    // The number at the end of the name selects the colour, so "led_ring16" is amber; a name
    // without digits counts as 0 and is blue.
    if (name.startsWith("led_ring"))
        return ringStyle(name.getTrailingIntValue());
    return { kAmber, 3.9f, 0.9f }; // status LEDs of the clip switches
}

} // namespace karun::artwork
