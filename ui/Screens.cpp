/*
 * Draws the curved-glass displays and the VU needle, and connects the equaliser curve to its
 * parameters. The screens place their points through Screen::toScreen, which bends normalised
 * coordinates of -1 to 1. LayerScope and MainDisplay draw through paintCachedTraces, which keeps
 * one picture without glow and one at full glow and blends them, so showGlow need repaint only the
 * areas that brighten. EqDisplay strokes its curve directly and reports drags through callbacks,
 * which EqBandGestures turns into parameter changes inside a host gesture.
 */
#include "ui/Screens.h"

#include "model/NoteName.h"
#include "model/ParamTable.h"
#include "ui/DisplayScales.h"
#include "ui/KarunLookAndFeel.h"
#include "ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace karun::ui
{

namespace
{
constexpr int kOutlinePoints = 240;
constexpr float kFocusOutlineInset = 3.0f; // the focus ring's distance inside the screen's edge
constexpr float kFocusUnderGlassWeight = 2.0f;
constexpr float kOutlineExponent = 1.0f / 3.0f; // squircle of exponent 6

// Trace columns span 96 % of the width with a 2 % margin either side.
constexpr float kColumnSpan = 0.96f;
constexpr float kColumnMargin = 0.02f;
constexpr float kTraceHalfHeight = 0.46f; // of the trace band, at the trace's own peak
// Keeps silence a flat line without dividing by zero, and keeps traces quieter than this from
// being blown up to full height.
constexpr float kMinTracePeak = 1e-4f;
constexpr int kMinColumns = 8;

constexpr float kGlowFlashGain = 0.6f;
constexpr float kHaloWidth = 12.0f; // widths in multiples of the core width
constexpr float kHaloAlpha = 0.05f;
constexpr float kOuterWidth = 5.0f;
constexpr float kOuterAlpha = 0.12f;
constexpr float kInnerWidth = 2.2f;
constexpr float kInnerAlpha = 0.38f;

constexpr float kScopeYOffset = 0.1f;
constexpr float kScopeYScale = 0.8f;
constexpr float kScopePeakDensity = 2.0f; // columns per unit of width
constexpr float kScopeEnvelopeDensity = 1.2f;
constexpr float kScopePeakWidth = 1.2f;
constexpr float kScopeEnvelopeWidth = 0.7f;

constexpr float kWaveYOffset = 0.03f;
constexpr float kWaveYScale = 0.58f;
constexpr float kWaveDensity = 0.9f;
constexpr float kWaveWidth = 0.55f;

constexpr size_t kMinSpectrumValues = 3;
constexpr float kSpectrumFloorDb = 75.0f; // bottom of the scale below the strongest band
constexpr float kSpectrumSpan = 0.976f;
constexpr float kSpectrumMargin = 0.012f;
constexpr float kSpectrumTop = 0.44f; // of the height, at 0 dB
constexpr float kSpectrumRange = 0.52f;
constexpr float kSpectrumWidth = 1.0f;
constexpr float kSpectrumFillTop = 0.45f; // gradient start, of the height
constexpr juce::uint8 kSpectrumFillTopAlpha = 0x33;
constexpr juce::uint8 kSpectrumFillBottomAlpha = 0x05;
constexpr juce::uint8 kEchoAlpha = 0x59;
constexpr float kEchoWidth = 0.6f;
constexpr float kEchoDrop = 3.5f; // units

// The scales: where their lines run and labels sit, in normalised coordinates, kept inside the
// squircle after the barrel mapping.
constexpr int kSpectrumBandCount = 200;
constexpr double kSpectrumLowestHz = 20.0;
constexpr double kSpectrumDecades = 3.0;
constexpr float kSpectrumDbStep = 20.0f;
constexpr float kSpectrumLabelV = 0.8f;
constexpr float kSpectrumLevelLabelU = 0.84f;
// The v where tracePath draws a sample of 0 with the wave's offset and scale: (0.5 * 0.58 + 0.03)
// * 2 - 1 = -0.36. The time scale is given this value, so both have to follow the same formula.
constexpr float kWaveZeroV = (0.5f * kWaveYScale + kWaveYOffset) * 2.0f - 1.0f;
constexpr float kTimeTopV = -1.0f;
constexpr float kTimeLabelV = -0.74f;
constexpr float kReadoutU = 0.76f;
constexpr float kReadoutBesideHandleU = 0.66f;
constexpr float kDragHandleU = 0.74f;
constexpr float kDragHandleSize = 11.0f; // units
constexpr float kDragHandleSlack = 3.0f; // beyond the drawn box, still the handle
constexpr float kDragHandleCorner = 2.0f;
constexpr float kDragHandleLine = 0.9f;
constexpr juce::uint8 kDragHandleAlpha = 0xb0;
constexpr float kMainScaleFont = 7.5f;
constexpr float kEqScaleFont = 6.0f;
constexpr float kEqLabelV = 0.8f;
constexpr float kEqLevelLabelU = 0.9f;
constexpr float kEqDbStep = 6.0f;
constexpr float kEqGridDb = 12.0f;

constexpr juce::uint8 kCursorAlpha = 0x59;
constexpr float kCursorWidth = 1.0f;

constexpr int kMinEqPoints = 40;
constexpr double kEqLowestHz = 20.0;
constexpr double kEqDecades = 3.0;  // 20 Hz to 20 kHz
constexpr float kEqScaleDb = 15.0f; // at 0.42 of the height above the centre line
constexpr float kEqScaleShare = 0.42f;
constexpr float kEqMaxDragDb = 12.0f; // the bands' gain range
constexpr juce::uint8 kEqFillAlpha = 0x1a;
constexpr float kEqCurveWidth = 1.1f;
constexpr float kHandleDiameter = 10.0f;
constexpr float kHandleCoreDiameter = 4.4f;
constexpr juce::uint8 kHandleAlpha = 0x4c;

constexpr double kEqDesignRate = 48000.0; // Hz
constexpr double kMinDenominator = 1e-18;
constexpr double kMinMagnitude = 1e-9;

constexpr float kNeedleShadowDx = 4.0f;
constexpr float kNeedleShadowPivotDy = 2.0f;
constexpr float kNeedleShadowTipDy = 3.0f;
constexpr float kNeedleShadowWidth = 2.2f;
constexpr float kNeedleWidth = 1.4f;
const juce::Colour needleShadow { 0x38000000 };
const juce::Colour needleColour { 0xff9b1a10 };

// Column 0 falls at u = -0.96 and the last one at 0.96. Needs at least two columns because of the
// division; tracePath passes kMinColumns or more.
float columnU(int i, int columns)
{
    return (static_cast<float>(i) * kColumnSpan / static_cast<float>(columns - 1) + kColumnMargin) * 2.0f - 1.0f;
}

juce::Rectangle<int> enclosing(float x, float y, float w, float h)
{
    return juce::Rectangle<float>(x, y, w, h).getSmallestIntegerContainer();
}
} // namespace

Screen::Screen(float curvatureAmount) : curvature(curvatureAmount)
{
}

// Maps u and v, each -1 to 1 across the component, to local pixels. The factor k grows with the
// squared distance from the centre: with a curvature of 0.05 the point (1, 0) lands at 1.025 of
// the width, beyond the edge, which is why drawing is clipped to the outline.
juce::Point<float> Screen::toScreen(float u, float v) const
{
    const float k = (u * u + v * v) * curvature + 1.0f;
    return { (u * k + 1.0f) * static_cast<float>(getWidth()) * 0.5f,
             (v * k + 1.0f) * static_cast<float>(getHeight()) * 0.5f };
}

// Walks a circle in 240 steps and pushes each coordinate outward with a cube root, giving x^6 +
// y^6 = 1. At 45 degrees 0.707 becomes 0.891, so the corner reaches about 95 % of the width. The
// sign is taken off before the root and put back, since pow of a negative base with this exponent
// is not a number.
juce::Path Screen::screenOutline() const
{
    const float halfW = static_cast<float>(getWidth()) * 0.5f;
    const float halfH = static_cast<float>(getHeight()) * 0.5f;
    const auto shape = [](float c)
    { return (c > 0.0f ? 1.0f : (c < 0.0f ? -1.0f : 0.0f)) * std::pow(std::abs(c), kOutlineExponent); };
    juce::Path outline;
    for (int i = 0; i < kOutlinePoints; ++i)
    {
        const float t = static_cast<float>(i) * juce::MathConstants<float>::twoPi / static_cast<float>(kOutlinePoints);
        const juce::Point<float> p { (shape(std::cos(t)) + 1.0f) * halfW, (shape(std::sin(t)) + 1.0f) * halfH };
        if (i == 0)
            outline.startNewSubPath(p);
        else
            outline.lineTo(p);
    }
    outline.closeSubPath();
    return outline;
}

// Reduces the samples to one maximum per column, plus one minimum unless peakOnly is set, and
// joins them in a single line. At a width of 400 and a density of 0.9, 48000 samples become 360
// columns of 133 or 134 samples each, so short spikes survive. Fewer than two samples give an
// empty path, which strokeGlow ignores.
juce::Path Screen::tracePath(const std::vector<float>& samples, float yOffset, float yScale, float density,
                             bool peakOnly) const
{
    juce::Path path;
    if (samples.size() < 2)
        return path;

    float peak = kMinTracePeak;
    for (const float s : samples)
        peak = std::max(peak, std::abs(s));

    const auto n = static_cast<long long>(samples.size());
    const int columns = std::max(kMinColumns, static_cast<int>(static_cast<float>(getWidth()) * density));
    // Scales by the trace's own peak: a sample at the peak lands 0.5 - 0.46 = 0.04 down the band
    // and one at minus the peak at 0.96, so loudness does not show here.
    const auto v = [&](float s) { return ((0.5f - s * kTraceHalfHeight / peak) * yScale + yOffset) * 2.0f - 1.0f; };

    for (int i = 0; i < columns; ++i)
    {
        const long long j0 = n * i / columns;
        // Takes at least one sample per column even when there are fewer samples than columns; 4
        // samples over 8 columns show each sample twice.
        const long long j1 = std::min(n, std::max(j0 + 1, n * (i + 1) / columns));
        float hi = samples[static_cast<size_t>(j0)];
        float lo = hi;
        for (long long j = j0 + 1; j < j1; ++j)
        {
            hi = std::max(hi, samples[static_cast<size_t>(j)]);
            lo = std::min(lo, samples[static_cast<size_t>(j)]);
        }
        const float u = columnU(i, columns);
        if (i == 0)
            path.startNewSubPath(toScreen(u, v(hi)));
        path.lineTo(toScreen(u, v(hi)));
        if (!peakOnly)
            path.lineTo(toScreen(u, v(lo)));
    }
    return path;
}

void Screen::strokeGlow(juce::Graphics& g, const juce::Path& path, float width) const
{
    strokeGlow(g, path, width, glow);
}

// Strokes the path four times, from the widest and faintest to the narrow core, so the core ends
// on top. A level of 1 multiplies the three outer alphas by 1.6, the halo going from 0.05 to 0.08,
// while the core stays the same. The alphas are linear in the level, which lets paintCachedTraces
// approximate levels in between by blending two renderings.
void Screen::strokeGlow(juce::Graphics& g, const juce::Path& path, float width, float glowLevel) const
{
    if (path.isEmpty() || g.getClipBounds().isEmpty())
        return;

    const float a = glowLevel * kGlowFlashGain + 1.0f;
    const auto stroke = [&](juce::Colour colour, float w)
    {
        g.setColour(colour);
        g.strokePath(path, juce::PathStrokeType(w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    stroke(traceColour.withAlpha(std::min(a * kHaloAlpha, 1.0f)), kHaloWidth * width);
    stroke(traceColour.withAlpha(std::min(a * kOuterAlpha, 1.0f)), kOuterWidth * width);
    stroke(traceColour.withAlpha(std::min(a * kInnerAlpha, 1.0f)), kInnerWidth * width);
    stroke(coreColour, width);
}

void Screen::clipToOutline(juce::Graphics& g) const
{
    g.reduceClipRegion(screenOutline());
}

// Does nothing by default. A subclass that paints through paintCachedTraces draws its traces here,
// in component units, and must use the level it is given instead of the live glow, or the two
// cached pictures would not stand for levels 0 and 1.
void Screen::paintTraces(juce::Graphics&, float) const
{
}

// A subclass appends the data its paintTraces draws from. paintCachedTraces compares the list with
// the last one, so data left out would change without the picture being rendered again.
void Screen::traceSource(std::vector<float>&) const
{
}

juce::Image Screen::renderTraces(juce::Rectangle<int> imageBounds, float scale, float glowLevel)
{
    // Drawn as JUCE's own component cache draws: the same pixels as painting straight to the screen.
    juce::Image image(juce::Image::ARGB, imageBounds.getWidth(), imageBounds.getHeight(), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    paintTraces(g, glowLevel);
    ++traceRenders;
    return image;
}

namespace
{
constexpr int kFlashTile = 16; // device pixels: the grain of the area a flash repaints

// Where `plain` and `bright` differ, as runs of whole tiles along each row of tiles, in image pixels.
// Elsewhere every flash level looks alike.
juce::RectangleList<int> flashRuns(const juce::Image& plain, const juce::Image& bright)
{
    juce::RectangleList<int> runs;
    const juce::Image::BitmapData a(plain, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(bright, juce::Image::BitmapData::readOnly);
    // Compares raw bytes row by row, which relies on both images having the same size and pixel
    // format, as two renderTraces results for the same bounds do.
    const auto differs = [&](int x0, int y0)
    {
        const int bytes = (std::min(x0 + kFlashTile, a.width) - x0) * a.pixelStride;
        for (int y = y0; y < std::min(y0 + kFlashTile, a.height); ++y)
            if (std::memcmp(a.getPixelPointer(x0, y), b.getPixelPointer(x0, y), static_cast<size_t>(bytes)) != 0)
                return true;
        return false;
    };
    const int columns = (a.width + kFlashTile - 1) / kFlashTile;
    for (int y = 0; y < a.height; y += kFlashTile)
    {
        int start = -1;
        // Runs one column past the end, where nothing counts as a hit, so a run touching the right
        // edge is closed too. In an image 40 pixels wide, hits in the second and third tile give a
        // run from 16 to 40, not 48.
        for (int column = 0; column <= columns; ++column)
        {
            const int x = column * kFlashTile;
            const bool hit = column < columns && differs(x, y);
            if (hit && start < 0)
                start = x;
            if (!hit && start >= 0)
            {
                runs.addWithoutMerging(
                    juce::Rectangle<int>(start, y, std::min(x, a.width) - start, std::min(kFlashTile, a.height - y)));
                start = -1;
            }
        }
    }
    return runs;
}

// `plain` and `bright` blended into `out` (premultiplied ARGB, all of one size) within `area`: the flash
// only lightens the halo, in proportion to its level to within a step of the pixels. Both weights apply
// alike to every channel, so no colour rises above its alpha.
void blendGlow(const juce::Image& plain, const juce::Image& bright, juce::Image& out,
               const juce::RectangleList<int>& area, float level)
{
    constexpr int kWeightOne = 256;
    // The weight runs from 0 to 256 so the final division is a shift by 8. At level 1 the result
    // is the bright pixel exactly; at level 0.5 the weights are 128 each, and values 10 and 20
    // give (1280 + 2560 + 128) >> 8 = 15.
    const auto weight =
        static_cast<juce::uint16>(juce::roundToInt(juce::jlimit(0.0f, 1.0f, level) * static_cast<float>(kWeightOne)));
    const auto rest = static_cast<juce::uint16>(kWeightOne - weight);
    const juce::Image::BitmapData a(plain, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(bright, juce::Image::BitmapData::readOnly);
    // Opened for reading and writing because only the runs are written; the pixels between them
    // must keep the plain picture copied in earlier.
    juce::Image::BitmapData o(out, juce::Image::BitmapData::readWrite);
    for (const auto& run : area)
    {
        const int bytes = run.getWidth() * o.pixelStride;
        for (int y = run.getY(); y < run.getBottom(); ++y)
        {
            const juce::uint8* pa = a.getPixelPointer(run.getX(), y);
            const juce::uint8* pb = b.getPixelPointer(run.getX(), y);
            juce::uint8* po = o.getPixelPointer(run.getX(), y);
            // 16 bits hold 255 * 256 + 128, so the sums vectorise in halves.
            for (int i = 0; i < bytes; ++i)
                po[i] = static_cast<juce::uint8>(
                    static_cast<juce::uint16>(pa[i] * rest + pb[i] * weight + kWeightOne / 2) >> 8);
        }
    }
}
} // namespace

// Publishes the live glow to painting: paintCachedTraces reads shownGlow, not glow, so a new level
// needs this call to reach the cached traces. Until the bright picture has been rendered the
// changed area is unknown and the whole component is repainted.
void Screen::showGlow()
{
    shownGlow = glow;
    if (!traces.flashAreaKnown)
    {
        repaint();
        return;
    }
    for (const auto& area : traces.flashArea)
        repaint(area);
}

// Renders the traces only when size, scale or source data changed, and otherwise composes the
// frame from the stored pictures. The bright picture waits for the first level above zero, so a
// display that does not flash pays for one rendering.
void Screen::paintCachedTraces(juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = getLocalBounds();
    const auto imageBounds = (bounds * scale).withZeroOrigin();
    if (imageBounds.isEmpty())
        return;

    nextSource.clear();
    traceSource(nextSource);
    // Curvature moves the points of every trace, so it is compared along with the subclass's data.
    nextSource.push_back(curvature);
    if (traces.plain.getBounds() != imageBounds || !juce::exactlyEqual(traces.scale, scale) ||
        nextSource != traces.source)
    {
        // Everything derived from the old plain picture goes with it. A blend level of -1 matches
        // no level from 0 to 1, so the next flash blends afresh.
        traces.plain = renderTraces(imageBounds, scale, 0.0f);
        traces.bright = {};
        traces.blended = {};
        traces.blendLevel = -1.0f;
        traces.flashAreaKnown = false;
        traces.scale = scale;
        std::swap(traces.source, nextSource);
    }

    const float level = juce::jlimit(0.0f, 1.0f, shownGlow);
    const juce::Image* image = &traces.plain;
    if (level > 0.0f)
    {
        if (!traces.bright.isValid())
        {
            traces.bright = renderTraces(imageBounds, scale, 1.0f);
            traces.flashPixels = flashRuns(traces.plain, traces.bright);
            traces.flashArea.clear();
            const auto toComponent = juce::AffineTransform::scale(1.0f / scale);
            // Rounded outward, so a device pixel that covers only part of a component unit is
            // still repainted.
            for (const auto& run : traces.flashPixels)
                traces.flashArea.add(run.toFloat().transformedBy(toComponent).getSmallestIntegerContainer());
            traces.flashArea.consolidate(); // fewer, larger rectangles clip faster
            traces.flashAreaKnown = true;
            // Outside the runs every level looks as the plain picture does.
            traces.blended = traces.plain.createCopy();
        }
        // Only the runs are rewritten, and since blendGlow computes them from plain and bright
        // alone, leftovers of the previous level do not matter.
        if (!juce::exactlyEqual(traces.blendLevel, level))
        {
            blendGlow(traces.plain, traces.bright, traces.blended, traces.flashPixels, level);
            traces.blendLevel = level;
        }
        image = &traces.blended;
    }
    // Dividing by the image's whole-pixel size, not by the scale, makes the picture fill the
    // component where the scaled size was not a whole number.
    g.drawImageTransformed(
        *image, juce::AffineTransform::scale(static_cast<float>(bounds.getWidth()) / imageBounds.getWidth(),
                                             static_cast<float>(bounds.getHeight()) / imageBounds.getHeight()));
}

LayerScope::LayerScope(float curvatureAmount, bool usePeakLine) : Screen(curvatureAmount), peakLine(usePeakLine)
{
    setInterceptsMouseClicks(false, false);
}

void LayerScope::paint(juce::Graphics& g)
{
    paintCachedTraces(g);
}

// The peak line gets denser columns and a wider stroke than the envelope, which zigzags between
// each column's maximum and minimum.
void LayerScope::paintTraces(juce::Graphics& g, float glowLevel) const
{
    clipToOutline(g);
    const auto path =
        tracePath(samples, kScopeYOffset, kScopeYScale, peakLine ? kScopePeakDensity : kScopeEnvelopeDensity, peakLine);
    strokeGlow(g, path, peakLine ? kScopePeakWidth : kScopeEnvelopeWidth, glowLevel);
}

void LayerScope::traceSource(std::vector<float>& source) const
{
    source.push_back(peakLine ? 1.0f : 0.0f);
    source.insert(source.end(), samples.begin(), samples.end());
}

MainDisplay::MainDisplay(float curvatureAmount) : Screen(curvatureAmount)
{
    setWantsKeyboardFocus(true);
}

float MainDisplay::spectrumU(double frequencyHz)
{
    // Band j covers 20 Hz * 1000^(j / 200) to the next band's start and is drawn at value index j.
    const double band = std::log10(frequencyHz / kSpectrumLowestHz) / kSpectrumDecades * kSpectrumBandCount - 0.5;
    const auto share = static_cast<float>(band / (kSpectrumBandCount - 1));
    return (share * kSpectrumSpan + kSpectrumMargin) * 2.0f - 1.0f;
}

// 0 dB gives v = -0.12, and -75 dB or less gives 0.92. paintTraces repeats this formula for the
// curve, so a change here has to be made there too or the grid no longer measures it.
float MainDisplay::spectrumV(float levelDb)
{
    const float q = juce::jlimit(0.0f, 1.0f, (levelDb + kSpectrumFloorDb) / kSpectrumFloorDb);
    return ((1.0f - q) * kSpectrumRange + kSpectrumTop) * 2.0f - 1.0f;
}

juce::String MainDisplay::bodyReadout(float frequencyHz)
{
    const auto note = nearestNote(static_cast<double>(frequencyHz));
    if (!note)
        return {};
    return juce::String(frequencyHz, 1) + " Hz  " + juce::String(noteNameText(*note));
}

// Called twice by paintTraces, lines before the traces and labels after them, so the text stays on
// top. The space taken by handle and readout is worked out in both passes because the time scale
// receives it each time.
void MainDisplay::paintScales(juce::Graphics& g, bool linesPass) const
{
    // Each scale comes with the trace it measures: an empty display stays dark.
    ScalePainter scales { *this, g };
    scales.fontHeight = kMainScaleFont;
    scales.drawLines = linesPass;
    scales.drawLabels = !linesPass;
    if (spectrum.size() >= kMinSpectrumValues)
    {
        scales.frequencyGrid([](double hz) { return spectrumU(hz); }, spectrumV(0.0f), 1.0f, kSpectrumLabelV);
        std::vector<LevelLine> levels;
        for (float db = 0.0f; db > -kSpectrumFloorDb; db -= kSpectrumDbStep)
            levels.push_back({ spectrumV(db), juce::String(juce::roundToInt(db)) + (db < 0.0f ? "" : " dB") });
        scales.levelGrid(levels, kSpectrumMargin * 2.0f - 1.0f, kSpectrumSpan, kSpectrumLevelLabelU);
    }

    juce::Rectangle<float> noteArea;
    if (onExportDrag)
    {
        if (!linesPass)
            paintDragHandle(g);
        noteArea = dragHandleBounds();
    }
    const float readoutU = onExportDrag ? kReadoutBesideHandleU : kReadoutU;
    if (const auto text = bodyReadout(bodyHz); text.isNotEmpty())
        noteArea = noteArea.getUnion(scales.readout(text, readoutU, kTimeLabelV)).expanded(kMainScaleFont, 0.0f);

    const double seconds =
        waveformRate > 0.0 && waveform.size() >= 2 ? static_cast<double>(waveform.size()) / waveformRate : 0.0;
    scales.timeScale(
        seconds, [](float share) { return (share * kColumnSpan + kColumnMargin) * 2.0f - 1.0f; }, kTimeTopV, kWaveZeroV,
        kTimeLabelV, noteArea);
}

// Measures the readout without painting: the one-pixel image only supplies the Graphics that
// ScalePainter needs. Text and position must match those in paintScales for the bounds to hold.
juce::Rectangle<float> MainDisplay::readoutBounds() const
{
    const auto text = bodyReadout(bodyHz);
    if (text.isEmpty())
        return {};
    juce::Image scratch(juce::Image::ARGB, 1, 1, true);
    juce::Graphics g(scratch);
    ScalePainter scales { *this, g };
    scales.drawLabels = false;
    return scales.readout(text, onExportDrag ? kReadoutBesideHandleU : kReadoutU, kTimeLabelV);
}

juce::Rectangle<float> MainDisplay::dragHandleBounds() const
{
    return juce::Rectangle<float>(kDragHandleSize, kDragHandleSize).withCentre(toScreen(kDragHandleU, kTimeLabelV));
}

// A plain press triggers at once. A press on the handle or with Alt, Ctrl or Command held is kept
// pending: mouseDrag turns it into one export, or mouseUp into a late trigger if the mouse hardly
// moved. Without an onExportDrag callback there is no pending state and the modifiers are ignored.
void MainDisplay::mouseDown(const juce::MouseEvent& e)
{
    exportStarted = false;
    exportPress = onExportDrag && (e.mods.isAltDown() || e.mods.isCtrlDown() || e.mods.isCommandDown() ||
                                   dragHandleBounds().expanded(kDragHandleSlack).contains(e.position));
    if (!exportPress && onTrigger)
        onTrigger();
}

void MainDisplay::mouseDrag(const juce::MouseEvent& e)
{
    if (!exportPress || exportStarted || e.getDistanceFromDragStart() < kExportDragDistance)
        return;
    // Set before the callback, so drag events arriving while it runs cannot start a second export.
    exportStarted = true;
    onExportDrag();
}

void MainDisplay::mouseUp(const juce::MouseEvent&)
{
    const bool fire = exportPress && !exportStarted;
    exportPress = false;
    if (fire && onTrigger)
        onTrigger();
}

void MainDisplay::mouseMove(const juce::MouseEvent& e)
{
    const bool overHandle = onExportDrag && dragHandleBounds().expanded(kDragHandleSlack).contains(e.position);
    setMouseCursor(overHandle ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void MainDisplay::paintDragHandle(juce::Graphics& g) const
{
    // A sheet with a downward arrow: the kick as a file to take away.
    const auto box = dragHandleBounds();
    g.setColour(accentColour.withAlpha(kDragHandleAlpha));
    g.drawRoundedRectangle(box, kDragHandleCorner, kDragHandleLine);
    const auto inner = box.reduced(box.getWidth() * 0.28f);
    juce::Path arrow;
    arrow.startNewSubPath(inner.getCentreX(), inner.getY());
    arrow.lineTo(inner.getCentreX(), inner.getBottom());
    arrow.startNewSubPath(inner.getX(), inner.getCentreY() + inner.getHeight() * 0.1f);
    arrow.lineTo(inner.getCentreX(), inner.getBottom());
    arrow.lineTo(inner.getRight(), inner.getCentreY() + inner.getHeight() * 0.1f);
    g.strokePath(arrow,
                 juce::PathStrokeType(kDragHandleLine, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

bool MainDisplay::keyPressed(const juce::KeyPress& key)
{
    // Space with a modifier is left to others, as returning false passes the key on.
    if (key.getKeyCode() != juce::KeyPress::spaceKey || key.getModifiers().isAnyModifierKeyDown())
        return false;
    focusMark.keyUsed(*this);
    if (onTrigger)
        onTrigger();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> MainDisplay::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                               [this]
                                               {
                                                   if (onTrigger)
                                                       onTrigger();
                                               }));
}

void MainDisplay::focusGained(FocusChangeType cause)
{
    focusMark.gained(*this, cause);
}

void MainDisplay::focusLost(FocusChangeType)
{
    focusMark.lost(*this);
}

// The factor toScreen would use at this column with v at -1 or 1. One value for the whole line
// keeps the cursor straight.
float MainDisplay::cursorK(float position) const
{
    const float u = (position * kColumnSpan + kColumnMargin) * 2.0f - 1.0f;
    return (u * u + 1.0f) * curvature + 1.0f;
}

float MainDisplay::cursorX(float position) const
{
    const float u = (position * kColumnSpan + kColumnMargin) * 2.0f - 1.0f;
    return (u * cursorK(position) + 1.0f) * static_cast<float>(getWidth()) * 0.5f;
}

// With a curvature of 0.05 and a height of 200, the line at position 0.5 runs from -5 to 205, past
// both edges; paint clips it to the outline.
juce::Line<float> MainDisplay::cursorLine() const
{
    const float k = cursorK(playhead);
    const float x = cursorX(playhead);
    const float h = static_cast<float>(getHeight());
    return { x, (1.0f - k) * h * 0.5f, x, (k + 1.0f) * h * 0.5f };
}

juce::Rectangle<int> MainDisplay::cursorArea(float position) const
{
    // Written as a negated range check so that NaN also counts as no cursor. paint draws the line
    // for the same open range, so 0 and 1 both mean hidden.
    if (!(position > 0.0f && position < 1.0f))
        return {};
    const float x = cursorX(position);
    // The line's half width and the smoothing of a device pixel either side, at any editor size.
    constexpr float kReach = kCursorWidth * 0.5f + 2.0f;
    return juce::Rectangle<float>(x - kReach, 0.0f, 2.0f * kReach, static_cast<float>(getHeight()))
        .getSmallestIntegerContainer()
        .getIntersection(getLocalBounds());
}

void MainDisplay::movePlayhead(float position)
{
    // Taken before the position changes, so the old line is erased as well as the new one drawn.
    const auto before = cursorArea(playhead);
    playhead = position;
    const auto after = cursorArea(playhead);
    if (!before.isEmpty())
        repaint(before);
    if (!after.isEmpty())
        repaint(after);
}

// The sizes are included so that the boundary between waveform and spectrum counts: the same
// numbers split differently compare unequal. Rate and body frequency change the labels, and the
// callback decides whether the handle is drawn. The playhead stays out, since paint draws it over
// the cached picture.
void MainDisplay::traceSource(std::vector<float>& source) const
{
    source.push_back(static_cast<float>(waveform.size()));
    source.insert(source.end(), waveform.begin(), waveform.end());
    source.push_back(static_cast<float>(spectrum.size()));
    source.insert(source.end(), spectrum.begin(), spectrum.end());
    source.push_back(static_cast<float>(waveformRate));
    source.push_back(bodyHz);
    source.push_back(onExportDrag ? 1.0f : 0.0f);
}

void MainDisplay::paint(juce::Graphics& g)
{
    paintCachedTraces(g);

    if (playhead > 0.0f && playhead < 1.0f)
    {
        // Saved so that the outline clip ends with the cursor and does not apply to the focus
        // ring.
        g.saveState();
        clipToOutline(g);
        g.setColour(traceColour.withAlpha(kCursorAlpha));
        g.drawLine(cursorLine(), kCursorWidth);
        g.restoreState();
    }

    if (focusMark.isShown())
    {
        // Just inside the screen's edge, so the whole ring shows through the glass.
        const float w = static_cast<float>(getWidth());
        const float h = static_cast<float>(getHeight());
        const float inset = 2.0f * kFocusOutlineInset;
        auto ring = screenOutline();
        // Shrinks the outline about its centre: at a width of 300 the factor is 294 / 300, which
        // leaves 3 units on either side.
        ring.applyTransform(juce::AffineTransform::scale((w - inset) / w, (h - inset) / h, w * 0.5f, h * 0.5f));
        drawFocusRing(g, ring, kFocusUnderGlassWeight);
    }
}

void MainDisplay::paintTraces(juce::Graphics& g, float glowLevel) const
{
    clipToOutline(g);
    paintScales(g, true);

    strokeGlow(g, tracePath(waveform, kWaveYOffset, kWaveYScale, kWaveDensity, false), kWaveWidth, glowLevel);

    if (spectrum.size() >= kMinSpectrumValues)
    {
        const auto m = static_cast<float>(spectrum.size() - 1);
        juce::Path line;
        juce::Path area;
        const float firstU = kSpectrumMargin * 2.0f - 1.0f;
        area.startNewSubPath(toScreen(firstU, 1.0f));
        for (size_t i = 0; i < spectrum.size(); ++i)
        {
            const float q = juce::jlimit(0.0f, 1.0f, (spectrum[i] + kSpectrumFloorDb) / kSpectrumFloorDb);
            const float u = (static_cast<float>(i) * kSpectrumSpan / m + kSpectrumMargin) * 2.0f - 1.0f;
            const float v = ((1.0f - q) * kSpectrumRange + kSpectrumTop) * 2.0f - 1.0f;
            const auto p = toScreen(u, v);
            if (i == 0)
                line.startNewSubPath(p);
            else
                line.lineTo(p);
            area.lineTo(p);
        }
        // The last point stands at (0.976 + 0.012) * 2 - 1 = 0.976, the span itself. That holds
        // only while the span equals 1 minus twice the margin.
        area.lineTo(toScreen(kSpectrumSpan, 1.0f));
        area.closeSubPath();

        const float h = static_cast<float>(getHeight());
        g.setGradientFill(juce::ColourGradient(traceColour.withAlpha(kSpectrumFillTopAlpha), 0.0f, kSpectrumFillTop * h,
                                               traceColour.withAlpha(kSpectrumFillBottomAlpha), 0.0f, h, false));
        g.fillPath(area);
        strokeGlow(g, line, kSpectrumWidth, glowLevel);
        g.setColour(traceColour.withAlpha(kEchoAlpha));
        g.strokePath(line, juce::PathStrokeType(kEchoWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                     juce::AffineTransform::translation(0.0f, kEchoDrop));
    }

    paintScales(g, false);
}

EqDisplay::EqDisplay(float curvatureAmount) : Screen(curvatureAmount)
{
    // The curve is costly to stroke; keep the last rendering until the display changes, so the meters
    // that repaint near it 30 times a second only copy it.
    setBufferedToImage(true);
}

// 0 dB sits on the centre line at v = 0 and +12 dB at (0.5 - 0.336) * 2 - 1 = -0.672. Nothing is
// clamped, so larger sums run on towards the edge.
float EqDisplay::gainToV(float gainDb)
{
    return (0.5f - gainDb / kEqScaleDb * kEqScaleShare) * 2.0f - 1.0f;
}

// Compares along the flat logarithmic axis, ignoring the screen's curve: 200 Hz counts as a third
// of the width. On a tie the lower index wins, because only a smaller distance replaces the best.
int EqDisplay::bandNearest(float x) const
{
    int best = 0;
    float bestDistance = 0.0f;
    for (int b = 0; b < kNumBands; ++b)
    {
        const float position = std::log10(bandFreqs[static_cast<size_t>(b)] / static_cast<float>(kEqLowestHz)) /
                               static_cast<float>(kEqDecades) * static_cast<float>(getWidth());
        const float distance = std::abs(x - position);
        if (b == 0 || distance < bestDistance)
        {
            best = b;
            bestDistance = distance;
        }
    }
    return best;
}

float EqDisplay::handleU(int band) const
{
    return std::log10(bandFreqs[static_cast<size_t>(band)] / static_cast<float>(kEqLowestHz)) /
               static_cast<float>(kEqDecades) * 2.0f -
           1.0f;
}

// Reads the summed response of all bands, so the handle rides on the drawn curve and not at its
// own band's gain.
juce::Point<float> EqDisplay::handleCentre(const EqCurve& bands, int band) const
{
    const float u = handleU(band);
    return toScreen(u, gainToV(bands.gainDb(static_cast<double>(bandFreqs[static_cast<size_t>(band)]))));
}

float EqDisplay::vAtHeight(float u, float y) const
{
    // y = (v k + 1) h / 2 with k = (u^2 + v^2) c + 1: solve c v^3 + (1 + c u^2) v = 2 y / h - 1, which
    // rises steadily in v, by Newton's method.
    const float target = 2.0f * y / static_cast<float>(juce::jmax(1, getHeight())) - 1.0f;
    // Dropping the cubic term gives the starting point, which is already exact for a flat screen.
    const float linear = 1.0f + curvature * u * u;
    float v = target / linear;
    constexpr int kNewtonSteps = 6; // from this start, converged to float precision in three or four
    for (int i = 0; i < kNewtonSteps; ++i)
        v -= (curvature * v * v * v + linear * v - target) / (3.0f * curvature * v * v + linear);
    return v;
}

// Tells how much of a band's gain shows at its handle, measured by raising that band alone by 12
// dB. If the curve rises by 9 dB there, the share is 0.75, and a drag of 3 dB on screen has to
// change the gain by 4 dB.
float EqDisplay::handleShare(int band) const
{
    if (band < 0 || band >= kNumBands)
        return 1.0f;
    EngineParams flat;
    EngineParams raised;
    // Indexed by band, so the order must match bandFreqs and the parameter table.
    float* gains[] = { &raised.eqLow, &raised.eqLowMid, &raised.eqHighMid, &raised.eqHigh };
    *gains[band] = kEqMaxDragDb;
    const auto f = static_cast<double>(bandFreqs[static_cast<size_t>(band)]);
    const float share = (EqCurve(raised).gainDb(f) - EqCurve(flat).gainDb(f)) / kEqMaxDragDb;
    // A handle that hardly moves with its band (moved far from it) would make drags leap.
    constexpr float kMinShare = 0.1f;
    return share >= kMinShare ? share : 1.0f;
}

void EqDisplay::mouseDown(const juce::MouseEvent& e)
{
    if (dragging) // another button while one drag runs
        return;
    dragBand = bandNearest(e.position.x);
    if (!bandGain)
        return;
    dragging = true;
    // Everything a drag is measured against is fixed at the press; mouseDrag does not build on the
    // previous step, so rounding cannot pile up.
    dragStartGain = bandGain(dragBand);
    lastDragGain = dragStartGain;
    // Measured in the band's own column whatever the mouse's x, here and in mouseDrag, so sideways
    // movement leaves the gain alone.
    dragStartV = vAtHeight(handleU(dragBand), e.position.y);
    dragShare = handleShare(dragBand);
    if (onDragStart)
        onDragStart(dragBand);
}

void EqDisplay::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging || !onBandDrag)
        return;
    // The handle moves as far as the mouse: its rise in dB on the screen's scale, undone through the
    // share of the band's gain the handle shows. Relative to the press, so grabbing moves nothing.
    const float v = vAtHeight(handleU(dragBand), e.position.y);
    // Inverts gainToV: a move of 0.28 in v is 0.28 * 0.5 / 0.42 * 15 = 5 dB on screen. With a
    // share of 0.75 the band changes by 6.67 dB, before the limit of 12 dB either way applies.
    const float handleRiseDb = (dragStartV - v) * 0.5f / kEqScaleShare * kEqScaleDb;
    const float gain = juce::jlimit(-kEqMaxDragDb, kEqMaxDragDb, dragStartGain + handleRiseDb / dragShare);
    // Steps that leave the gain unchanged, such as pulling on past the limit, are not reported.
    if (juce::exactlyEqual(gain, lastDragGain))
        return;
    lastDragGain = gain;
    onBandDrag(dragBand, gain);
}

void EqDisplay::mouseUp(const juce::MouseEvent&)
{
    if (!dragging)
        return;
    dragging = false;
    if (onDragEnd)
        onDragEnd(dragBand);
}

void EqDisplay::paintScales(juce::Graphics& g) const
{
    ScalePainter scales { *this, g };
    scales.fontHeight = kEqScaleFont;
    scales.frequencyGrid([](double hz)
                         { return static_cast<float>(std::log10(hz / kEqLowestHz) / kEqDecades * 2.0 - 1.0); },
                         -1.0f, 1.0f, kEqLabelV);
    std::vector<LevelLine> levels;
    for (float db = kEqGridDb; db >= -kEqGridDb; db -= kEqDbStep)
        levels.push_back({ gainToV(db), (db > 0.0f ? "+" : "") + juce::String(juce::roundToInt(db)) });
    scales.levelGrid(levels, -1.0f, 1.0f, kEqLevelLabelU);
}

void EqDisplay::paint(juce::Graphics& g)
{
    if (!curve)
        return;
    // Asked once per paint, so curve, fill and handles show the same settings.
    const EqCurve bands = curve();

    clipToOutline(g);
    paintScales(g);

    const int n = std::max(getWidth(), kMinEqPoints);
    juce::Path line;
    juce::Path area;
    area.startNewSubPath(toScreen(-1.0f, 1.0f));
    for (int i = 0; i <= n; ++i)
    {
        const double share = static_cast<double>(i) / n;
        const double f = kEqLowestHz * std::pow(1000.0, share);
        const auto p = toScreen(static_cast<float>(share) * 2.0f - 1.0f, gainToV(bands.gainDb(f)));
        if (i == 0)
            line.startNewSubPath(p);
        else
            line.lineTo(p);
        area.lineTo(p);
    }
    area.lineTo(toScreen(1.0f, 1.0f));
    area.closeSubPath();

    g.setColour(traceColour.withAlpha(kEqFillAlpha));
    g.fillPath(area);
    strokeGlow(g, line, kEqCurveWidth);

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto centre = handleCentre(bands, band);
        g.setColour(traceColour.withAlpha(kHandleAlpha));
        g.fillEllipse(juce::Rectangle<float>(kHandleDiameter, kHandleDiameter).withCentre(centre));
        g.setColour(coreColour);
        g.fillEllipse(juce::Rectangle<float>(kHandleCoreDiameter, kHandleCoreDiameter).withCentre(centre));
    }
}

// The row's rectangle places the component, rounded outward to whole pixels, while paint uses the
// pivot as a point in the component's own coordinates.
VuNeedle::VuNeedle(const VuNeedleEntry& row) : pivotX(row.pivotX), pivotY(row.pivotY), length(row.length)
{
    setBounds(enclosing(row.x, row.y, row.w, row.h));
    setInterceptsMouseClicks(false, false);
}

juce::Point<float> VuNeedle::tip() const
{
    const float angle = vuNeedleAngleRadians(value);
    return { pivotX + length * std::sin(angle), pivotY - length * std::cos(angle) };
}

juce::RectangleList<int> VuNeedle::areaAt(float db) const
{
    // Boxes along the line keep a slanted needle's repaint near it; the reach takes in the wider shadow
    // and the smoothing of a device pixel either side at any editor size.
    constexpr int kSegments = 4;
    constexpr float kReach = kNeedleShadowWidth * 0.5f + 2.0f;
    const float angle = vuNeedleAngleRadians(db);
    const juce::Point<float> pivot { pivotX, pivotY };
    const juce::Point<float> end { pivotX + length * std::sin(angle), pivotY - length * std::cos(angle) };
    const juce::Point<float> shadowStart { pivotX + kNeedleShadowDx, pivotY + kNeedleShadowPivotDy };
    const juce::Point<float> shadowEnd { end.x + kNeedleShadowDx, end.y + kNeedleShadowTipDy };
    juce::RectangleList<int> area;
    // Cuts the needle and its shadow into quarters and boxes each pair together. A needle at 45
    // degrees then repaints four small boxes along the diagonal instead of one large square.
    for (int i = 0; i < kSegments; ++i)
    {
        const float t0 = static_cast<float>(i) / kSegments;
        const float t1 = static_cast<float>(i + 1) / kSegments;
        const auto box = juce::Rectangle<float>(pivot + (end - pivot) * t0, pivot + (end - pivot) * t1)
                             .getUnion(juce::Rectangle<float>(shadowStart + (shadowEnd - shadowStart) * t0,
                                                              shadowStart + (shadowEnd - shadowStart) * t1))
                             .expanded(kReach)
                             .getSmallestIntegerContainer()
                             .getIntersection(getLocalBounds());
        if (!box.isEmpty())
            area.add(box);
    }
    return area;
}

void VuNeedle::moveTo(float db)
{
    // The old position must be repainted before value is overwritten, or a trace of the needle
    // could stay behind.
    for (const auto& box : areaAt(value))
        repaint(box);
    value = db;
    for (const auto& box : areaAt(value))
        repaint(box);
}

void VuNeedle::paint(juce::Graphics& g)
{
    const auto end = tip();
    g.setColour(needleShadow);
    g.drawLine(pivotX + kNeedleShadowDx, pivotY + kNeedleShadowPivotDy, end.x + kNeedleShadowDx,
               end.y + kNeedleShadowTipDy, kNeedleShadowWidth);
    g.setColour(needleColour);
    g.drawLine(pivotX, pivotY, end.x, end.y, kNeedleWidth);
}

// Designs the filters once so that gainDb can be asked for many frequencies cheaply. The fixed
// rate makes the picture independent of the host's sample rate.
EqCurve::EqCurve(const EngineParams& params)
{
    dsp::designEqBands(set, params.eqLow, params.eqLowMid, params.eqHighMid, params.eqHigh, kEqDesignRate);
}

// Evaluates each biquad on the unit circle at this frequency, with the leading denominator
// coefficient taken as 1, and adds the bands in decibels because filters in series multiply. The
// floors keep a zero in either polynomial from giving infinity; one band can fall to -180 dB at
// most.
float EqCurve::gainDb(double frequencyHz) const
{
    const double w = 2.0 * juce::MathConstants<double>::pi * frequencyHz / kEqDesignRate;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = std::polar(1.0, -2.0 * w);
    double sumDb = 0.0;
    for (const auto& band : set.bands)
    {
        const auto num =
            static_cast<double>(band.b0) + static_cast<double>(band.b1) * z1 + static_cast<double>(band.b2) * z2;
        const auto den = 1.0 + static_cast<double>(band.a1) * z1 + static_cast<double>(band.a2) * z2;
        const double magnitude = std::sqrt(std::norm(num) / std::max(std::norm(den), kMinDenominator));
        sumDb += 20.0 * std::log10(std::max(magnitude, kMinMagnitude));
    }
    return static_cast<float>(sumDb);
}

// Designs the filters on every call; to ask for several frequencies, keep one EqCurve.
float eqResponseDb(const EngineParams& params, double frequencyHz)
{
    return EqCurve(params).gainDb(frequencyHz);
}

namespace
{
juce::RangedAudioParameter* eqBandParameter(juce::AudioProcessorValueTreeState& tree, int band)
{
    // The four band gains follow each other in the parameter table, lowest band first.
    const int first = findParamIndex("eq_low");
    const auto& table = paramSpecs();
    if (first < 0 || band < 0 || band >= EqDisplay::kNumBands || static_cast<size_t>(first + band) >= table.size())
        return nullptr;
    return tree.getParameter(table[static_cast<size_t>(first + band)].id);
}
} // namespace

// Snaps in decibels first and then converts, as the host takes values from 0 to 1. It opens no
// gesture; that is up to begin and end.
void setEqBandGain(juce::AudioProcessorValueTreeState& tree, int band, float gainDb)
{
    auto* parameter = eqBandParameter(tree, band);
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    parameter->setValueNotifyingHost(range.convertTo0to1(range.snapToLegalValue(gainDb)));
}

EqBandGestures::EqBandGestures(juce::AudioProcessorValueTreeState& parameterTree) : tree(parameterTree)
{
}

// Closes a gesture still open, so the host is not left waiting for its end. The parameters must
// therefore outlive this object.
EqBandGestures::~EqBandGestures()
{
    end(activeBand);
}

// The callbacks capture this, so the object has to stay in place and alive for as long as the
// display can call them.
void EqBandGestures::attachTo(EqDisplay& display)
{
    display.bandGain = [this](int band) { return gainDb(band); };
    display.onDragStart = [this](int band) { begin(band); };
    display.onBandDrag = [this](int band, float gain) { drag(band, gain); };
    display.onDragEnd = [this](int band) { end(band); };
}

juce::RangedAudioParameter* EqBandGestures::parameterFor(int band) const
{
    return eqBandParameter(tree, band);
}

float EqBandGestures::gainDb(int band) const
{
    const auto* parameter = parameterFor(band);
    return parameter != nullptr ? parameter->convertFrom0to1(parameter->getValue()) : 0.0f;
}

void EqBandGestures::begin(int band)
{
    // Closes a gesture left open by an earlier press, so that begins and ends stay paired.
    end(activeBand);
    active = parameterFor(band);
    if (active == nullptr)
        return;
    activeBand = band;
    active->beginChangeGesture();
}

void EqBandGestures::drag(int band, float gain)
{
    setEqBandGain(tree, band, gain);
}

// Ignores a band other than the active one, and a second call too, since the first clears active.
// begin and the destructor pass activeBand itself, so for them only an open gesture matters.
void EqBandGestures::end(int band)
{
    if (active == nullptr || band != activeBand)
        return;
    active->endChangeGesture();
    active = nullptr;
    activeBand = -1;
}

} // namespace karun::ui
