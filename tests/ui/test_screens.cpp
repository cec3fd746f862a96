#include "UiTestSupport.h"

#include "engine/Dsp.h"
#include "ui/Screens.h"

#include <array>
#include <cmath>

using namespace karun::ui;

namespace
{
constexpr double kRate = 48000.0;

// Gain of the EQ at `hz`, measured by filtering a steady sine through the engine's band set.
float measuredEqGainDb(const EngineParams& p, double hz)
{
    dsp::EqBandSet set;
    dsp::designEqBands(set, p.eqLow, p.eqLowMid, p.eqHighMid, p.eqHigh, kRate);
    const int settle = 24000;
    const int measure = 48000; // one second: whole cycles of every integer frequency
    double in = 0.0;
    double out = 0.0;
    for (int i = 0; i < settle + measure; ++i)
    {
        const auto x = static_cast<float>(std::sin(2.0 * 3.141592653589793 * hz * i / kRate));
        const float y = set.process(x);
        if (i >= settle)
        {
            in += static_cast<double>(x) * x;
            out += static_cast<double>(y) * y;
        }
    }
    return static_cast<float>(10.0 * std::log10(out / in));
}

juce::Image paintOf(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), false, 1.0f);
}

// How many pixels of the picture are not fully transparent.
int paintedPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0)
                ++count;
    return count;
}

// How many pixels are brighter than the faint scales drawn under every trace.
int brightPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0x80)
                ++count;
    return count;
}

std::vector<float> sine(int n, double cycles)
{
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * 3.141592653589793 * cycles * i / n));
    return s;
}
} // namespace

TEST(Screen, BarrelMappingPushesPointsOutwards)
{
    LayerScope scope(0.12f, false);
    scope.setSize(105, 94);
    EXPECT_EQ(scope.toScreen(0.0f, 0.0f), juce::Point<float>(52.5f, 47.0f));
    // (1, 0): k = 1.12, so the right edge lands 12 % of the half width outside.
    EXPECT_NEAR(scope.toScreen(1.0f, 0.0f).x, (1.12f + 1.0f) * 52.5f, 1e-4f);
    const auto corner = scope.toScreen(-1.0f, -1.0f);
    EXPECT_NEAR(corner.x, (1.0f - 1.24f) * 52.5f, 1e-4f);
    EXPECT_NEAR(corner.y, (1.0f - 1.24f) * 47.0f, 1e-4f);

    const auto outline = scope.screenOutline().getBounds();
    EXPECT_NEAR(outline.getX(), 0.0f, 1e-3f);
    EXPECT_NEAR(outline.getRight(), 105.0f, 1e-3f);
    EXPECT_NEAR(outline.getBottom(), 94.0f, 1e-3f);
    EXPECT_TRUE(scope.screenOutline().contains(100.0f, 47.0f));
    EXPECT_FALSE(scope.screenOutline().contains(2.0f, 2.0f)) << "the corners are rounded off";
}

TEST(Screen, TraceIsScaledToItsOwnPeak)
{
    LayerScope scope(0.0f, false); // flat mapping: v maps linearly onto the height
    scope.setSize(100, 100);
    EXPECT_TRUE(scope.tracePath({}, 0.1f, 0.8f, 1.2f, false).isEmpty());
    EXPECT_TRUE(scope.tracePath({ 0.5f }, 0.1f, 0.8f, 1.2f, false).isEmpty());

    // Any amplitude spans v = -0.736 .. +0.736 (y 13.2 .. 86.8), columns 2 % .. 98 % of the width.
    for (const float amplitude : { 0.01f, 1.0f, 8.0f })
    {
        auto samples = sine(4000, 20.0);
        for (auto& s : samples)
            s *= amplitude;
        const auto bounds = scope.tracePath(samples, 0.1f, 0.8f, 1.2f, false).getBounds();
        EXPECT_NEAR(bounds.getY(), 13.2f, 0.05f) << amplitude;
        EXPECT_NEAR(bounds.getBottom(), 86.8f, 0.05f) << amplitude;
        EXPECT_NEAR(bounds.getX(), 2.0f, 1e-3f);
        EXPECT_NEAR(bounds.getRight(), 98.0f, 1e-3f);
    }

    // Silence stays on the centre line.
    const auto flat = scope.tracePath(std::vector<float>(500, 0.0f), 0.1f, 0.8f, 1.2f, false).getBounds();
    EXPECT_NEAR(flat.getY(), 50.0f, 1e-3f);
    EXPECT_NEAR(flat.getHeight(), 0.0f, 1e-3f);
}

