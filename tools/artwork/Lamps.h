#pragma once

// Lamps and LEDs, unlit on the background and lit as overlays.

#include "tools/artwork/Drawing.h"

namespace karun::artwork
{

struct LampStyle
{
    juce::Colour colour;
    float radius; // lamp dome, design units
    float haloStrength;
};

void drawLampUnlit(juce::Graphics& g, float cx, float cy, const LampStyle& s);
void drawLampLit(juce::Graphics& g, float cx, float cy, const LampStyle& s, float haloRadius);
LampStyle lampStyleFor(const juce::String& name);

} // namespace karun::artwork
