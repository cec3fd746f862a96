#pragma once

// The panel as the editor shows it, for checking the look without building the plug-in.

#include "tools/artwork/Pictures.h"

namespace karun::artwork
{

juce::Image renderPreview(const std::vector<Picture>& pictures);

} // namespace karun::artwork
