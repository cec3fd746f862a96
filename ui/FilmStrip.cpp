/*
 * Loads pictures embedded in the binary and paints single frames of them. Decoding goes through
 * JUCE's image cache, which several threads can fill ahead so that a later load by name finds its
 * picture there. A strip takes its frame count and columns from the artwork table; drawing turns a
 * frame number into a grid cell, cuts it out as a sub-image and stretches it onto the target.
 * ScaledFrame builds on that and keeps one resampled frame, renewed when frame, area size, device
 * scale or picture changes.
 */
#include "ui/FilmStrip.h"

#include "ui/ArtworkTables.h"

#include "BinaryData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace karun::ui
{

namespace
{
juce::Image decodeResource(const juce::String& resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource(resourceName.toRawUTF8(), size);
    // An unknown name ends as a null image, which the drawing code checks for with isValid().
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory(data, size);
}
} // namespace

void decodeArtworkInParallel()
{
    // The cache's own key for a picture in memory, so later loads find what is decoded here.
    struct Picture
    {
        const char* data;
        int size;
        juce::Image image;
    };
    std::vector<Picture> pending;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name(BinaryData::namedResourceList[i]);
        if (!name.endsWith("_png") && !name.endsWith("_jpg"))
            continue;
        int size = 0;
        const char* data = BinaryData::getNamedResource(name.toRawUTF8(), size);
        // Pictures the cache still holds are skipped, so a repeated call decodes just the missing
        // ones.
        if (data != nullptr && size > 0 &&
            juce::ImageCache::getFromHashCode(static_cast<juce::int64>(reinterpret_cast<juce::pointer_sized_int>(data)))
                .isNull())
            pending.push_back({ data, size, {} });
    }
    if (pending.empty())
        return;
    // Largest first, so the long decodes start at once and the small ones fill in around them.
    std::sort(pending.begin(), pending.end(), [](const Picture& a, const Picture& b) { return a.size > b.size; });
    // Each thread claims an index by incrementing this counter, so no two decode the same picture
    // and each writes to its own element of a vector that no longer grows.
    std::atomic<size_t> next { 0 };
    const auto decode = [&pending, &next]
    {
        for (size_t k = next++; k < pending.size(); k = next++)
            pending[k].image = juce::ImageFileFormat::loadFrom(pending[k].data, static_cast<size_t>(pending[k].size));
    };
    // The calling thread decodes too, so one helper less than pictures or cores is enough: 10
    // pictures on 8 cores give min(9, 7) = 7. hardware_concurrency() may return 0, and max keeps
    // the subtraction from wrapping.
    const auto helpers = std::min<size_t>(pending.size() - 1, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back(decode);
    decode();
    // The helpers refer to locals of this function and write the images read below, so they must
    // end first.
    for (auto& t : threads)
        t.join();
    for (const auto& p : pending)
        if (p.image.isValid())
            juce::ImageCache::addImageToCache(
                p.image, static_cast<juce::int64>(reinterpret_cast<juce::pointer_sized_int>(p.data)));
}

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
    // The fields are public, so the minimum of 1 is enforced again before they serve as divisors.
    const int frames = juce::jmax(1, frameCount);
    const int cols = juce::jmax(1, columns);
    const int k = juce::jlimit(0, frames - 1, index);
    // Rounded up to count a partly filled last row: 10 frames in 4 columns make (10 + 3) / 4 = 3
    // rows, and frame 6 lies in row 1, column 2.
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

    // A picture with fewer pixels than columns or rows gives cells of size 0, which the scale
    // below could not divide by.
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

void ScaledFrame::draw(juce::Graphics& g, const FilmStrip& strip, int index, juce::Rectangle<int> area, float opacity)
{
    const float deviceScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    constexpr float kWholeScaleError = 1e-4f;
    if (!strip.image.isValid() || std::abs(deviceScale - std::round(deviceScale)) > kWholeScaleError ||
        deviceScale < 1.0f)
    {
        strip.drawFrame(g, index, area.toFloat(), opacity);
        return;
    }
    if (!g.clipRegionIntersects(area))
        return;

    // Clamped as in cellBounds, so two out-of-range indexes that show the same frame share one
    // copy.
    const int k = juce::jlimit(0, juce::jmax(1, strip.frameCount) - 1, index);
    const juce::Point<int> areaSize { area.getWidth(), area.getHeight() };
    // Images compare by their shared pixel data, and holding `source` keeps that data alive.
    // Opacity is left out of the test because the copy is made opaque and faded when drawn.
    if (!image.isValid() || !juce::exactlyEqual(scale, deviceScale) || frame != k || size != areaSize ||
        source != strip.image)
    {
        const int w = juce::roundToInt(static_cast<float>(area.getWidth()) * deviceScale);
        const int h = juce::roundToInt(static_cast<float>(area.getHeight()) * deviceScale);
        image = juce::Image(juce::Image::ARGB, juce::jmax(1, w), juce::jmax(1, h), true, juce::SoftwareImageType());
        juce::Graphics resampled(image);
        resampled.addTransform(juce::AffineTransform::scale(deviceScale));
        strip.drawFrame(resampled, k, area.withZeroOrigin().toFloat(), 1.0f);
        scale = deviceScale;
        frame = k;
        size = areaSize;
        source = strip.image;
    }
    g.setOpacity(opacity);
    // The inverse scale cancels the device scale: a 30 x 20 area at scale 2 is kept as 60 x 40
    // pixels and drawn pixel for pixel.
    g.drawImageTransformed(image, juce::AffineTransform::scale(1.0f / deviceScale)
                                      .translated(static_cast<float>(area.getX()), static_cast<float>(area.getY())));
    g.setOpacity(1.0f);
}

} // namespace karun::ui
