/*
 * Paints the panel's static background in two passes over one RGB image. The first fills the
 * chassis and plate bases and lets brushTexture work the grain into the pixels. The second opens a
 * fresh scaled context and puts edges, screws, displays, knobs, lamps and labels on top, so none
 * of them picks up that grain. Later calls cover earlier ones, which makes the call order in
 * renderBackground the layering order.
 */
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

namespace
{

// The chassis and the plates' bases, brushed together: the grain runs across the whole panel.
void paintBrushedPlates(juce::Image& img)
{
    {
        // The inner scope ends this context before brushTexture takes the image, so the fills are
        // finished when the grain goes on.
        juce::Graphics g(img);
        g.addTransform(juce::AffineTransform::scale(kScale));
        g.setColour(kChassis);
        g.fillRect(0.0f, 0.0f, kDesignWidth, kDesignHeight);
        for (const auto& p : plates())
            drawPlateBase(g, p);
    }
    brushTexture(img, 0.06f, 0.025f, 1234);
}

void drawDisplays(juce::Graphics& g)
{
    drawScreen(g, findScreen("main"), 10, 6);
    drawScreen(g, findScreen("eq"), 6, 4);
    for (const char* s : { "scope1", "scope2", "scope3" })
        drawScreen(g, findScreen(s), 4, 4);
    drawPresetSection(g);
    drawVuFace(g, vuNeedleTable[0], "L");
    drawVuFace(g, vuNeedleTable[1], "R");
    drawReadoutWindow(g);
    drawReductionMeterWindows(g);
}

// Each plain knob with its scale; every cap is turned by its own seed.
void drawPlainKnobs(juce::Graphics& g, uint32_t& seed)
{
    for (const auto& k : knobTable)
        if (k.kind == KnobKind::Plain)
        {
            drawKnobScale(g, k.cx, k.cy, k.radius);
            // Only plain knobs use up a seed, so adding one in the middle of knobTable changes the
            // grain of those after it.
            drawKnobBody(g, k.cx, k.cy, k.radius, seed++);
        }
}

void drawUnlitLamps(juce::Graphics& g)
{
    for (const auto& e : artworkTable)
    {
        const juce::String name(e.name);
        if (name.startsWith("led_"))
        {
            // The table entry gives only the centre; the radius comes from lampStyleFor.
            const auto c = rectOf(e).getCentre();
            drawLampUnlit(g, c.x, c.y, lampStyleFor(name));
        }
    }
}

} // namespace

juce::Image renderBackground()
{
    juce::Image img(juce::Image::RGB, kBackgroundWidthPx, kBackgroundHeightPx, true);
    paintBrushedPlates(img);

    juce::Graphics g(img);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.addTransform(juce::AffineTransform::scale(kScale));
    uint32_t seed = 100; // screws first, then the knob caps
    for (const auto& p : plates())
    {
        drawPlateEdges(g, p);
        drawPlateScrews(g, p, seed);
    }
    drawDisplays(g);
    drawPlainKnobs(g, seed);
    drawMasterWell(g);
    drawUnlitLamps(g);
    drawBackgroundLabels(g);
    return img;
}

} // namespace karun::artwork
