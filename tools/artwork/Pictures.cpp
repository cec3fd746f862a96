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

// The glass over one display: rounded over the meters and the preset window, a squircle over the tubes.
juce::Image renderGlass(const ArtworkEntry& e)
{
    const juce::String name(e.name);
    const auto r = rectOf(e);
    const bool vu = name.startsWith("glass_vu");
    const bool preset = name == "glass_preset";
    return renderTransparent(e,
                             [&](juce::Graphics& g)
                             {
                                 juce::Path shape;
                                 if (vu || preset)
                                     shape.addRoundedRectangle(r, vu ? 3.0f : 4.0f);
                                 else
                                     shape = squircle(r);
                                 drawGlass(g, r, shape, vu ? 1.6f : 1.0f);
                             });
}

// A lit lamp with its halo filling the row.
juce::Image renderLitLamp(const ArtworkEntry& e)
{
    const auto style = lampStyleFor(e.name);
    return renderTransparent(e,
                             [&](juce::Graphics& g)
                             {
                                 const auto c = rectOf(e).getCentre();
                                 drawLampLit(g, c.x, c.y, style, e.w * 0.5f - 0.5f);
                             });
}

// Frames 0 and 1: a layer's mute or solo button released and pressed.
juce::Image renderPushButtonStrip(const ArtworkEntry& e, const juce::Image& background)
{
    const bool mute = juce::String(e.name).startsWith("mute");
    return renderStrip(e, background,
                       [mute](juce::Graphics& g, int frame, juce::Rectangle<float> a)
                       { drawPushButton(g, a, mute ? "MUTE" : "SOLO", mute ? kRed : kAmber, frame == 1); });
}

// Frames 0 and 1 of a clip toggle, down and up; the taller fixed-note lever is inverted: frame 0 shows it on.
juce::Image renderToggleStrip(const ArtworkEntry& e, const juce::Image& background)
{
    const bool lever = juce::String(e.name) == "lever";
    return renderStrip(e, background,
                       [lever](juce::Graphics& g, int frame, juce::Rectangle<float> a)
                       {
                           const bool up = lever ? frame == 0 : frame == 1;
                           drawToggle(g, lever ? a.withSizeKeepingCentre(a.getWidth(), a.getWidth() * 1.5f) : a, up);
                       });
}

// One frame per overdrive curve.
juce::Image renderSelectorStrip(const ArtworkEntry& e, const juce::Image& background)
{
    return renderStrip(e, background,
                       [](juce::Graphics& g, int frame, juce::Rectangle<float> a)
                       { drawSelector(g, a.getCentre(), selectorAngle(frame)); });
}

// The master knob over its sweep, the first frame fully left and the last fully right.
juce::Image renderMasterStrip(const ArtworkEntry& e, const juce::Image& background)
{
    const int frames = e.frameCount;
    return renderStrip(e, background,
                       [frames](juce::Graphics& g, int frame, juce::Rectangle<float> a)
                       {
                           const float p = static_cast<float>(frame) / static_cast<float>(frames - 1);
                           drawMasterKnob(g, a.getCentre(), -kKnobHalfSweepRadians + p * 2.0f * kKnobHalfSweepRadians);
                       });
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
            out.push_back({ name + ".png", renderGlass(e) });
        else if (name.startsWith("led_"))
            out.push_back({ name + ".png", renderLitLamp(e) });
        else if (name.startsWith("mute") || name.startsWith("solo"))
            out.push_back({ name + ".jpg", renderPushButtonStrip(e, background) });
        else if (name.endsWith("clip") || name == "lever")
            out.push_back({ name + ".jpg", renderToggleStrip(e, background) });
        else if (name == "mode")
            out.push_back({ name + ".jpg", renderSelectorStrip(e, background) });
        else if (name == "master")
            out.push_back({ name + ".jpg", renderMasterStrip(e, background) });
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
