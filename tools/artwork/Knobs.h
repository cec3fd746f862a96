#pragma once

// Plain knobs with their scales, the master knob and the overdrive curve selector.

#include "tools/artwork/Drawing.h"

namespace karun::artwork
{

juce::Image spunCap(float radiusUnits, juce::Colour base, float sheen, uint32_t seed);
void drawKnobScale(juce::Graphics& g, float cx, float cy, float radius);
void drawKnobBody(juce::Graphics& g, float cx, float cy, float radius, uint32_t seed);
// The dark ring around the master knob that its LED ring sits in.
void drawMasterWell(juce::Graphics& g);
void drawMasterKnob(juce::Graphics& g, juce::Point<float> c, float angle);
void drawSelector(juce::Graphics& g, juce::Point<float> c, float angle);
float selectorAngle(int choice);

} // namespace karun::artwork