TEST(Screen, ScopeAndMainDisplayDrawOnlyWithData)
{
    LayerScope scope(0.12f, true);
    scope.setSize(105, 94);
    EXPECT_EQ(paintedPixels(paintOf(scope), scope.getLocalBounds()), 0);
    scope.samples = sine(4320, 4.0);
    EXPECT_GT(paintedPixels(paintOf(scope), scope.getLocalBounds()), 200);

    MainDisplay display(0.1f);
    display.setSize(364, 221);
    EXPECT_EQ(paintedPixels(paintOf(display), display.getLocalBounds()), 0);

    // The cursor alone: drawn strictly inside (0, 1) only.
    const juce::Rectangle<int> strip(178, 60, 8, 100); // around the middle of the screen
    for (const float at : { 0.0f, 1.0f, -1.0f })
    {
        display.playhead = at;
        EXPECT_EQ(paintedPixels(paintOf(display), display.getLocalBounds()), 0) << at;
    }
    display.playhead = 0.5f;
    EXPECT_GT(paintedPixels(paintOf(display), strip), 50);
    EXPECT_NEAR(display.cursorLine().getStartX(), 182.0f, 0.01f);
    EXPECT_LT(display.cursorLine().getStartY(), 0.0f) << "the line ends on the bowed edge";

    // The spectrum fills the lower part; the waveform the upper part.
    display.playhead = -1.0f;
    display.spectrum.assign(200, -10.0f);
    const auto withSpectrum = paintOf(display);
    EXPECT_GT(paintedPixels(withSpectrum, { 40, 180, 280, 20 }), 2000);
    display.spectrum.clear();
    display.waveform = sine(30000, 40.0);
    const auto withWave = paintOf(display);
    EXPECT_GT(paintedPixels(withWave, { 40, 20, 280, 60 }), 2000);
    EXPECT_EQ(paintedPixels(withWave, { 40, 180, 280, 20 }), 0);
}

TEST(Screen, MainDisplayTriggersOnAnyPress)
{
    MainDisplay display(0.1f);
    display.setSize(364, 221);
    display.mouseDown(mouseEventFor(display, { 10.0f, 10.0f })); // no callback: nothing happens
    int triggers = 0;
    display.onTrigger = [&] { ++triggers; };
    display.mouseDown(mouseEventFor(display, { 300.0f, 200.0f }, juce::ModifierKeys::rightButtonModifier));
    display.mouseDown(mouseEventFor(display, centreOf(display)));
    EXPECT_EQ(triggers, 2);
}

TEST(EqDisplay, ResponseMatchesTheBandsAt48k)
{
    EngineParams flat;
    for (const double hz : { 20.0, 80.0, 1000.0, 9000.0, 20000.0 })
        EXPECT_NEAR(eqResponseDb(flat, hz), 0.0f, 1e-4f) << hz;

    EngineParams p;
    p.eqLow = 6.0f;
    p.eqLowMid = -4.0f;
    p.eqHighMid = 3.0f;
    p.eqHigh = -9.0f;
    for (const double hz : { 40.0, 80.0, 320.0, 1000.0, 2800.0, 9000.0, 16000.0 })
        EXPECT_NEAR(eqResponseDb(p, hz), measuredEqGainDb(p, hz), 0.02f) << hz;
    EXPECT_GT(eqResponseDb(p, 40.0), 4.0f);
    EXPECT_LT(eqResponseDb(p, 16000.0), -6.0f);
}

TEST(EqDisplay, PressPicksTheHorizontallyNearestBand)
{
    EqDisplay eq(0.08f);
    eq.setSize(177, 92);
    // Handles at log10(f / 20) / 3 of the width: 35.5, 71.0, 126.6 and 156.5.
    struct Case
    {
        float x;
        int band;
    };
    for (const auto& c :
         { Case { 0.0f, 0 }, Case { 60.0f, 1 }, Case { 140.0f, 2 }, Case { 142.0f, 3 }, Case { 177.0f, 3 } })
    {
        eq.mouseDown(mouseEventFor(eq, { c.x, 80.0f }));
        EXPECT_EQ(eq.dragBand, c.band) << c.x;
    }

    // Handles a decade apart on a 300-unit screen sit at 0, 100, 200, 300: midway, the lower band wins.
    eq.setSize(300, 92);
    eq.bandFreqs = { 20.0f, 200.0f, 2000.0f, 20000.0f };
    for (const auto& c : { Case { 50.0f, 0 }, Case { 50.5f, 1 }, Case { 150.0f, 1 }, Case { 250.0f, 2 } })
    {
        eq.mouseDown(mouseEventFor(eq, { c.x, 10.0f }));
        EXPECT_EQ(eq.dragBand, c.band) << c.x;
    }
}

namespace
{
// An EQ display wired to four band gains of its own, recording what its drags do.
struct EqHarness
{
    explicit EqHarness(float curvature) : eq(curvature)
    {
        eq.setSize(177, 92);
        eq.bandGain = [this](int band) { return gains[static_cast<size_t>(band)]; };
        eq.onDragStart = [this](int) { ++starts; };
        eq.onDragEnd = [this](int) { ++ends; };
        eq.onBandDrag = [this](int band, float gainDb)
        {
            gains[static_cast<size_t>(band)] = gainDb;
            ++writes;
        };
        eq.curve = [this] { return EqCurve(params()); };
    }

