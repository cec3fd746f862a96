#pragma once

// The brushed plates of the panel: their places, bases and edges, and screws.

#include "tools/artwork/Drawing.h"

#include <vector>

namespace karun::artwork
{

struct Plate
{
    juce::Rectangle<float> r;
    bool screws;
    bool bottomRightScrew = true; // left out where a caption needs the corner
};

// The plates of the panel, left to right and top to bottom.
const std::vector<Plate>& plates();

void drawPlateBase(juce::Graphics& g, const Plate& p);
void drawPlateEdges(juce::Graphics& g, const Plate& p);
void drawScrew(juce::Graphics& g, float cx, float cy, float angle);
// The corner screws of a plate, each slot turned by noise from `seed`, which advances once per screw.
void drawPlateScrews(juce::Graphics& g, const Plate& p, uint32_t& seed);
void brushTexture(juce::Image& image, float streakAmount, float grainAmount, uint32_t seed);

} // namespace karun::artwork
