#include "tools/artwork/Preview.h"

#include <cmath>

namespace karun::artwork
{
using namespace karun::ui;

namespace
{

// One frame of a row's picture where the editor puts it.
void placeFrame(juce::Graphics& g, const std::vector<Picture>& pictures, const ArtworkEntry& e, int frame,
                float opacity)
{
    const auto ext = juce::String(e.name).startsWith("led_") || e.isOverlay ? ".png" : ".jpg";
    const auto* pic = findPicture(pictures, juce::String(e.name) + ext);
    if (pic == nullptr)
        return;
    const int rows = (e.frameCount + e.columns - 1) / e.columns;
    const int cw = pic->getWidth() / e.columns;
    const int ch = pic->getHeight() / rows;
    const auto cell = pic->getClippedImage({ cw * (frame % e.columns), ch * (frame / e.columns), cw, ch });
    g.setOpacity(opacity);
    g.drawImageAt(cell, static_cast<int>(std::lround(e.x * kScale)), static_cast<int>(std::lround(e.y * kScale)));
    g.setOpacity(1.0f);
}

// The needles the editor paints under the glass, at sample levels.
void drawSampleNeedles(juce::Graphics& g)
{
    const float levels[] = { -3.0f, 0.0f };
    for (int i = 0; i < kNumVuNeedles; ++i)
    {
        juce::Graphics::ScopedSaveState s(g);
        g.addTransform(juce::AffineTransform::scale(kScale));
        const auto& n = vuNeedleTable[static_cast<size_t>(i)];
        const float px = n.x + n.pivotX;
        const float py = n.y + n.pivotY;
        g.reduceClipRegion(juce::Rectangle<float>(n.x, n.y, n.w, n.h).toNearestInt());
        const auto tip = polar(px, py, n.length, vuNeedleAngleRadians(levels[i]));
        g.setColour(juce::Colour(0x38000000));
        g.drawLine(px + 4.0f, py + 2.0f, tip.x + 4.0f, tip.y + 3.0f, 2.2f);
        g.setColour(juce::Colour(0xff9b1a10));
        g.drawLine(px, py, tip.x, tip.y, 1.4f);
    }
}

// The frame a control shows: a few switches on, the third overdrive curve, the master knob near the top.
int sampleFrame(const juce::String& name)
{
    if (name == "mute2" || name == "solo3" || name == "odclip" || name == "limclip")
        return 1;
    if (name == "mode")
        return 2;
    if (name == "master")
        return 50;
    return 0;
}

// How brightly a lamp is lit: most of the master ring, one clip LED, the switch LEDs and the limit lamp dimmed.
float sampleLampLevel(const juce::String& name)
{
    if (name.startsWith("led_ring"))
        return name.getTrailingIntValue() <= 16 ? 1.0f : 0.0f;
    if (name == "led_clip1" || name == "led_odled" || name == "led_limled")
        return 1.0f;
    if (name == "led_lamp")
        return 0.7f;
    return 0.0f;
}

} // namespace

// The panel as the editor shows it, with a sample of lit lamps, frames and needles.
juce::Image renderPreview(const std::vector<Picture>& pictures)
{
    juce::Image img(juce::Image::RGB, kBackgroundWidthPx, kBackgroundHeightPx, true);
    juce::Graphics g(img);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImageAt(*findPicture(pictures, "background.jpg"), 0, 0);
    drawSampleNeedles(g);
    for (const auto& e : artworkTable)
        if (e.isOverlay)
            placeFrame(g, pictures, e, 0, 1.0f);
    for (const auto& e : artworkTable)
        if (!juce::String(e.name).startsWith("led_") && !e.isOverlay)
            placeFrame(g, pictures, e, sampleFrame(e.name), 1.0f);
    for (const auto& e : artworkTable)
    {
        const juce::String name(e.name);
        if (!name.startsWith("led_"))
            continue;
        if (const float level = sampleLampLevel(name); level > 0.0f)
            placeFrame(g, pictures, e, 0, level);
    }
    return img;
}

} // namespace karun::artwork