    EngineParams params() const
    {
        EngineParams p;
        p.eqLow = gains[0];
        p.eqLowMid = gains[1];
        p.eqHighMid = gains[2];
        p.eqHigh = gains[3];
        return p;
    }

    juce::Point<float> handle(int band) const { return eq.handleCentre(EqCurve(params()), band); }

    void press(juce::Point<float> at) { eq.mouseDown(mouseEventFor(eq, at)); }
    void dragTo(juce::Point<float> at) { eq.mouseDrag(mouseEventFor(eq, at, {}, true)); }
    void release(juce::Point<float> at) { eq.mouseUp(mouseEventFor(eq, at, {}, true)); }

    EqDisplay eq;
    std::array<float, 4> gains {};
    int starts = 0;
    int ends = 0;
    int writes = 0;
};
} // namespace

TEST(EqDisplay, APressOrAMoveBackToThePressChangesNothing)
{
    EqHarness h(0.08f);
    h.gains = { 2.0f, -5.0f, 12.0f, -7.5f };
    const auto before = h.gains;
    for (int band = 0; band < 4; ++band)
    {
        // Grabbed off the handle, too: the handle is on the summed curve, not at the band's own gain.
        const auto at = h.handle(band).translated(0.0f, band == 3 ? -6.0f : 0.0f);
        h.press(at);
        EXPECT_EQ(h.eq.dragBand, band);
        h.dragTo(at.translated(1.5f, 0.0f)); // sideways only
        h.release(at);
        h.press(at);
        h.dragTo(at.translated(0.0f, 9.0f));
        h.dragTo(at.translated(0.0f, 20.0f));
        h.dragTo(at);
        h.release(at);
    }
    EXPECT_EQ(h.gains, before);
    EXPECT_EQ(h.starts, 8);
    EXPECT_EQ(h.ends, 8);
}

TEST(EqDisplay, DragMovesTheBandByTheVerticalMotion)
{
    // A flat screen, so the motion maps linearly: 0.42 of the height is 15 dB on the handle, which a peak
    // band shows in full and a shelf (its handle at the corner frequency) by half.
    const float dbPerPixel = 15.0f / (0.42f * 92.0f);
    struct Case
    {
        int band;
        float start;
        float dy; // pixels, downwards
        float expected;
    };
    const Case cases[] = {
        { 1, 0.0f, -10.0f, 10.0f * dbPerPixel },
        { 2, 6.0f, 10.0f, 6.0f - 10.0f * dbPerPixel },
        { 2, 6.0f, 1.0f, 6.0f - dbPerPixel },
        { 0, 2.0f, -1.0f, 2.0f + 2.0f * dbPerPixel },
        { 3, -12.0f, -3.0f, -12.0f + 6.0f * dbPerPixel },
        { 1, 10.0f, -20.0f, 12.0f }, // clamped to the bands' range
        { 2, -11.0f, 10.0f, -12.0f },
        { 0, 0.0f, -200.0f, 12.0f },
    };
    for (const auto& c : cases)
    {
        EqHarness h(0.0f);
        h.gains[static_cast<size_t>(c.band)] = c.start;
        const auto at = h.handle(c.band);
        h.press(at);
        h.dragTo(at.translated(0.0f, c.dy));
        EXPECT_NEAR(h.gains[static_cast<size_t>(c.band)], c.expected, 2e-3f) << c.band << " " << c.dy;
        for (int other = 0; other < 4; ++other)
            if (other != c.band)
            {
                EXPECT_EQ(h.gains[static_cast<size_t>(other)], 0.0f);
            }
    }
}

TEST(EqDisplay, TheHandleStaysUnderTheMouseOnTheCurvedGlass)
{
    EqHarness h(0.08f);
    for (int band = 0; band < 4; ++band)
    {
        h.gains = { 3.0f, -4.0f, 5.0f, -2.0f };
        const auto grab = h.handle(band);
        h.press(grab);
        for (const float dy : { -1.0f, -10.0f, -25.0f, 14.0f, 30.0f })
        {
            h.dragTo(grab.translated(0.0f, dy));
            const float gain = h.gains[static_cast<size_t>(band)];
            if (std::abs(gain) < 11.99f) // not held by the clamp
            {
                EXPECT_NEAR(h.handle(band).y, grab.y + dy, 0.05f) << band << " " << dy;
            }
        }
        h.release(grab);
    }
}

