/*
 * Draws the rotary controls from gradients, ridges and a spun metal cap. spunCap computes the cap
 * pixel by pixel at kScale resolution, and the three knob painters place that image in design
 * units over a skirt they have drawn first. Angles given to polar and addCentredArc run clockwise
 * from twelve o'clock. In the knobs that turn, the angle moves ridges, pointer and indicator,
 * while shading and highlights stay fixed as if the light did not move.
 */
#include "tools/artwork/Knobs.h"

#include <cmath>

namespace karun::artwork
{
using namespace karun::ui;

// A turned-metal knob cap: bright wedges that follow the light, fine concentric grain, soft edge.
juce::Image spunCap(float radiusUnits, juce::Colour base, float sheen, uint32_t seed)
{
    const float rPx = radiusUnits * kScale;
    // The two extra pixels leave room for the soft edge: a radius of 20.3 pixels gives 41 + 2 =
    // 43, with the centre at 21.5.
    const int size = static_cast<int>(std::ceil(rPx * 2.0f)) + 2;
    juce::Image img(juce::Image::ARGB, size, size, true);
    juce::Image::BitmapData data(img, juce::Image::BitmapData::writeOnly);
    const float c = static_cast<float>(size) * 0.5f;
    constexpr float kLightAngle = -0.6f; // radians, light from the upper left
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = static_cast<float>(x) + 0.5f - c;
            const float dy = static_cast<float>(y) + 0.5f - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Coverage falls from 1 to 0 over one pixel around the rim: half a pixel inside gives
            // 1, exactly on the radius 0.5, half a pixel outside 0. Pixels skipped below stay
            // transparent because the image was created cleared.
            const float alpha = juce::jlimit(0.0f, 1.0f, rPx - d + 0.5f);
            if (alpha <= 0.0f)
                continue;
            const float theta = std::atan2(dy, dx);
            // The absolute cosine makes two opposite bright lobes, and the sixth power narrows
            // them: 60 degrees off the axis only about 0.016 is left.
            const float wedge = std::pow(std::abs(std::cos(theta - kLightAngle)), 6.0f);
            // The first term depends on distance alone, so pixels at the same radius share a value
            // and form rings. The second, weaker term varies per pixel and breaks the rings up.
            const float grain =
                noiseSigned(static_cast<int>(d * 2.3f), 3, seed) * 0.05f + noiseSigned(x, y, seed + 9) * 0.015f;
            // Brightens the top edge by 12 percent and darkens the bottom edge by as much, since y
            // grows downwards.
            const float vertical = -dy / rPx * 0.12f;
            const float f = 1.0f + wedge * sheen + grain + vertical;
            // The factor can push a bright base past 255, so the clamp in toByte is needed here.
            data.setPixelColour(x, y,
                                juce::Colour::fromRGBA(toByte(base.getRed() * f), toByte(base.getGreen() * f),
                                                       toByte(base.getBlue() * f), toByte(alpha * 255.0f)));
        }
    return img;
}

// Scale of a plain knob: ticks over exactly the pointer's sweep, the ends and centre longer.
void drawKnobScale(juce::Graphics& g, float cx, float cy, float radius)
{
    constexpr int kTicks = 11;
    const float inner = radius * 1.13f;
    const float outerMinor = radius * 1.24f;
    const float outerMajor = radius * 1.33f;
    // The stroke follows the knob size only for radii from 14 to 22; outside that range it stays
    // at 0.7 or 1.1.
    const float width = juce::jlimit(0.7f, 1.1f, radius * 0.05f);
    for (int i = 0; i < kTicks; ++i)
    {
        // Tick 0 lands on minus the half sweep, tick 5 on zero and tick 10 on plus the half sweep.
        // kTicks has to stay odd for a tick to fall on the centre.
        const float a = -kKnobHalfSweepRadians + 2.0f * kKnobHalfSweepRadians * static_cast<float>(i) / (kTicks - 1);
        const bool major = i == 0 || i == kTicks - 1 || i == kTicks / 2;
        const auto p0 = polar(cx, cy, inner, a);
        const auto p1 = polar(cx, cy, major ? outerMajor : outerMinor, a);
        g.setColour(juce::Colours::black.withAlpha(0.7f));
        g.drawLine({ p0.translated(0.0f, -0.4f), p1.translated(0.0f, -0.4f) }, width + 0.3f);
        g.setColour(kScaleColour.withAlpha(major ? 0.95f : 0.7f));
        g.drawLine({ p0, p1 }, width);
    }
}

