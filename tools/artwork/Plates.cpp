/*
 * Holds the geometry of the panel's plates and paints them in separate passes. The base lays down
 * shadow, body and light, the edges add outlines on top, and the screws go into the corners. The
 * texture pass works on pixels instead of a Graphics: it scales the colours already in the image,
 * so it has an effect only on what was painted before it. Screw angles and texture come from
 * seeded noise, so equal seeds repeat the same look.
 */
#include "tools/artwork/Plates.h"

namespace karun::artwork
{

// Built on the first call and shared afterwards. Lettering.cpp picks plates by index, for instance
// 3 to 5 for the layers, so inserting or reordering entries moves its titles to other plates.
const std::vector<Plate>& plates()
{
    static const std::vector<Plate> p {
        { { 38.0f, 22.0f, 428.0f, 284.0f }, true },         // presets, fixed note
        { { 472.0f, 22.0f, 414.0f, 284.0f }, false },       // main display
        { { 894.0f, 22.0f, 412.0f, 284.0f }, true },        // meters
        { { 38.0f, 314.0f, 428.0f, 160.0f }, true },        // L1
        { { 472.0f, 314.0f, 414.0f, 160.0f }, true },       // L2
        { { 894.0f, 314.0f, 412.0f, 160.0f }, true },       // L3
        { { 38.0f, 482.0f, 340.0f, 222.0f }, true, false }, // overdrive, dirt
        { { 384.0f, 482.0f, 272.0f, 222.0f }, true },       // rumble, widener and delay
        { { 662.0f, 482.0f, 230.0f, 222.0f }, true },       // EQ
        { { 898.0f, 482.0f, 156.0f, 222.0f }, true },       // master
        { rectOf(ui::dynamicsArea), true, false }           // compressor, limiter
    };
    return p;
}

void drawPlateBase(juce::Graphics& g, const Plate& p)
{
    constexpr float kCorner = 5.0f;
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    // Moved down by 2 and grown by 1.5, the shadow shows 3.5 units below the plate and 1.5 at the
    // sides, while its top edge lies 0.5 inside the plate.
    g.fillRoundedRectangle(p.r.translated(0.0f, 2.0f).expanded(1.5f), kCorner + 1.0f);
    g.setGradientFill(juce::ColourGradient(kPlateTop, 0.0f, p.r.getY(), kPlateBottom, 0.0f, p.r.getBottom(), false));
    g.fillRoundedRectangle(p.r, kCorner);
    // broad soft light from the upper left
    juce::ColourGradient light(juce::Colours::white.withAlpha(0.05f), p.r.getX(), p.r.getY(),
                               juce::Colours::transparentWhite, p.r.getX() + p.r.getWidth() * 0.7f, p.r.getBottom(),
                               true);
    g.setGradientFill(light);
    // The gradient is radial around the upper left corner, and its second point sets the radius.
    // On a plate of 428 by 284 the light fades out after about 413 units.
    g.fillRoundedRectangle(p.r, kCorner);
}

void drawPlateEdges(juce::Graphics& g, const Plate& p)
{
    // Has to equal the corner radius in drawPlateBase, or the outline leaves the body's corners.
    constexpr float kCorner = 5.0f;
    g.setColour(juce::Colours::black.withAlpha(0.85f));
    g.drawRoundedRectangle(p.r, kCorner, 1.0f);
    juce::Path top;
    // The dark outline reaches 0.5 units inside the edge and this light one covers 0.45 to 1.15,
    // so the two lie side by side as a bevel.
    top.addRoundedRectangle(p.r.reduced(0.8f), kCorner - 0.5f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.16f), 0.0f, p.r.getY(),
                                           juce::Colours::white.withAlpha(0.02f), 0.0f, p.r.getBottom(), false));
    g.strokePath(top, juce::PathStrokeType(0.7f));
}

