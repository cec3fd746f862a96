#include "tools/artwork/Background.h"

#include "tools/artwork/Knobs.h"
#include "tools/artwork/Lamps.h"
#include "tools/artwork/Lettering.h"
#include "tools/artwork/Plates.h"
#include "tools/artwork/PresetSection.h"
#include "tools/artwork/Screens.h"
#include "tools/artwork/VuMeters.h"

namespace karun::artwork
{
using namespace karun::ui;

juce::Image renderBackground()
{
    juce::Image img(juce::Image::RGB, kBackgroundWidthPx, kBackgroundHeightPx, true);
    {
        juce::Graphics g(img);
        g.addTransform(juce::AffineTransform::scale(kScale));
        g.setColour(kChassis);
        g.fillRect(0.0f, 0.0f, kDesignWidth, kDesignHeight);
        for (const auto& p : plates())
            drawPlateBase(g, p);
    }
    brushTexture(img, 0.06f, 0.025f, 1234);

    juce::Graphics g(img);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.addTransform(juce::AffineTransform::scale(kScale));
    uint32_t seed = 100;
    for (const auto& p : plates())
    {
        drawPlateEdges(g, p);
        if (p.screws)
        {
            constexpr float kInset = 7.0f;
            const float xs[] = { p.r.getX() + kInset, p.r.getRight() - kInset };
            const float ys[] = { p.r.getY() + kInset, p.r.getBottom() - kInset };
            for (const float x : xs)
                for (const float y : ys)
                    if (p.bottomRightScrew || x < p.r.getCentreX() || y < p.r.getCentreY())
                        drawScrew(g, x, y, noiseSigned(static_cast<int>(x), static_cast<int>(y), seed++) * kPi);
        }
    }

    drawScreen(g, findScreen("main"), 10, 6);
    drawScreen(g, findScreen("eq"), 6, 4);
    for (const char* s : { "scope1", "scope2", "scope3" })
        drawScreen(g, findScreen(s), 4, 4);
    drawPresetSection(g);
    drawVuFace(g, vuNeedleTable[0], "L");
    drawVuFace(g, vuNeedleTable[1], "R");

    // read-out window
    {
        const juce::Rectangle<float> win { readoutArea.x - 6.0f, readoutArea.y - 1.0f, 118.0f, readoutArea.h + 2.0f };
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0c0d0f), 0.0f, win.getY(), juce::Colour(0xff3a3b3f),
                                               0.0f, win.getBottom(), false));
        g.fillRoundedRectangle(win.expanded(2.0f), 4.0f);
        g.setColour(kScreenColour);
        g.fillRoundedRectangle(win, 3.0f);
    }

    if (const auto* lever = findArtwork("lever"))
        drawGrille(g, { lever->x + lever->w + 150.0f, lever->y + 8.0f, 440.0f - (lever->x + lever->w + 150.0f),
                        lever->h - 14.0f });

    for (const auto& k : knobTable)
        if (k.kind == KnobKind::Plain)
        {
            drawKnobScale(g, k.cx, k.cy, k.radius);
            drawKnobBody(g, k.cx, k.cy, k.radius, seed++);
        }

    // master knob well: a dark ring the LED ring sits in
    if (const auto* master = findArtwork("master"))
    {
        const auto c = rectOf(*master).getCentre();
        const float ringR = c.getDistanceFrom(centreOf("led_ring10"));
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        juce::Path track;
        track.addCentredArc(c.x, c.y, ringR, ringR, 0.0f, -2.5f, 2.5f, true);
        g.strokePath(track, juce::PathStrokeType(11.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    for (const auto& e : artworkTable)
    {
        const juce::String name(e.name);
        if (name.startsWith("led_"))
        {
            const auto c = rectOf(e).getCentre();
            drawLampUnlit(g, c.x, c.y, lampStyleFor(name));
        }
    }

    drawBackgroundLabels(g);
    return img;
}

} // namespace karun::artwork