// Knob body under a plain knob's painted pointer: soft shadow, knurled black skirt, turned-metal cap.
void drawKnobBody(juce::Graphics& g, float cx, float cy, float radius, uint32_t seed)
{
    // shadow falling down onto the panel
    juce::ColourGradient shadow(juce::Colours::black.withAlpha(0.7f), cx, cy + radius * 0.25f,
                                juce::Colours::transparentBlack, cx, cy + radius * 1.45f, true);
    g.setGradientFill(shadow);
    // The gradient is fully transparent at 1.2 radii from its centre and the ellipse reaches 1.45,
    // so the shadow shows no hard edge.
    g.fillEllipse(cx - radius * 1.45f, cy + radius * 0.25f - radius * 1.45f, radius * 2.9f, radius * 2.9f);

    g.setColour(juce::Colour(0xff050506));
    // Reaches 1.1 radii below the centre, so a dark lip remains visible under the skirt painted
    // over it.
    g.fillEllipse(cx - radius * 1.02f, cy - radius * 1.0f, radius * 2.04f, radius * 2.1f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff38393c), cx, cy - radius, juce::Colour(0xff0f1011), cx,
                                           cy + radius, false));
    g.fillEllipse(cx - radius, cy - radius, radius * 2.0f, radius * 2.0f);

    // knurling on the skirt
    const int ridges = juce::jmax(24, static_cast<int>(radius * 2.6f));
    for (int i = 0; i < ridges; ++i)
    {
        const float a = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(ridges);
        // Brightest at -0.6 radians, to the upper left, and zero on the opposite side. The ridges
        // span 0.84 to 0.98 radii, clear of the cap at 0.8.
        const float lit = 0.5f + 0.5f * std::cos(a + 0.6f);
        g.setColour(juce::Colours::white.withAlpha(0.03f + 0.12f * lit));
        g.drawLine({ polar(cx, cy, radius * 0.84f, a), polar(cx, cy, radius * 0.98f, a) },
                   juce::jmax(0.45f, radius * 0.035f));
    }
    g.setColour(juce::Colours::white.withAlpha(0.18f));
    juce::Path rim;
    rim.addCentredArc(cx, cy, radius - 0.4f, radius - 0.4f, 0.0f, -1.9f, 0.9f, true);
    g.strokePath(rim, juce::PathStrokeType(0.6f));

    // cap
    const float capR = radius * 0.8f;
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillEllipse(cx - capR - 0.3f, cy - capR + 0.3f, (capR + 0.3f) * 2.0f, (capR + 0.5f) * 2.0f);
    const auto cap = spunCap(capR, juce::Colour(0xff4b4d52), 0.7f, seed);
    // The size comes from the image, margin included, not from capR. Under a kScale transform one
    // cap pixel then covers one output pixel, and the cap keeps its true radius.
    const float capSize = static_cast<float>(cap.getWidth()) / kScale;
    g.drawImage(cap, { cx - capSize * 0.5f, cy - capSize * 0.5f, capSize, capSize });
    g.setColour(juce::Colours::white.withAlpha(0.14f));
    juce::Path capRim;
    capRim.addCentredArc(cx, cy, capR - 0.3f, capR - 0.3f, 0.0f, -1.6f, 0.4f, true);
    g.strokePath(capRim, juce::PathStrokeType(0.5f));
}

