#pragma once

// The faces of the two VU meters.

#include "tools/artwork/Drawing.h"

namespace karun::artwork
{

void drawVuFace(juce::Graphics& g, const ui::VuNeedleEntry& n, const juce::String& channel);

} // namespace karun::artwork