TEST(EqDisplay, WithoutTheBandGainsDragsDoNothing)
{
    EqDisplay eq(0.08f);
    eq.setSize(177, 92);
    eq.mouseDrag(mouseEventFor(eq, { 10.0f, 0.0f }, {}, true)); // no callback, no band: nothing
    int writes = 0;
    int gestures = 0;
    eq.onBandDrag = [&](int, float) { ++writes; };
    eq.onDragStart = [&](int) { ++gestures; };
    eq.mouseDrag(mouseEventFor(eq, { 10.0f, 0.0f }, {}, true));
    eq.mouseDown(mouseEventFor(eq, { 127.0f, 46.0f }));
    eq.mouseDrag(mouseEventFor(eq, { 127.0f, 0.0f }, {}, true));
    eq.mouseUp(mouseEventFor(eq, { 127.0f, 0.0f }, {}, true));
    EXPECT_EQ(eq.dragBand, 2);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(gestures, 0);
}

TEST(EqDisplay, DrawsNothingWithoutResponse)
{
    EqDisplay eq(0.08f);
    eq.setSize(177, 92);
    EXPECT_EQ(paintedPixels(paintOf(eq), eq.getLocalBounds()), 0);

    EngineParams p;
    p.eqHigh = 12.0f;
    eq.curve = [p] { return EqCurve(p); };
    const auto image = paintOf(eq);
    EXPECT_GT(paintedPixels(image, eq.getLocalBounds()), 1000);
    // The curve sits on the centre line at the low end and rises towards the high shelf; the faint
    // 0 dB line there alone would not count.
    EXPECT_GT(brightPixels(image, { 15, 42, 10, 8 }), 0);
    EXPECT_GT(brightPixels(image, { 160, 20, 10, 20 }), 0);
}

TEST(EqDisplay, DesignsTheBandsOncePerPaint)
{
    // Each design takes a parameter snapshot in the panel: per pixel, that stalled the editor.
    EngineParams p;
    p.eqLow = -6.0f;
    for (const int width : { 177, 600 })
    {
        EqDisplay eq(0.08f);
        eq.setSize(width, 92);
        int designs = 0;
        eq.curve = [&]
        {
            ++designs;
            return EqCurve(p);
        };
        const auto image = paintOf(eq);
        EXPECT_EQ(designs, 1) << width;
        EXPECT_GT(paintedPixels(image, eq.getLocalBounds()), 1000) << width;
    }
}

TEST(VuNeedle, SwingsFromTheMinusTwentyStopToPlusFive)
{
    VuNeedle needle(vuNeedleTable[1]);
    EXPECT_EQ(needle.getBounds(), juce::Rectangle<int>(1119, 43, 161, 86));
    EXPECT_EQ(needle.value, -24.0f);

    const auto angleOf = [&](float db)
    {
        needle.value = db;
        const auto tip = needle.tip();
        EXPECT_NEAR(tip.getDistanceFrom({ 80.5f, 107.5f }), 87.032f, 1e-3f);
        return std::atan2(tip.x - 80.5f, 107.5f - tip.y) * 180.0f / 3.14159265f;
    };
    EXPECT_NEAR(angleOf(-24.0f), -48.0f, 1e-3f) << "rest is drawn at the stop";
    EXPECT_NEAR(angleOf(-20.0f), -48.0f, 1e-3f);
    EXPECT_NEAR(angleOf(0.0f), 22.8f, 0.05f);
    EXPECT_NEAR(angleOf(5.0f), 52.0f, 1e-3f);
    EXPECT_NEAR(angleOf(6.0f), 52.0f, 1e-3f);
    EXPECT_LT(needle.tip().y, 86.0f) << "the tip shows inside the window";
}

TEST(EqDisplay, BandDragWritesThatBandsGainParameter)
{
    KarunAudioProcessor processor;
    const char* ids[] = { "eq_low", "eq_lowmid", "eq_highmid", "eq_high" };
    for (int band = 0; band < 4; ++band)
    {
        setEqBandGain(processor.apvts, band, 4.5f - static_cast<float>(band) * 3.0f);
        EXPECT_NEAR(processor.apvts.getRawParameterValue(ids[band])->load(), 4.5f - band * 3.0f, 1e-4f) << band;
    }
    setEqBandGain(processor.apvts, 2, 20.0f); // snapped into the range
    EXPECT_NEAR(processor.apvts.getRawParameterValue("eq_highmid")->load(), 12.0f, 1e-4f);
    setEqBandGain(processor.apvts, 4, 3.0f); // no such band: nothing else changes
    setEqBandGain(processor.apvts, -1, 3.0f);
    EXPECT_NEAR(processor.apvts.getRawParameterValue("eq_high")->load(), -4.5f, 1e-4f);
    EXPECT_NEAR(processor.apvts.getRawParameterValue("eq_low")->load(), 4.5f, 1e-4f);
    EXPECT_EQ(processor.getEngineParams().eqHighMid, 12.0f);
}
