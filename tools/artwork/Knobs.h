#pragma once

// Plain knobs with their scales, the master knob and the overdrive curve selector.

#include "tools/artwork/Drawing.h"

namespace karun::artwork
{

juce::Image spunCap(float radiusUnits, juce::Colour base, float sheen, uint32_t seed);
void drawKnobScale(juce::Graphics& g, float cx, float cy, float radius);
void drawKnobBody(juce::Graphics& g, float cx, float cy, float radius, uint32_t seed);
void drawMasterKnob(juce::Graphics& g, juce::Point<float> c, float angle);
void drawSelector(juce::Graphics& g, juce::Point<float> c, float angle);
float selectorAngle(int choice);

} // namespace karun::artwork
