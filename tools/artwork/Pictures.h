#pragma once

// Every picture the editor loads: the background, the film strips of the controls, lit lamps and glass.

#include "tools/artwork/Drawing.h"

#include <vector>

namespace karun::artwork
{

struct Picture
{
    juce::String fileName;
    juce::Image image;
};

std::vector<Picture> renderAll();
const juce::Image* findPicture(const std::vector<Picture>& pictures, const juce::String& fileName);

} // namespace karun::artwork
