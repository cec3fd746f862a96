#include "tools/artwork/PresetSection.h"

#include <cmath>

namespace karun::artwork
{
using namespace karun::ui;

namespace
{

// Bezel and dark face of the window, and the divider between the name lines and the buttons.
void drawPresetWindow(juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto bezel = r.expanded(6.0f);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillRoundedRectangle(bezel.translated(0.0f, 1.5f).expanded(1.0f), 8.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0c0d0f), 0.0f, bezel.getY(), juce::Colour(0xff3a3b3f), 0.0f,
                                           bezel.getBottom(), false));
    g.fillRoundedRectangle(bezel, 7.0f);
    g.setColour(juce::Colour(0xff050608));
    g.fillRoundedRectangle(r, 4.0f);
    // unlit dot grid of the matrix: the display lights some of these dots
    juce::ColourGradient glow(juce::Colour(0xff0b1420), r.getCentreX(), r.getY() + 28.0f, kScreenColour, r.getX(),
                              r.getBottom(), true);
    g.setGradientFill(glow);
    g.fillRoundedRectangle(r.reduced(1.0f), 4.0f);

    g.setColour(kAccent.withAlpha(0.18f));
    g.fillRect(juce::Rectangle<float>(r.getX() + 6.0f, 160.0f, r.getWidth() - 12.0f, 0.6f));
}

// A button printed on the window at its hot spot; a menu button carries a downward triangle.
void drawPresetButton(juce::Graphics& g, const char* name, const juce::String& text, bool menu)
{
    const auto* h = findHotSpot(name);
    if (h == nullptr)
        return;
    const auto area = rectOf(*h).reduced(1.5f, 2.0f);
    g.setColour(juce::Colour(0xff101722));
    g.fillRoundedRectangle(area, 3.0f);
    g.setColour(kAccent.withAlpha(0.35f));
    g.drawRoundedRectangle(area, 3.0f, 0.7f);
    g.setColour(kAccent.withAlpha(0.95f));
    auto font = boldFont(11.5f, 0.08f);
    const float room = area.getWidth() - (menu ? 22.0f : 6.0f);
    while (font.getHeight() > kSmallHeight && textWidth(font, text) > room)
        font = boldFont(font.getHeight() - 0.25f, 0.08f);
    g.setFont(font);
    if (menu)
    {
        g.drawText(text, area.withTrimmedLeft(6.0f), juce::Justification::centredLeft, false);
        juce::Path tri;
        const float tx = area.getRight() - 10.0f;
        const float ty = area.getCentreY();
        tri.addTriangle(tx - 3.0f, ty - 1.5f, tx + 3.0f, ty - 1.5f, tx, ty + 2.0f);
        g.fillPath(tri);
    }
    else
        g.drawText(text, area, juce::Justification::centred, false);
}

void drawPresetArrow(juce::Graphics& g, const char* name, bool left)
{
    const auto* h = findHotSpot(name);
    if (h == nullptr)
        return;
    const auto area = rectOf(*h).reduced(0.5f);
    g.setColour(juce::Colour(0xff101722));
    g.fillRoundedRectangle(area, 2.5f);
    g.setColour(kAccent.withAlpha(0.35f));
    g.drawRoundedRectangle(area, 2.5f, 0.7f);
    const auto c = area.getCentre();
    juce::Path tri;
    if (left)
        tri.addTriangle(c.x - 3.0f, c.y, c.x + 2.5f, c.y - 3.5f, c.x + 2.5f, c.y + 3.5f);
    else
        tri.addTriangle(c.x + 3.0f, c.y, c.x - 2.5f, c.y - 3.5f, c.x - 2.5f, c.y + 3.5f);
    g.setColour(kAccent.withAlpha(0.95f));
    g.fillPath(tri);
}

// An undo or redo button: the arrow face with a curved arrow turning back (undo) or on (redo).
void drawHistoryButton(juce::Graphics& g, const char* name, bool back)
{
    const auto* h = findHotSpot(name);
    if (h == nullptr)
        return;
    const auto area = rectOf(*h).reduced(0.5f);
    g.setColour(juce::Colour(0xff101722));
    g.fillRoundedRectangle(area, 3.0f);
    g.setColour(kAccent.withAlpha(0.35f));
    g.drawRoundedRectangle(area, 3.0f, 0.7f);

    // An arc over the top from the head's side round to the lower other side; the head points down.
    const auto c = area.getCentre().translated(0.0f, 0.5f);
    constexpr float kRadius = 4.5f;
    constexpr float kHead = 2.4f;
    constexpr float kHeadAngle = 1.6f; // radians from straight up
    constexpr float kTailAngle = 2.4f;
    const float side = back ? -1.0f : 1.0f;
    juce::Path arc;
    arc.addCentredArc(c.x, c.y, kRadius, kRadius, 0.0f, back ? -kHeadAngle : -kTailAngle,
                      back ? kTailAngle : kHeadAngle, true);
    g.setColour(kAccent.withAlpha(0.95f));
    g.strokePath(arc, juce::PathStrokeType(1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    const juce::Point<float> tip(c.x + side * kRadius * std::sin(kHeadAngle), c.y - kRadius * std::cos(kHeadAngle));
    juce::Path head;
    head.addTriangle(tip.x - kHead, tip.y - kHead * 0.2f, tip.x + kHead, tip.y - kHead * 0.2f, tip.x,
                     tip.y + kHead * 1.2f);
    g.fillPath(head);
}

} // namespace

void drawPresetSection(juce::Graphics& g)
{
    const auto* glass = findArtwork("glass_preset");
    if (glass == nullptr)
        return;
    drawPresetWindow(g, rectOf(*glass));
    drawPresetButton(g, "factory", "FACTORY PRESETS", true);
    drawPresetButton(g, "user", "USER BANK", true);
    drawPresetButton(g, "save", "SAVE", false);
    drawPresetButton(g, "load", "LOAD", false);
    drawPresetButton(g, "random", "RANDOM", false);
    drawPresetButton(g, "vary", "VARY", false);
    drawPresetArrow(g, "previous", true);
    drawPresetArrow(g, "next", false);
    drawHistoryButton(g, "undo", true);
    drawHistoryButton(g, "redo", false);
    // The A/B compare beside the velocity knobs: the two slots, then the copies each way.
    drawPresetButton(g, "slot_a", "A", false);
    drawPresetButton(g, "slot_b", "B", false);
    drawPresetButton(g, "copy_ab", "A > B", false);
    drawPresetButton(g, "copy_ba", "B > A", false);
}

} // namespace karun::artwork
