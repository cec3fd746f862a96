#pragma once

// Everything engraved on the panel: logo, titles, captions and scale marks.

#include "tools/artwork/Drawing.h"

namespace karun::artwork
{

void drawBackgroundLabels(juce::Graphics& g);

} // namespace karun::artwork
