#pragma once

// The tube displays in their bezels and the glass laid over every display.

#include "tools/artwork/Drawing.h"

namespace karun::artwork
{

// Squircle of the displays, the same shape the display widgets clip to.
juce::Path squircle(juce::Rectangle<float> r);
void drawScreen(juce::Graphics& g, const ui::ScreenEntry& s, int columns, int rows);
// The small window of the limiter-drive read-out.
void drawReadoutWindow(juce::Graphics& g);
// The dark windows of the gain-reduction bars, with their unlit segments.
void drawReductionMeterWindows(juce::Graphics& g);
void drawGlass(juce::Graphics& g, juce::Rectangle<float> r, const juce::Path& shape, float strength);

} // namespace karun::artwork
