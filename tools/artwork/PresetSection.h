#pragma once

// The preset window: the dot-matrix face, its buttons and arrows.

#include "tools/artwork/Drawing.h"

namespace karun::artwork
{

void drawPresetSection(juce::Graphics& g);

} // namespace karun::artwork
