#include "ui/FilmStrip.h"

#include "ui/ArtworkTables.h"

#include "BinaryData.h"

namespace karun::ui
{

namespace
{
juce::Image decodeResource(const juce::String& resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource(resourceName.toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory(data, size);
}
} // namespace

juce::Image loadArtworkImage(const juce::String& name)
{
    int size = 0;
    if (BinaryData::getNamedResource((name + "_jpg").toRawUTF8(), size) != nullptr)
        return decodeResource(name + "_jpg");
    return decodeResource(name + "_png");
}

void FilmStrip::load(const juce::String& name)
{
    if (name.isEmpty())
        return;
    image = loadArtworkImage(name);
    if (const auto* row = findArtwork(name.toRawUTF8()))
    {
        frameCount = juce::jmax(1, row->frameCount);
        columns = juce::jmax(1, row->columns);
    }
    else
    {
        frameCount = 1;
        columns = 1;
    }
}

juce::Rectangle<int> FilmStrip::cellBounds(int index) const
{
    const int frames = juce::jmax(1, frameCount);
    const int cols = juce::jmax(1, columns);
    const int k = juce::jlimit(0, frames - 1, index);
    const int rows = (frames + cols - 1) / cols;
    const int cw = image.getWidth() / cols;
    const int ch = image.getHeight() / rows;
    return { cw * (k % cols), ch * (k / cols), cw, ch };
}

void FilmStrip::drawFrame(juce::Graphics& g, int index, juce::Rectangle<float> area, float opacity) const
{
    if (!image.isValid())
        return;

    const auto cell = cellBounds(index);
    const auto dest = juce::Rectangle<int>(juce::roundToInt(area.getX()), juce::roundToInt(area.getY()),
                                           juce::roundToInt(area.getWidth()), juce::roundToInt(area.getHeight()));
    if (!g.clipRegionIntersects(dest))
        return;

    const auto clipped = cell.getIntersection(image.getBounds());
    if (clipped.isEmpty() || cell.getWidth() <= 0 || cell.getHeight() <= 0)
        return;

    // The transform maps the whole cell onto the destination, so a cell cut by the image edge keeps its scale.
    const auto sub = image.getClippedImage(clipped);
    const float sx = static_cast<float>(dest.getWidth()) / static_cast<float>(cell.getWidth());
    const float sy = static_cast<float>(dest.getHeight()) / static_cast<float>(cell.getHeight());
    const auto transform = juce::AffineTransform::translation(static_cast<float>(clipped.getX() - cell.getX()),
                                                              static_cast<float>(clipped.getY() - cell.getY()))
                               .scaled(sx, sy)
                               .translated(static_cast<float>(dest.getX()), static_cast<float>(dest.getY()));

    g.setOpacity(opacity);
    g.drawImageTransformed(sub, transform);
    g.setOpacity(1.0f);
}

} // namespace karun::ui
