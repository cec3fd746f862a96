#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace karun::ui
{

// An embedded picture by base name: "<name>_jpg", else "<name>_png"; null when neither exists. Each
// picture is decoded once per process through the image cache and shared by every editor.
juce::Image loadArtworkImage(const juce::String& name);

// Decodes every embedded picture not yet in the image cache, on all cores at once, into the cache
// under the key loadArtworkImage finds it by: the first editor of a process opens sooner.
void decodeArtworkInParallel();

// A picture cut into equal frames on a grid, `columns` cells per row, frame 0 at the top left.
struct FilmStrip
{
    juce::Image image;
    int frameCount = 1;
    int columns = 1;

    // Picture and frame layout of the artwork row `name`; an empty name keeps the empty default.
    void load(const juce::String& name);

    // The image cell of frame `index` (clamped to the strip), before clipping to the image.
    juce::Rectangle<int> cellBounds(int index) const;

    // Draws frame `index` stretched onto `area`, as a sub-image of the shared picture (never copied).
    void drawFrame(juce::Graphics& g, int index, juce::Rectangle<float> area, float opacity) const;
};

// One frame of a strip resampled once for the device scale, so that the widgets repainted on every tick
// (LEDs, and the glass over the displays) copy it instead of resampling the picture each time. Only at
// whole-number scales, where the copy lands on whole pixels and so gives drawFrame's pixels to within a
// step or two of rounding; at any other scale it draws the frame as drawFrame does.
class ScaledFrame
{
public:
    void draw(juce::Graphics& g, const FilmStrip& strip, int index, juce::Rectangle<int> area, float opacity);

private:
    juce::Image image;
    juce::Image source; // the picture `image` was resampled from
    float scale = 0.0f;
    int frame = -1;
    juce::Point<int> size;
};

} // namespace karun::ui