void drawMasterWell(juce::Graphics& g)
{
    const auto* master = findArtwork("master");
    if (master == nullptr)
        return;
    const auto c = rectOf(*master).getCentre();
    // The ring radius is measured from a lamp's position, so the track follows the artwork table.
    // This relies on "led_ring10" being there, as centreOf would otherwise return the origin.
    const float ringR = c.getDistanceFrom(centreOf("led_ring10"));
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    juce::Path track;
    track.addCentredArc(c.x, c.y, ringR, ringR, 0.0f, -2.5f, 2.5f, true);
    // The stroke reaches 5.5 units to each side of the ring, enough for a ring lamp whose bezel
    // radius is 4.9. The lamps must be painted after it.
    g.strokePath(track, juce::PathStrokeType(11.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The big master knob: knurled aluminium skirt turning with the indicator, static highlights.
void drawMasterKnob(juce::Graphics& g, juce::Point<float> c, float angle)
{
    constexpr float kRadius = 43.0f;
    const float cx = c.x;
    const float cy = c.y;
    juce::ColourGradient shadow(juce::Colours::black.withAlpha(0.75f), cx, cy + 6.0f, juce::Colours::transparentBlack,
                                cx, cy + kRadius + 12.0f, true);
    g.setGradientFill(shadow);
    g.fillEllipse(cx - kRadius - 12.0f, cy + 6.0f - kRadius - 12.0f, (kRadius + 12.0f) * 2.0f,
                  (kRadius + 12.0f) * 2.0f);
    g.setColour(juce::Colour(0xff050506));
    g.fillEllipse(cx - kRadius - 1.0f, cy - kRadius, (kRadius + 1.0f) * 2.0f, (kRadius + 1.5f) * 2.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff47494d), cx, cy - kRadius, juce::Colour(0xff121315), cx,
                                           cy + kRadius, false));
    g.fillEllipse(cx - kRadius, cy - kRadius, kRadius * 2.0f, kRadius * 2.0f);
    constexpr int kRidges = 90;
    for (int i = 0; i < kRidges; ++i)
    {
        // Ridges start at the knob's angle and so turn with it, while the brightness below uses
        // the final direction and stays put. With 90 ridges the pattern repeats every 4 degrees.
        const float a = angle + static_cast<float>(i) * 2.0f * kPi / kRidges;
        const float lit = 0.5f + 0.5f * std::cos(a + 0.6f);
        g.setColour(juce::Colours::white.withAlpha(0.03f + 0.16f * lit));
        g.drawLine({ polar(cx, cy, kRadius * 0.86f, a), polar(cx, cy, kRadius * 0.985f, a) }, 0.9f);
    }
    const float capR = kRadius * 0.8f;
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillEllipse(cx - capR - 0.8f, cy - capR + 0.6f, (capR + 0.8f) * 2.0f, (capR + 1.2f) * 2.0f);
    // Built on the first call and reused at every angle. That holds only while radius, colour,
    // sheen and seed are constants; a radius passed in would be ignored after the first call.
    static const juce::Image cap = spunCap(capR, juce::Colour(0xff6c6f75), 0.55f, 77);
    const float capSize = static_cast<float>(cap.getWidth()) / kScale;
    g.drawImage(cap, { cx - capSize * 0.5f, cy - capSize * 0.5f, capSize, capSize });
    g.setColour(juce::Colours::white.withAlpha(0.22f));
    juce::Path rim;
    rim.addCentredArc(cx, cy, capR - 0.4f, capR - 0.4f, 0.0f, -1.7f, 0.5f, true);
    g.strokePath(rim, juce::PathStrokeType(0.8f));

    // indicator: an engraved groove filled with bright paint
    const auto p0 = polar(cx, cy, capR * 0.42f, angle);
    const auto p1 = polar(cx, cy, capR * 0.93f, angle);
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.drawLine({ p0.translated(0.4f, 0.6f), p1.translated(0.4f, 0.6f) }, 3.6f);
    g.setColour(juce::Colour(0xfff4efe4));
    g.drawLine({ p0, p1 }, 2.6f);
    const auto dot = polar(cx, cy, kRadius * 0.93f, angle);
    g.setColour(kAccent);
    g.fillEllipse(dot.x - 1.6f, dot.y - 1.6f, 3.2f, 3.2f);
}

// Rotary selector knob with a pointed skirt (the overdrive curve).
void drawSelector(juce::Graphics& g, juce::Point<float> c, float angle)
{
    constexpr float kRadius = 15.0f;
    juce::Path pointer;
    pointer.addEllipse(-kRadius, -kRadius, kRadius * 2.0f, kRadius * 2.0f);
    juce::Path nose;
    // The base corners lie about 0.81 radii from the centre, inside the circle, so nose and disc
    // join without a gap.
    nose.startNewSubPath(-kRadius * 0.55f, -kRadius * 0.6f);
    nose.lineTo(0.0f, -kRadius * 1.42f);
    nose.lineTo(kRadius * 0.55f, -kRadius * 0.6f);
    nose.closeSubPath();
    pointer.addPath(nose);
    // The shape is built around the origin pointing up, so it must be rotated before it is moved.
    // The shadow offset is added after the rotation and therefore falls the same way at every
    // angle.
    const auto place = juce::AffineTransform::rotation(angle).translated(c.x, c.y);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillPath(pointer, place.translated(1.0f, 2.2f));
    // Only the path is transformed, not the gradient, so the top stays lighter however the knob is
    // turned.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3f4044), c.x, c.y - kRadius, juce::Colour(0xff0e0f10), c.x,
                                           c.y + kRadius, false));
    g.fillPath(pointer, place);
    g.setColour(juce::Colours::white.withAlpha(0.16f));
    g.strokePath(pointer, juce::PathStrokeType(0.6f), place);
    const auto cap = spunCap(kRadius * 0.62f, juce::Colour(0xff4a4c51), 0.6f, 51);
    const float capSize = static_cast<float>(cap.getWidth()) / kScale;
    g.drawImage(cap, { c.x - capSize * 0.5f, c.y - capSize * 0.5f, capSize, capSize });
    const auto p0 = polar(c.x, c.y, kRadius * 0.3f, angle);
    const auto p1 = polar(c.x, c.y, kRadius * 1.3f, angle);
    g.setColour(juce::Colour(0xfff4efe4));
    g.drawLine({ p0, p1 }, 1.6f);
}

// Angle of the selector for choice 0..3: four detents spread over the upper half.
float selectorAngle(int choice)
{
    constexpr float kFirstDetent = -2.2f;
    constexpr float kDetentStep = 1.4666667f;
    // Choices 0 to 3 give -2.2, about -0.73, about 0.73 and 2.2 radians, symmetric about twelve
    // o'clock. The choice is not clamped.
    return kFirstDetent + kDetentStep * static_cast<float>(choice);
}

} // namespace karun::artwork
