/*
 * Paints the unlit parts of the panel's displays: the tube screens with their bezels and bowed
 * grid, the read-out window, the reduction meter windows and the glass that lies over a display. A
 * screen's shape comes from two mappings: one bends the grid lines outwards, the other gives the
 * rounded outline that the face is clipped to. The painters work from back to front, so a later
 * fill hides the middle of an earlier one and leaves its edge as a rim. Positions come from the
 * layout data or the arguments, and nothing is remembered between calls.
 */
#include "tools/artwork/Screens.h"

#include <cmath>

namespace karun::artwork
{
using namespace karun::ui;

namespace
{

// Maps tube coordinates, -1 to 1 on both axes with 0 at the centre, into r and pushes points
// outwards by the square of their distance from the centre. With a width of 200 and a curvature of
// 0.05, the point u = 1, v = 0 gets k = 1.05 and lands at x = 205, which is 5 past the right edge.
// Callers therefore need a clip when the curvature is positive.
juce::Point<float> barrel(juce::Rectangle<float> r, float curvature, float u, float v)
{
    const float k = (u * u + v * v) * curvature + 1.0f;
    return { r.getX() + (u * k + 1.0f) * r.getWidth() * 0.5f, r.getY() + (v * k + 1.0f) * r.getHeight() * 0.5f };
}

// Position of step i of n across the tube, from -1 to 1.
float across(int i, int n)
{
    // Both counts become floats before the division, as an integer division would give 0 for every
    // i below n. Step 1 of 4 gives -0.5; n must not be 0.
    return static_cast<float>(i) / static_cast<float>(n) * 2.0f - 1.0f;
}

// One graticule line, a column at u = `at` or a row at v = `at`, bowed like the traces.
juce::Path graticuleLine(juce::Rectangle<float> r, float curvature, float at, bool column)
{
    // A bowed line can't be drawn from its two ends alone, so it is built from 60 short segments,
    // which take 61 points.
    constexpr int kSteps = 60;
    juce::Path line;
    for (int k = 0; k <= kSteps; ++k)
    {
        const float along = across(k, kSteps);
        const auto pt = column ? barrel(r, curvature, at, along) : barrel(r, curvature, along, at);
        k == 0 ? line.startNewSubPath(pt) : line.lineTo(pt);
    }
    return line;
}

// Three nested shapes round r: a soft shadow, a rim that is dark above and lighter below so that
// it looks sunk in, and a black inset. The inset still reaches 4 units beyond r, so a dark gap
// stays between rim and face.
void drawScreenBezel(juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto bezel = r.expanded(6.0f);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillRoundedRectangle(bezel.translated(0.0f, 1.5f).expanded(1.0f), 9.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0c0d0f), 0.0f, bezel.getY(), juce::Colour(0xff3a3b3f), 0.0f,
                                           bezel.getBottom(), false));
    g.fillRoundedRectangle(bezel, 8.0f);
    g.setColour(juce::Colour(0xff070809));
    g.fillRoundedRectangle(bezel.reduced(2.0f), 7.0f);
}

} // namespace

// Squircle of the displays, the same shape the display widgets clip to.
juce::Path squircle(juce::Rectangle<float> r)
{
    // The cube roots of cosine and sine trace the curve x^6 + y^6 = 1, scaled to r. At 45 degrees
    // the cosine 0.707 becomes 0.891, so the outline goes much further into the corners than an
    // ellipse but still touches the middle of each side.
    constexpr int kPoints = 240;
    juce::Path p;
    for (int i = 0; i < kPoints; ++i)
    {
        const float t = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(kPoints);
        const float ct = std::cos(t);
        const float st = std::sin(t);
        const float x = ((ct < 0.0f ? -1.0f : 1.0f) * std::cbrt(std::abs(ct)) + 1.0f) * r.getWidth() * 0.5f;
        const float y = ((st < 0.0f ? -1.0f : 1.0f) * std::cbrt(std::abs(st)) + 1.0f) * r.getHeight() * 0.5f;
        if (i == 0)
            p.startNewSubPath(r.getX() + x, r.getY() + y);
        else
            p.lineTo(r.getX() + x, r.getY() + y);
    }
    // The loop stops one step short of the full turn, and closing the path draws the last segment
    // without a duplicate point.
    p.closeSubPath();
    return p;
}

// A recessed bezel and the dark tube face of one display, with a faint graticule bowed like the traces.
void drawScreen(juce::Graphics& g, const ScreenEntry& s, int columns, int rows)
{
    const juce::Rectangle<float> r { s.x, s.y, s.w, s.h };
    drawScreenBezel(g, r);

    const auto face = squircle(r);
    g.setColour(juce::Colour(0xff1a1c20));
    // Stroked before the clip is set, so the outer half of the line stays visible round the face.
    g.strokePath(face, juce::PathStrokeType(1.6f));
    // The clip to the face must end with this function, hence the saved state; it cuts off the
    // bowed grid lines where they run past the outline.
    g.saveState();
    g.reduceClipRegion(face);
    // A radial gradient whose radius is the distance from the centre to a corner, so the screen
    // colour is fully reached just at the corners of r.
    juce::ColourGradient glow(juce::Colour(0xff0b141f), r.getCentreX(), r.getCentreY(), kScreenColour, r.getX(),
                              r.getY(), true);
    g.setGradientFill(glow);
    g.fillRect(r);

    g.setColour(kAccent.withAlpha(0.075f));
    // Starts at 1 and stops before the count, because steps 0 and n would lie on the edges. Ten
    // columns give nine lines, from -0.8 to 0.8.
    for (int i = 1; i < columns; ++i)
        g.strokePath(graticuleLine(r, s.curvature, across(i, columns), true), juce::PathStrokeType(0.5f));
    for (int i = 1; i < rows; ++i)
        g.strokePath(graticuleLine(r, s.curvature, across(i, rows), false), juce::PathStrokeType(0.5f));
    // inner shadow along the rim of the tube
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // The clip hides the outer half of this stroke, so 2.5 of its 5 units darken the face.
    g.strokePath(face, juce::PathStrokeType(5.0f));
    g.restoreState();
}

