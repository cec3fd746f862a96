#pragma once

// The toggles and the latching push buttons.

#include "tools/artwork/Drawing.h"

namespace karun::artwork
{

void drawToggle(juce::Graphics& g, juce::Rectangle<float> area, bool up);
void drawPushButton(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour litColour,
                    bool on);

} // namespace karun::artwork