void drawScrew(juce::Graphics& g, float cx, float cy, float angle)
{
    constexpr float kRadius = 3.6f;
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    // The shadow sticks out 0.6 units at the sides, 0.2 above and 1.4 below, so the screw appears
    // lit from above.
    g.fillEllipse(cx - kRadius - 0.6f, cy - kRadius - 0.2f, (kRadius + 0.6f) * 2.0f, (kRadius + 0.8f) * 2.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff8d8f94), cx - kRadius, cy - kRadius,
                                           juce::Colour(0xff2a2b2e), cx + kRadius, cy + kRadius, false));
    g.fillEllipse(cx - kRadius, cy - kRadius, kRadius * 2.0f, kRadius * 2.0f);
    juce::Path slot;
    const auto a = polar(cx, cy, kRadius * 0.75f, angle);
    const auto b = polar(cx, cy, kRadius * 0.75f, angle + kPi);
    const auto c = polar(cx, cy, kRadius * 0.75f, angle + kPi * 0.5f);
    const auto d = polar(cx, cy, kRadius * 0.75f, angle + kPi * 1.5f);
    // Two separate strokes at right angles form a cross slot, so angles a quarter turn apart look
    // the same.
    slot.startNewSubPath(a);
    slot.lineTo(b);
    slot.startNewSubPath(c);
    slot.lineTo(d);
    g.setColour(juce::Colour(0xff111214));
    g.strokePath(slot, juce::PathStrokeType(0.9f));
    g.setColour(juce::Colours::white.withAlpha(0.15f));
    // The same cross, thinner and shifted down and right, lights the slot's lower lip and makes it
    // look sunk.
    g.strokePath(slot, juce::PathStrokeType(0.35f), juce::AffineTransform::translation(0.35f, 0.45f));
}

void drawPlateScrews(juce::Graphics& g, const Plate& p, uint32_t& seed)
{
    if (!p.screws)
        return;
    constexpr float kInset = 7.0f;
    const float xs[] = { p.r.getX() + kInset, p.r.getRight() - kInset };
    const float ys[] = { p.r.getY() + kInset, p.r.getBottom() - kInset };
    for (const float x : xs)
        for (const float y : ys)
            if (p.bottomRightScrew || x < p.r.getCentreX() || y < p.r.getCentreY())
                drawScrew(g, x, y, noiseSigned(static_cast<int>(x), static_cast<int>(y), seed++) * kPi);
}

// Horizontal brushing: each pixel row gets long streaks (noise smoothed along x) plus fine grain.
void brushTexture(juce::Image& image, float streakAmount, float grainAmount, uint32_t seed)
{
    // Counted in image pixels, so streaks look shorter on the panel when the image has a higher
    // scale.
    constexpr int kStreakLengthPx = 90;
    const int w = image.getWidth();
    const int h = image.getHeight();
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    // The extra samples let the window slide past the right edge: the last step reads index w - 1
    // + 90.
    std::vector<float> raw(static_cast<size_t>(w + kStreakLengthPx));
    std::vector<float> streak(static_cast<size_t>(w));

    for (int y = 0; y < h; ++y)
    {
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = noiseSigned(static_cast<int>(i), y, seed);
        float sum = 0.0f;
        for (int i = 0; i < kStreakLengthPx; ++i)
            sum += raw[static_cast<size_t>(i)];
        for (int x = 0; x < w; ++x)
        {
            // Mean of the 90 samples from x on. The running sum drops raw[x] and adds raw[x + 90],
            // so the cost per pixel doesn't depend on the streak length.
            streak[static_cast<size_t>(x)] = sum / static_cast<float>(kStreakLengthPx);
            sum += raw[static_cast<size_t>(x + kStreakLengthPx)] - raw[static_cast<size_t>(x)];
        }
        // Mixes a tone per row with a stronger one shared by three rows (y 0 to 2, 3 to 5), which
        // gives bands of uneven width.
        const float rowTone = noiseSigned(y, 7, seed + 1) * 0.35f + noiseSigned(y / 3, 11, seed + 2) * 0.65f;
        for (int x = 0; x < w; ++x)
        {
            auto c = data.getPixelColour(x, y);
            // Averaging 90 samples flattens the noise, by about 9.5 times if they are independent,
            // and the factor 9 largely restores it. One factor for red, green and blue keeps the
            // hue; alpha is untouched.
            const float f = 1.0f + (streak[static_cast<size_t>(x)] * 9.0f + rowTone) * streakAmount +
                            noiseSigned(x, y, seed + 3) * grainAmount;
            data.setPixelColour(x, y,
                                juce::Colour::fromRGBA(toByte(c.getRed() * f), toByte(c.getGreen() * f),
                                                       toByte(c.getBlue() * f), c.getAlpha()));
        }
    }
}

} // namespace karun::artwork
