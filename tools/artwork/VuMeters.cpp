/*
 * Paints the still face of a VU meter, on which a needle can then be drawn. The entry point works
 * out the pivot from the meter's table row, then layers bezel and face, scale, lettering and
 * finally the pivot housing with the shade. The scale gets its angles from the same level-to-angle
 * function as the sample needles of the preview, so marks and needle agree. The order matters,
 * since the face fill would hide the scale and the shade has to darken what lies beneath it.
 */
#include "tools/artwork/VuMeters.h"

namespace karun::artwork
{
using namespace karun::ui;

namespace
{

// Black ink serves the scale up to and including 0, red ink what lies above it.
const juce::Colour kInk { 0xff1c1a16 };
const juce::Colour kRedInk { 0xffb8231a };

// The recessed bezel and the cream face under the scale.
void drawVuBezelAndFace(juce::Graphics& g, juce::Rectangle<float> r)
{
    // The same sunken rim as on the tube screens, with slightly tighter corners.
    const auto bezel = r.expanded(6.0f);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillRoundedRectangle(bezel.translated(0.0f, 1.5f).expanded(1.0f), 7.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0c0d0f), 0.0f, bezel.getY(), juce::Colour(0xff3a3b3f), 0.0f,
                                           bezel.getBottom(), false));
    g.fillRoundedRectangle(bezel, 6.0f);
    g.setColour(juce::Colour(0xff060607));
    g.fillRoundedRectangle(bezel.reduced(2.0f), 5.0f);

    // The light centre sits a little below the middle and the radius reaches the upper left
    // corner. The lower corners are nearer to it, so they stay a bit lighter than the upper ones.
    juce::ColourGradient face(juce::Colour(0xfff4e9c8), r.getCentreX(), r.getY() + r.getHeight() * 0.55f,
                              juce::Colour(0xffae9a6c), r.getX(), r.getY(), true);
    g.setGradientFill(face);
    g.fillRoundedRectangle(r, 3.0f);
}

// The arc from -20 to +5 VU around the needle's pivot, red above 0, with its ticks and numbers.
void drawVuScale(juce::Graphics& g, float px, float py, float arcR)
{
    juce::Path blackArc;
    blackArc.addCentredArc(px, py, arcR, arcR, 0.0f, vuNeedleAngleRadians(-20.0f), vuNeedleAngleRadians(0.0f), true);
    g.setColour(kInk);
    g.strokePath(blackArc, juce::PathStrokeType(0.9f));
    juce::Path redArc;
    // The radius is raised by half the stroke width, so the red band grows outwards from the black
    // line: with arcR = 86 it covers 86 to 89.2 instead of straddling the line.
    redArc.addCentredArc(px, py, arcR + 1.6f, arcR + 1.6f, 0.0f, vuNeedleAngleRadians(0.0f), vuNeedleAngleRadians(5.0f),
                         true);
    g.setColour(kRedInk);
    g.strokePath(redArc, juce::PathStrokeType(3.2f));

    struct Mark
    {
        float db;
        const char* text;
    };
    // Numbers below 0 carry no minus sign, as the legends print one sign in each upper corner. The
    // text is separate from the level, so both have to be changed together.
    static const Mark kMajor[] = { { -20.0f, "20" }, { -10.0f, "10" }, { -7.0f, "7" }, { -5.0f, "5" },
                                   { -3.0f, "3" },   { 0.0f, "0" },    { 3.0f, "+3" }, { 5.0f, "+5" } };
    // Levels that have no number; a value listed in both tables would get two ticks on top of each
    // other.
    static const float kMinor[] = { -15.0f, -6.0f, -4.0f, -2.0f, -1.0f, 1.0f, 2.0f, 4.0f };
    for (const float db : kMinor)
    {
        const float a = vuNeedleAngleRadians(db);
        // The comparison is strict, so the mark at 0 itself stays black.
        g.setColour(db > 0.0f ? kRedInk : kInk);
        g.drawLine({ polar(px, py, arcR, a), polar(px, py, arcR + 3.5f, a) }, 0.7f);
    }
    const auto font = boldFont(9.5f);
    g.setFont(font);
    for (const auto& m : kMajor)
    {
        // Ticks lie on rays from the pivot, from 1.5 inside the arc to 6 outside it, and the
        // number is centred 12 outside. The text box is placed round that point and isn't rotated,
        // so the numbers stay upright.
        const float a = vuNeedleAngleRadians(m.db);
        g.setColour(m.db > 0.0f ? kRedInk : kInk);
        g.drawLine({ polar(px, py, arcR - 1.5f, a), polar(px, py, arcR + 6.0f, a) }, 1.1f);
        const auto t = polar(px, py, arcR + 12.0f, a);
        g.drawText(m.text, juce::Rectangle<float>(t.x - 12.0f, t.y - 5.5f, 24.0f, 11.0f), juce::Justification::centred,
                   false);
    }
}

// "VU" under the arc, the channel in the lower left corner and the signs in the upper corners.
void drawVuLegends(juce::Graphics& g, juce::Rectangle<float> r, float px, const juce::String& channel)
{
    g.setColour(kInk.withAlpha(0.85f));
    g.setFont(boldFont(15.0f, 0.08f));
    // Centred on the pivot rather than on the window, so the letters stay under the arc's middle
    // if the pivot is off centre.
    g.drawText("VU", juce::Rectangle<float>(px - 30.0f, r.getY() + 50.0f, 60.0f, 16.0f), juce::Justification::centred,
               false);
    g.setFont(boldFont(9.0f));
    g.drawText(channel, juce::Rectangle<float>(r.getX() + 8.0f, r.getBottom() - 16.0f, 30.0f, 11.0f),
               juce::Justification::centredLeft, false);
    g.setColour(kRedInk);
    // The boxes of the two signs mirror each other, 6 units in from either side, and use the font
    // set for the channel.
    g.drawText("-", juce::Rectangle<float>(r.getX() + 6.0f, r.getY() + 8.0f, 20.0f, 11.0f),
               juce::Justification::centredLeft, false);
    g.drawText("+", juce::Rectangle<float>(r.getRight() - 26.0f, r.getY() + 8.0f, 20.0f, 11.0f),
               juce::Justification::centredRight, false);
}

// The pivot housing at the bottom edge and the shade the bezel throws on the face.
void drawVuPivotAndShade(juce::Graphics& g, juce::Rectangle<float> r, float px)
{
    g.setColour(juce::Colour(0xff141414));
    g.fillEllipse(px - 13.0f, r.getBottom() - 7.0f, 26.0f, 18.0f);
    // The shade fades out within the top 14 units. Below that the gradient stays transparent, so
    // filling the whole face changes nothing there.
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.35f), 0.0f, r.getY(),
                                           juce::Colours::transparentBlack, 0.0f, r.getY() + 14.0f, false));
    g.fillRoundedRectangle(r, 3.0f);
}

} // namespace

void drawVuFace(juce::Graphics& g, const VuNeedleEntry& n, const juce::String& channel)
{
    const juce::Rectangle<float> r { n.x, n.y, n.w, n.h };
    const float px = n.x + n.pivotX;
    const float py = n.y + n.pivotY;
    drawVuBezelAndFace(g, r);
    drawVuScale(g, px, py, n.length * 0.86f);
    drawVuLegends(g, r, px, channel);
    drawVuPivotAndShade(g, r, px);
}

} // namespace karun::artwork
