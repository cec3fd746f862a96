#pragma once

// The application icon.

#include "tools/artwork/Drawing.h"

namespace karun::artwork
{

juce::Image renderIcon(int sizePx);

} // namespace karun::artwork
