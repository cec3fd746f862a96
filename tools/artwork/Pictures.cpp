#include "tools/artwork/Pictures.h"

#include "tools/artwork/Background.h"
#include "tools/artwork/Knobs.h"
#include "tools/artwork/Lamps.h"
#include "tools/artwork/Screens.h"
#include "tools/artwork/Switches.h"

#include <cmath>
#include <functional>

namespace karun::artwork
{
using namespace karun::ui;

namespace
{

// Everything a frame of a switch or knob picture needs: the finished background under its rectangle.
void drawBackgroundUnder(juce::Graphics& g, const juce::Image& background)
{
    g.drawImageTransformed(background, juce::AffineTransform::scale(1.0f / kScale));
}

using FrameDrawer = std::function<void(juce::Graphics&, int frame, juce::Rectangle<float> area)>;

// A film strip: each cell shows the background under the control with the control drawn on top.
juce::Image renderStrip(const ArtworkEntry& e, const juce::Image& background, const FrameDrawer& draw)
{
    const int cellW = static_cast<int>(std::lround(e.w * kScale));
    const int cellH = static_cast<int>(std::lround(e.h * kScale));
    const int rows = (e.frameCount + e.columns - 1) / e.columns;
    juce::Image strip(juce::Image::RGB, cellW * e.columns, cellH * rows, true);
    juce::Graphics g(strip);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    for (int k = 0; k < e.frameCount; ++k)
    {
        const int ox = cellW * (k % e.columns);
        const int oy = cellH * (k / e.columns);
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(ox, oy, cellW, cellH);
        g.addTransform(juce::AffineTransform::translation(-e.x, -e.y)
                           .scaled(kScale)
                           .translated(static_cast<float>(ox), static_cast<float>(oy)));
        drawBackgroundUnder(g, background);
        draw(g, k, rectOf(e));
    }
    return strip;
}

// Transparent picture of one artwork row, drawn in design units.
juce::Image renderTransparent(const ArtworkEntry& e, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image img(juce::Image::ARGB, static_cast<int>(std::lround(e.w * kScale)),
                    static_cast<int>(std::lround(e.h * kScale)), true);
    juce::Graphics g(img);
    g.addTransform(juce::AffineTransform::translation(-e.x, -e.y).scaled(kScale));
    draw(g);
    return img;
}

} // namespace

std::vector<Picture> renderAll()
{
    std::vector<Picture> out;
    const auto background = renderBackground();
    out.push_back({ "background.jpg", background });

    for (const auto& e : artworkTable)
    {
        const juce::String name(e.name);
        if (e.isOverlay)
        {
            const auto r = rectOf(e);
            const bool vu = name.startsWith("glass_vu");
            const bool preset = name == "glass_preset";
            const juce::String screen = name.fromFirstOccurrenceOf("glass_", false, false);
            out.push_back({ name + ".png", renderTransparent(e,
                                                             [&](juce::Graphics& g)
                                                             {
                                                                 juce::Path shape;
                                                                 if (vu || preset)
                                                                     shape.addRoundedRectangle(r, vu ? 3.0f : 4.0f);
                                                                 else
                                                                     shape = squircle(r);
                                                                 drawGlass(g, r, shape, vu ? 1.6f : 1.0f);
                                                             }) });
        }
        else if (name.startsWith("led_"))
        {
            const auto style = lampStyleFor(name);
            out.push_back({ name + ".png", renderTransparent(e,
                                                             [&](juce::Graphics& g)
                                                             {
                                                                 const auto c = rectOf(e).getCentre();
                                                                 drawLampLit(g, c.x, c.y, style, e.w * 0.5f - 0.5f);
                                                             }) });
        }
        else if (name.startsWith("mute") || name.startsWith("solo"))
        {
            const bool mute = name.startsWith("mute");
            out.push_back({ name + ".jpg", renderStrip(e, background,
                                                       [mute](juce::Graphics& g, int frame, juce::Rectangle<float> a) {
                                                           drawPushButton(g, a, mute ? "MUTE" : "SOLO",
                                                                          mute ? kRed : kAmber, frame == 1);
                                                       }) });
        }
        else if (name.endsWith("clip") || name == "lever")
        {
            out.push_back({ name + ".jpg", renderStrip(e, background,
                                                       [name](juce::Graphics& g, int frame, juce::Rectangle<float> a)
                                                       {
                                                           // the lever's picture is inverted: frame 0 shows the "on"
                                                           // position
                                                           const bool up = name == "lever" ? frame == 0 : frame == 1;
                                                           drawToggle(g,
                                                                      name == "lever"
                                                                          ? a.withSizeKeepingCentre(a.getWidth(),
                                                                                                    a.getWidth() * 1.5f)
                                                                          : a,
                                                                      up);
                                                       }) });
        }
        else if (name == "mode")
        {
            out.push_back({ name + ".jpg", renderStrip(e, background,
                                                       [](juce::Graphics& g, int frame, juce::Rectangle<float> a)
                                                       { drawSelector(g, a.getCentre(), selectorAngle(frame)); }) });
        }
        else if (name == "master")
        {
            const int frames = e.frameCount;
            out.push_back({ name + ".jpg",
                            renderStrip(e, background,
                                        [frames](juce::Graphics& g, int frame, juce::Rectangle<float> a)
                                        {
                                            const float p = static_cast<float>(frame) / static_cast<float>(frames - 1);
                                            drawMasterKnob(g, a.getCentre(),
                                                           -kKnobHalfSweepRadians + p * 2.0f * kKnobHalfSweepRadians);
                                        }) });
        }
    }
    return out;
}

const juce::Image* findPicture(const std::vector<Picture>& pictures, const juce::String& fileName)
{
    for (const auto& p : pictures)
        if (p.fileName == fileName)
            return &p.image;
    return nullptr;
}

} // namespace karun::artwork
