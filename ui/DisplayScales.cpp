/*
 * Draws faint grid lines, time ticks, their labels and a read-out on a curved screen. Positions
 * arrive as (u, v) and go through screen.toScreen: lines by way of curve() and stroke(), scale
 * labels by way of labelBox() and label(). The drawLines and drawLabels flags suppress only the
 * drawing, not the geometry, so the same calls can be made once beneath the traces and once above
 * them. The rectangle from readout() can be handed to timeScale() as the area its labels must
 * avoid.
 */
#include "ui/DisplayScales.h"

#include "ui/KarunLookAndFeel.h"
#include "ui/Screens.h"

#include <cmath>

namespace karun::ui
{
namespace
{
// Faint enough that every trace, glow and fill stays on top of and readable through them.
constexpr juce::uint8 kGridAlpha = 0x1c;
constexpr juce::uint8 kLabelAlpha = 0x66;
constexpr juce::uint8 kReadoutAlpha = 0xe6;
constexpr juce::uint8 kReadoutShadowAlpha = 0x99;
constexpr juce::uint8 kReadoutBackingAlpha = 0xc8;
constexpr float kReadoutPadX = 3.0f; // units
constexpr float kReadoutPadY = 1.0f;
constexpr float kReadoutCorner = 2.5f;
constexpr float kGridWidth = 0.5f;
// Segments per grid line, so each path has 17 points; more follow the bend of the screen more
// closely.
constexpr int kCurvePoints = 16;
constexpr float kLabelGap = 1.5f; // between a line and its label, units
// Bounds the search in labelBox(), which ends even if no position fits.
constexpr int kMaxNudges = 40;    // units
constexpr int kMaxTicks = 8;
constexpr double kStepMantissas[] = { 1.0, 2.0, 5.0 };
constexpr double kFinestStepMs = 10.0;
constexpr double kKilo = 1000.0;
} // namespace

juce::String frequencyLabel(double hz)
{
    // Whole thousands get no decimals and others get one: 2000 gives "2k", 1500 gives "1.5k".
    // Below 1000 the value is rounded to an integer.
    if (hz >= kKilo)
        return juce::String(hz / kKilo, juce::exactlyEqual(std::fmod(hz, kKilo), 0.0) ? 0 : 1) + "k";
    return juce::String(juce::roundToInt(hz));
}

// Tries 10, 20, 50, 100 and so on until the length divides into at most eight steps. For 0.5 s,
// 500 ms gives 50, 25 and 10 steps before 100 ms gives 5 and is returned. Negative lengths count
// as 0 and yield 10 ms.
double timeTickStepMs(double seconds)
{
    const double totalMs = std::max(seconds, 0.0) * kKilo;
    for (double decade = kFinestStepMs;; decade *= 10.0)
        for (const double m : kStepMantissas)
            if (totalMs / (m * decade) <= kMaxTicks + 1e-9)
                return m * decade;
}

// Samples a straight line in (u, v) and maps each point separately; mapping only the two ends
// would lose the curvature of the screen.
juce::Path ScalePainter::curve(float u0, float v0, float u1, float v1) const
{
    juce::Path path;
    for (int i = 0; i <= kCurvePoints; ++i)
    {
        const float t = static_cast<float>(i) / kCurvePoints;
        const auto p = screen.toScreen(u0 + (u1 - u0) * t, v0 + (v1 - v0) * t);
        if (i == 0)
            path.startNewSubPath(p);
        else
            path.lineTo(p);
    }
    return path;
}

void ScalePainter::stroke(const juce::Path& path) const
{
    if (!drawLines)
        return;
    g.setColour(traceColour.withAlpha(kGridAlpha));
    g.strokePath(path, juce::PathStrokeType(kGridWidth));
}

// Returns a box as wide as the text, vertically centred on the anchor. With right justification
// its right edge sits on the anchor, with left its left edge, otherwise its centre.
juce::Rectangle<float> ScalePainter::labelBox(const juce::String& text, juce::Point<float> anchor,
                                              juce::Justification where) const
{
    const float w = juce::GlyphArrangement::getStringWidth(mediumFont(fontHeight), text);
    juce::Rectangle<float> box(w, fontHeight);
    if (where.testFlags(juce::Justification::right))
        box.setPosition(anchor.x - w, anchor.y - fontHeight * 0.5f);
    else if (where.testFlags(juce::Justification::left))
        box.setPosition(anchor.x, anchor.y - fontHeight * 0.5f);
    else
        box.setCentre(anchor);
    // Labels near the rounded corners move towards the middle until the glass holds them whole.
    const auto outline = screen.screenOutline();
    // The direction is fixed before the loop, so the box moves one way, a unit at a time, and only
    // sideways. It stops once all four corners lie inside the outline, or after 40 units.
    const float towards = box.getCentreX() > static_cast<float>(screen.getWidth()) * 0.5f ? -1.0f : 1.0f;
    for (int i = 0; i < kMaxNudges; ++i)
    {
        if (outline.contains(box.getTopLeft()) && outline.contains(box.getTopRight()) &&
            outline.contains(box.getBottomLeft()) && outline.contains(box.getBottomRight()))
            break;
        box.translate(towards, 0.0f);
    }
    return box;
}

void ScalePainter::label(const juce::String& text, juce::Rectangle<float> box) const
{
    if (!drawLabels)
        return;
    g.setFont(mediumFont(fontHeight));
    g.setColour(traceColour.withAlpha(kLabelAlpha));
    // The extra unit on each side gives the text slack beyond its measured width, and centring
    // keeps it in place.
    g.drawText(text, box.expanded(1.0f, 0.0f), juce::Justification::centred, false);
}

void ScalePainter::frequencyGrid(const std::function<float(double hz)>& uOfHz, float vTop, float vBottom,
                                 float labelV) const
{
    for (const double hz : kGridFrequenciesHz)
    {
        // The caller's function decides where a frequency falls, so the grid shares the mapping of
        // whatever trace it belongs to.
        const float u = uOfHz(hz);
        stroke(curve(u, vTop, u, vBottom));
        const auto text = frequencyLabel(hz);
        label(text, labelBox(text, screen.toScreen(u, labelV), juce::Justification::centred));
    }
}

void ScalePainter::levelGrid(const std::vector<LevelLine>& lines, float uLeft, float uRight, float labelU) const
{
    for (const auto& line : lines)
    {
        stroke(curve(uLeft, line.v, uRight, line.v));
        const auto at = screen.toScreen(labelU, line.v);
        // labelBox() centres on its anchor, so lifting it by half the font height puts the bottom
        // of the box on the line, and half of kLabelGap more leaves 0.75 units of air.
        label(line.label,
              labelBox(line.label, { at.x, at.y - fontHeight * 0.5f - kLabelGap * 0.5f }, juce::Justification::right));
    }
}

void ScalePainter::timeScale(double seconds, const std::function<float(float share)>& uOfShare, float vTop,
                             float vBottom, float labelV, juce::Rectangle<float> avoid) const
{
    // Written as a negation so that NaN is turned away along with zero and negative lengths; the
    // step search would never end on NaN.
    if (!(seconds > 0.0))
        return;
    const double step = timeTickStepMs(seconds);
    const double totalMs = seconds * kKilo;
    bool unitShown = false;
    // Starts at 1 and stops short of the end, so neither edge gets a tick: 500 ms with a 100 ms
    // step draws 100, 200, 300 and 400.
    for (int i = 1; i * step < totalMs; ++i)
    {
        const double ms = i * step;
        const float u = uOfShare(static_cast<float>(ms / totalMs));
        // Stroked before the overlap test, so a tick that loses its label keeps its line.
        stroke(curve(u, vTop, u, vBottom));
        const auto at = screen.toScreen(u, labelV);
        // Only the first label that is placed carries the unit. One skipped for overlap leaves
        // unitShown false, and the next candidate is measured with " ms" again.
        const juce::String text = juce::String(juce::roundToInt(ms)) + (unitShown ? "" : " ms");
        const auto box = labelBox(text, { at.x + kLabelGap, at.y }, juce::Justification::left);
        if (box.intersects(avoid))
            continue;
        unitShown = true;
        label(text, box);
    }
}

juce::Rectangle<float> ScalePainter::readout(const juce::String& text, float u, float v) const
{
    const auto font = mediumFont(readoutHeight);
    const auto at = screen.toScreen(u, v);
    const float w = juce::GlyphArrangement::getStringWidth(font, text);
    // The right edge of the text is at the anchor, so a changing value grows to the left; the
    // backing reaches 3 units further right.
    const juce::Rectangle<float> textBox(at.x - w, at.y - readoutHeight * 0.5f, w, readoutHeight);
    const auto backing = textBox.expanded(kReadoutPadX, kReadoutPadY);
    // The area is returned even in a pass without labels, so callers can lay out around it either
    // way.
    if (!drawLabels)
        return backing;
    // The trace runs under the read-out at full brightness; a dark plate keeps the text legible on it.
    g.setColour(juce::Colours::black.withAlpha(kReadoutBackingAlpha));
    g.fillRoundedRectangle(backing, kReadoutCorner);
    g.setFont(font);
    const auto area = textBox.expanded(1.0f, 0.0f);
    g.setColour(juce::Colours::black.withAlpha(kReadoutShadowAlpha));
    // Four dark copies, each shifted one unit left, right, up or down, outline the text; the
    // coloured copy must come last to lie on top.
    for (const auto& offset : { juce::Point<float>(-1.0f, 0.0f), { 1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.0f } })
        g.drawText(text, area + offset, juce::Justification::centredRight, false);
    g.setColour(accentColour.withAlpha(kReadoutAlpha));
    g.drawText(text, area, juce::Justification::centredRight, false);
    return backing;
}
} // namespace karun::ui
