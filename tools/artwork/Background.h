#pragma once

// The whole panel under the controls: plates, displays, knobs, unlit lamps and lettering.

#include "tools/artwork/Drawing.h"

namespace karun::artwork
{

juce::Image renderBackground();

} // namespace karun::artwork