void drawReadoutWindow(juce::Graphics& g)
{
    // The width is fixed here and doesn't follow the width of readoutArea; position and height do.
    const juce::Rectangle<float> win { readoutArea.x - 6.0f, readoutArea.y - 1.0f, 118.0f, readoutArea.h + 2.0f };
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0c0d0f), 0.0f, win.getY(), juce::Colour(0xff3a3b3f), 0.0f,
                                           win.getBottom(), false));
    g.fillRoundedRectangle(win.expanded(2.0f), 4.0f);
    g.setColour(kScreenColour);
    g.fillRoundedRectangle(win, 3.0f);
}

void drawReductionMeterWindows(juce::Graphics& g)
{
    for (const auto& row : reductionMeterTable)
    {
        // The right end of the row is left free for the value, so the bar and its segments share
        // just the remaining width.
        const juce::Rectangle<float> bar { row.x, row.y, row.w - kReductionValueWidth, row.h };
        const auto win = bar.expanded(2.0f, 1.0f);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0c0d0f), 0.0f, win.getY(), juce::Colour(0xff3a3b3f),
                                               0.0f, win.getBottom(), false));
        g.fillRoundedRectangle(win.expanded(1.5f), 3.0f);
        g.setColour(kScreenColour);
        g.fillRoundedRectangle(win, 2.0f);
        // Unlit segments, so the bar reads as a row of lamps when dark.
        const float pitch = bar.getWidth() / static_cast<float>(kReductionSegments);
        // Each segment is 1.2 narrower than its pitch, which leaves the gap between lamps: a bar
        // of 120 with 20 segments would have a pitch of 6 and lamps 4.8 wide.
        g.setColour(kAccent.withAlpha(0.07f));
        for (int i = 0; i < kReductionSegments; ++i)
            g.fillRect(juce::Rectangle<float>(bar.getX() + pitch * static_cast<float>(i), bar.getY() + 2.0f,
                                              pitch - 1.2f, bar.getHeight() - 4.0f));
    }
}

// Strength scales the tint and the highlights but not the dark rim, so at 0 the rim shading is
// still drawn. The products are used as alpha values and have to stay between 0 and 1.
void drawGlass(juce::Graphics& g, juce::Rectangle<float> r, const juce::Path& shape, float strength)
{
    // This clip stays on g after the return, so a caller that goes on drawing outside the shape
    // has to save and restore the state round the call.
    g.reduceClipRegion(shape);
    g.setColour(juce::Colour(0xffb8d8ff).withAlpha(0.025f * strength));
    g.fillPath(shape);
    // diagonal sheen over the upper left part
    juce::Path sheen;
    sheen.startNewSubPath(r.getX(), r.getY());
    sheen.lineTo(r.getX() + r.getWidth() * 0.62f, r.getY());
    sheen.lineTo(r.getX() + r.getWidth() * 0.30f, r.getBottom());
    sheen.lineTo(r.getX(), r.getBottom());
    sheen.closeSubPath();
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.085f * strength), r.getX(), r.getY(),
                                           juce::Colours::white.withAlpha(0.0f), r.getX() + r.getWidth() * 0.35f,
                                           r.getY() + r.getHeight() * 0.8f, false));
    g.fillPath(sheen);
    // a narrow bright streak
    juce::Path streak;
    streak.startNewSubPath(r.getX() + r.getWidth() * 0.66f, r.getY());
    streak.lineTo(r.getX() + r.getWidth() * 0.72f, r.getY());
    streak.lineTo(r.getX() + r.getWidth() * 0.50f, r.getBottom());
    streak.lineTo(r.getX() + r.getWidth() * 0.44f, r.getBottom());
    streak.closeSubPath();
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.05f * strength), 0.0f, r.getY(),
                                           juce::Colours::white.withAlpha(0.0f), 0.0f, r.getBottom(), false));
    g.fillPath(streak);
    // curved top reflection and darker rim, which give the glass its depth
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.10f * strength), 0.0f, r.getY(),
                                           juce::Colours::white.withAlpha(0.0f), 0.0f, r.getY() + r.getHeight() * 0.18f,
                                           false));
    g.fillRect(r.withHeight(r.getHeight() * 0.18f));
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    // Half of the stroke falls outside the clip: with a shorter side of 100 it is 6 wide and 3 of
    // that shows. The thin light line follows so that the dark rim doesn't cover it.
    g.strokePath(shape, juce::PathStrokeType(juce::jmin(r.getWidth(), r.getHeight()) * 0.06f));
    g.setColour(juce::Colours::white.withAlpha(0.12f * strength));
    g.strokePath(shape, juce::PathStrokeType(0.8f));
}

} // namespace karun::artwork
