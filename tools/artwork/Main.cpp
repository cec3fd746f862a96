// karun-artwork: draws every picture of the editor (background, switch and knob film strips, LEDs, glass)
// from the editor's own layout tables and writes them into a folder, normally resources/.
//
//   karun-artwork <output-folder> [--fonts <folder>] [--preview <file.png>]
//   karun-artwork --icon <base>
//
// --preview also writes a composite of the panel with some LEDs lit and the glass on top, for checking the
// look without building the plug-in. Everything is deterministic: the same sources give the same pictures.

#include "processor/ParamTable.h"
#include "ui/ArtworkTables.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <vector>

namespace
{
using namespace karun::ui;

constexpr float kPi = 3.14159265358979f;
constexpr float kScale = static_cast<float>(kArtworkScale); // pixels per design unit
constexpr int kBackgroundWidthPx = static_cast<int>(kDesignWidth) * kArtworkScale;
constexpr int kBackgroundHeightPx = static_cast<int>(kDesignHeight) * kArtworkScale;
constexpr float kJpegQuality = 0.9f;
constexpr const char* kDefaultFontFolder = "/usr/share/fonts/truetype/roboto/unhinted";

// Palette of the panel.
const juce::Colour kChassis { 0xff09090a };
const juce::Colour kPlateTop { 0xff2b2c2f };
const juce::Colour kPlateBottom { 0xff1c1d1f };
const juce::Colour kLabelColour { 0xffd9d5ca };
const juce::Colour kTitleColour { 0xffefebe1 };
const juce::Colour kAccent { 0xff59a8ff };
const juce::Colour kScaleColour { 0xffa9a69d };
const juce::Colour kScreenColour { 0xff04070b };

// Lamp colours.
const juce::Colour kRed { 0xffff3b2a };
const juce::Colour kAmber { 0xffffae22 };
const juce::Colour kGreen { 0xff4dff78 };
const juce::Colour kBlue { 0xff59a8ff };

// Typical text heights in design units; they stay readable at half the design size.
constexpr float kLabelHeight = 12.0f;
constexpr float kTitleHeight = 14.0f;
constexpr float kSmallHeight = 10.0f;

struct Fonts
{
    juce::Typeface::Ptr medium;
    juce::Typeface::Ptr bold;
};

Fonts& fonts()
{
    static Fonts f;
    return f;
}

juce::Font boldFont(float height, float tracking = 0.0f)
{
    return juce::Font(juce::FontOptions(fonts().bold).withHeight(height).withKerningFactor(tracking));
}

bool loadFonts(const juce::File& folder)
{
    auto load = [&folder](const char* fileName) -> juce::Typeface::Ptr
    {
        juce::MemoryBlock data;
        if (!folder.getChildFile(fileName).loadFileAsData(data))
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    };
    fonts().medium = load("RobotoCondensed-Medium.ttf");
    fonts().bold = load("RobotoCondensed-Bold.ttf");
    return fonts().medium != nullptr && fonts().bold != nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Deterministic noise

uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    h *= 0x27d4eb2du;
    h ^= h >> 16;
    return h;
}

float noiseSigned(int x, int y, uint32_t seed)
{
    constexpr float kInvMask = 1.0f / 16777215.0f;
    return static_cast<float>(hash3(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) & 0xffffffu) * kInvMask *
               2.0f -
           1.0f;
}

uint8_t toByte(float v)
{
    return static_cast<uint8_t>(juce::jlimit(0.0f, 255.0f, v + 0.5f));
}

// Horizontal brushing: each pixel row gets long streaks (noise smoothed along x) plus fine grain.
void brushTexture(juce::Image& image, float streakAmount, float grainAmount, uint32_t seed)
{
    constexpr int kStreakLengthPx = 90;
    const int w = image.getWidth();
    const int h = image.getHeight();
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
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
            streak[static_cast<size_t>(x)] = sum / static_cast<float>(kStreakLengthPx);
            sum += raw[static_cast<size_t>(x + kStreakLengthPx)] - raw[static_cast<size_t>(x)];
        }
        const float rowTone = noiseSigned(y, 7, seed + 1) * 0.35f + noiseSigned(y / 3, 11, seed + 2) * 0.65f;
        for (int x = 0; x < w; ++x)
        {
            auto c = data.getPixelColour(x, y);
            const float f = 1.0f + (streak[static_cast<size_t>(x)] * 9.0f + rowTone) * streakAmount +
                            noiseSigned(x, y, seed + 3) * grainAmount;
            data.setPixelColour(x, y,
                                juce::Colour::fromRGBA(toByte(c.getRed() * f), toByte(c.getGreen() * f),
                                                       toByte(c.getBlue() * f), c.getAlpha()));
        }
    }
}

// A turned-metal knob cap: bright wedges that follow the light, fine concentric grain, soft edge.
juce::Image spunCap(float radiusUnits, juce::Colour base, float sheen, uint32_t seed)
{
    const float rPx = radiusUnits * kScale;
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
            const float alpha = juce::jlimit(0.0f, 1.0f, rPx - d + 0.5f);
            if (alpha <= 0.0f)
                continue;
            const float theta = std::atan2(dy, dx);
            const float wedge = std::pow(std::abs(std::cos(theta - kLightAngle)), 6.0f);
            const float grain =
                noiseSigned(static_cast<int>(d * 2.3f), 3, seed) * 0.05f + noiseSigned(x, y, seed + 9) * 0.015f;
            const float vertical = -dy / rPx * 0.12f;
            const float f = 1.0f + wedge * sheen + grain + vertical;
            data.setPixelColour(x, y,
                                juce::Colour::fromRGBA(toByte(base.getRed() * f), toByte(base.getGreen() * f),
                                                       toByte(base.getBlue() * f), toByte(alpha * 255.0f)));
        }
    return img;
}

// ---------------------------------------------------------------------------------------------------------
// Drawing helpers; every helper draws in design units (the caller's transform maps them to pixels).

juce::Point<float> polar(float cx, float cy, float radius, float angle)
{
    return { cx + std::sin(angle) * radius, cy - std::cos(angle) * radius };
}

float textWidth(const juce::Font& font, const juce::String& text)
{
    return juce::GlyphArrangement::getStringWidth(font, text);
}

// Paint-filled engraving: light lettering with a dark lip above and a faint highlight below.
void engrave(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
             juce::Justification just, juce::Colour colour)
{
    g.setFont(font);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.drawText(text, area.translated(0.0f, -0.5f), just, false);
    g.setColour(juce::Colours::white.withAlpha(0.08f));
    g.drawText(text, area.translated(0.0f, 0.6f), just, false);
    g.setColour(colour);
    g.drawText(text, area, just, false);
}

void labelCentred(juce::Graphics& g, const juce::String& text, float cx, float top, float height = kLabelHeight,
                  juce::Colour colour = kLabelColour)
{
    engrave(g, text, { cx - 60.0f, top, 120.0f, height * 1.2f }, boldFont(height, 0.04f), juce::Justification::centred,
            colour);
}

// Section title: spaced capitals followed by a hairline to the right edge of the section.
void sectionTitle(juce::Graphics& g, const juce::String& text, float x, float top, float right)
{
    const auto font = boldFont(kTitleHeight, 0.12f);
    const float w = textWidth(font, text);
    engrave(g, text, { x, top, w + 10.0f, kTitleHeight * 1.2f }, font, juce::Justification::centredLeft, kTitleColour);
    const float lineY = top + kTitleHeight * 0.62f;
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillRect(juce::Rectangle<float>(x + w + 8.0f, lineY - 0.5f, right - (x + w + 8.0f), 0.6f));
    g.setColour(kAccent.withAlpha(0.45f));
    g.fillRect(juce::Rectangle<float>(x + w + 8.0f, lineY, right - (x + w + 8.0f), 0.6f));
}

struct Plate
{
    juce::Rectangle<float> r;
    bool screws;
    bool bottomRightScrew = true; // left out where a caption needs the corner
};

void drawPlateBase(juce::Graphics& g, const Plate& p)
{
    constexpr float kCorner = 5.0f;
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillRoundedRectangle(p.r.translated(0.0f, 2.0f).expanded(1.5f), kCorner + 1.0f);
    g.setGradientFill(juce::ColourGradient(kPlateTop, 0.0f, p.r.getY(), kPlateBottom, 0.0f, p.r.getBottom(), false));
    g.fillRoundedRectangle(p.r, kCorner);
    // broad soft light from the upper left
    juce::ColourGradient light(juce::Colours::white.withAlpha(0.05f), p.r.getX(), p.r.getY(),
                               juce::Colours::transparentWhite, p.r.getX() + p.r.getWidth() * 0.7f, p.r.getBottom(),
                               true);
    g.setGradientFill(light);
    g.fillRoundedRectangle(p.r, kCorner);
}

void drawPlateEdges(juce::Graphics& g, const Plate& p)
{
    constexpr float kCorner = 5.0f;
    g.setColour(juce::Colours::black.withAlpha(0.85f));
    g.drawRoundedRectangle(p.r, kCorner, 1.0f);
    juce::Path top;
    top.addRoundedRectangle(p.r.reduced(0.8f), kCorner - 0.5f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.16f), 0.0f, p.r.getY(),
                                           juce::Colours::white.withAlpha(0.02f), 0.0f, p.r.getBottom(), false));
    g.strokePath(top, juce::PathStrokeType(0.7f));
}

void drawScrew(juce::Graphics& g, float cx, float cy, float angle)
{
    constexpr float kRadius = 3.6f;
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.fillEllipse(cx - kRadius - 0.6f, cy - kRadius - 0.2f, (kRadius + 0.6f) * 2.0f, (kRadius + 0.8f) * 2.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff8d8f94), cx - kRadius, cy - kRadius,
                                           juce::Colour(0xff2a2b2e), cx + kRadius, cy + kRadius, false));
    g.fillEllipse(cx - kRadius, cy - kRadius, kRadius * 2.0f, kRadius * 2.0f);
    juce::Path slot;
    const auto a = polar(cx, cy, kRadius * 0.75f, angle);
    const auto b = polar(cx, cy, kRadius * 0.75f, angle + kPi);
    const auto c = polar(cx, cy, kRadius * 0.75f, angle + kPi * 0.5f);
    const auto d = polar(cx, cy, kRadius * 0.75f, angle + kPi * 1.5f);
    slot.startNewSubPath(a);
    slot.lineTo(b);
    slot.startNewSubPath(c);
    slot.lineTo(d);
    g.setColour(juce::Colour(0xff111214));
    g.strokePath(slot, juce::PathStrokeType(0.9f));
    g.setColour(juce::Colours::white.withAlpha(0.15f));
    g.strokePath(slot, juce::PathStrokeType(0.35f), juce::AffineTransform::translation(0.35f, 0.45f));
}

// Squircle of the displays, the same shape the display widgets clip to.
juce::Path squircle(juce::Rectangle<float> r)
{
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
    p.closeSubPath();
    return p;
}

juce::Point<float> barrel(juce::Rectangle<float> r, float curvature, float u, float v)
{
    const float k = (u * u + v * v) * curvature + 1.0f;
    return { r.getX() + (u * k + 1.0f) * r.getWidth() * 0.5f, r.getY() + (v * k + 1.0f) * r.getHeight() * 0.5f };
}

// A recessed bezel and the dark tube face of one display, with a faint graticule bowed like the traces.
void drawScreen(juce::Graphics& g, const ScreenEntry& s, int columns, int rows)
{
    const juce::Rectangle<float> r { s.x, s.y, s.w, s.h };
    const auto bezel = r.expanded(6.0f);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillRoundedRectangle(bezel.translated(0.0f, 1.5f).expanded(1.0f), 9.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0c0d0f), 0.0f, bezel.getY(), juce::Colour(0xff3a3b3f), 0.0f,
                                           bezel.getBottom(), false));
    g.fillRoundedRectangle(bezel, 8.0f);
    g.setColour(juce::Colour(0xff070809));
    g.fillRoundedRectangle(bezel.reduced(2.0f), 7.0f);

    const auto face = squircle(r);
    g.setColour(juce::Colour(0xff1a1c20));
    g.strokePath(face, juce::PathStrokeType(1.6f));
    g.saveState();
    g.reduceClipRegion(face);
    juce::ColourGradient glow(juce::Colour(0xff0b141f), r.getCentreX(), r.getCentreY(), kScreenColour, r.getX(),
                              r.getY(), true);
    g.setGradientFill(glow);
    g.fillRect(r);

    g.setColour(kAccent.withAlpha(0.075f));
    constexpr int kSteps = 60;
    for (int i = 1; i < columns; ++i)
    {
        const float u = static_cast<float>(i) / static_cast<float>(columns) * 2.0f - 1.0f;
        juce::Path line;
        for (int k = 0; k <= kSteps; ++k)
        {
            const float v = static_cast<float>(k) / kSteps * 2.0f - 1.0f;
            const auto pt = barrel(r, s.curvature, u, v);
            k == 0 ? line.startNewSubPath(pt) : line.lineTo(pt);
        }
        g.strokePath(line, juce::PathStrokeType(0.5f));
    }
    for (int i = 1; i < rows; ++i)
    {
        const float v = static_cast<float>(i) / static_cast<float>(rows) * 2.0f - 1.0f;
        juce::Path line;
        for (int k = 0; k <= kSteps; ++k)
        {
            const float u = static_cast<float>(k) / kSteps * 2.0f - 1.0f;
            const auto pt = barrel(r, s.curvature, u, v);
            k == 0 ? line.startNewSubPath(pt) : line.lineTo(pt);
        }
        g.strokePath(line, juce::PathStrokeType(0.5f));
    }
    // inner shadow along the rim of the tube
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.strokePath(face, juce::PathStrokeType(5.0f));
    g.restoreState();
}

// Scale of a plain knob: ticks over exactly the pointer's sweep, the ends and centre longer.
void drawKnobScale(juce::Graphics& g, float cx, float cy, float radius)
{
    constexpr int kTicks = 11;
    const float inner = radius * 1.13f;
    const float outerMinor = radius * 1.24f;
    const float outerMajor = radius * 1.33f;
    const float width = juce::jlimit(0.7f, 1.1f, radius * 0.05f);
    for (int i = 0; i < kTicks; ++i)
    {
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
    g.fillEllipse(cx - radius * 1.45f, cy + radius * 0.25f - radius * 1.45f, radius * 2.9f, radius * 2.9f);

    g.setColour(juce::Colour(0xff050506));
    g.fillEllipse(cx - radius * 1.02f, cy - radius * 1.0f, radius * 2.04f, radius * 2.1f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff38393c), cx, cy - radius, juce::Colour(0xff0f1011), cx,
                                           cy + radius, false));
    g.fillEllipse(cx - radius, cy - radius, radius * 2.0f, radius * 2.0f);

    // knurling on the skirt
    const int ridges = juce::jmax(24, static_cast<int>(radius * 2.6f));
    for (int i = 0; i < ridges; ++i)
    {
        const float a = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(ridges);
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
    const float capSize = static_cast<float>(cap.getWidth()) / kScale;
    g.drawImage(cap, { cx - capSize * 0.5f, cy - capSize * 0.5f, capSize, capSize });
    g.setColour(juce::Colours::white.withAlpha(0.14f));
    juce::Path capRim;
    capRim.addCentredArc(cx, cy, capR - 0.3f, capR - 0.3f, 0.0f, -1.6f, 0.4f, true);
    g.strokePath(capRim, juce::PathStrokeType(0.5f));
}

// ---------------------------------------------------------------------------------------------------------
// Lamps

struct LampStyle
{
    juce::Colour colour;
    float radius; // lamp dome, design units
    float haloStrength;
};

void drawLampUnlit(juce::Graphics& g, float cx, float cy, const LampStyle& s)
{
    const float r = s.radius;
    const float bezel = r + juce::jmax(1.2f, r * 0.28f);
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.fillEllipse(cx - bezel - 0.5f, cy - bezel, (bezel + 0.5f) * 2.0f, (bezel + 0.9f) * 2.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffb8bbc1), cx - bezel, cy - bezel, juce::Colour(0xff2b2c30),
                                           cx + bezel * 0.6f, cy + bezel, false));
    g.fillEllipse(cx - bezel, cy - bezel, bezel * 2.0f, bezel * 2.0f);
    g.setColour(juce::Colour(0xff0a0a0b));
    g.fillEllipse(cx - r - 0.4f, cy - r - 0.4f, (r + 0.4f) * 2.0f, (r + 0.4f) * 2.0f);
    const auto dark = s.colour.withMultipliedBrightness(0.22f).withMultipliedSaturation(0.8f);
    g.setGradientFill(
        juce::ColourGradient(dark.brighter(0.6f), cx - r * 0.3f, cy - r * 0.4f, dark.darker(0.8f), cx, cy + r, true));
    g.fillEllipse(cx - r, cy - r, r * 2.0f, r * 2.0f);
    g.setColour(juce::Colours::white.withAlpha(0.35f));
    g.fillEllipse(cx - r * 0.55f, cy - r * 0.68f, r * 0.6f, r * 0.38f);
}

void drawLampLit(juce::Graphics& g, float cx, float cy, const LampStyle& s, float haloRadius)
{
    const float r = s.radius;
    juce::ColourGradient halo(s.colour.withAlpha(0.55f * s.haloStrength), cx, cy, s.colour.withAlpha(0.0f),
                              cx + haloRadius, cy, true);
    halo.addColour(0.12, s.colour.withAlpha(0.32f * s.haloStrength));
    halo.addColour(0.3, s.colour.withAlpha(0.11f * s.haloStrength));
    halo.addColour(0.6, s.colour.withAlpha(0.03f * s.haloStrength));
    g.setGradientFill(halo);
    g.fillEllipse(cx - haloRadius, cy - haloRadius, haloRadius * 2.0f, haloRadius * 2.0f);

    juce::ColourGradient dome(juce::Colours::white, cx - r * 0.15f, cy - r * 0.2f, s.colour.darker(0.25f), cx + r,
                              cy + r * 0.2f, true);
    dome.addColour(0.3, s.colour.interpolatedWith(juce::Colours::white, 0.55f));
    dome.addColour(0.7, s.colour);
    g.setGradientFill(dome);
    g.fillEllipse(cx - r, cy - r, r * 2.0f, r * 2.0f);
    g.setColour(juce::Colours::white.withAlpha(0.6f));
    g.fillEllipse(cx - r * 0.55f, cy - r * 0.68f, r * 0.6f, r * 0.38f);
}

LampStyle ringStyle(int index)
{
    constexpr float kRingLamp = 3.7f;
    constexpr int kFirstAmber = 15;
    constexpr int kFirstRed = 18;
    if (index >= kFirstRed)
        return { kRed, kRingLamp, 1.0f };
    if (index >= kFirstAmber)
        return { kAmber, kRingLamp, 1.0f };
    return { kBlue, kRingLamp, 1.0f };
}

LampStyle lampStyleFor(const juce::String& name)
{
    if (name == "led_lamp")
        return { juce::Colour(0xffff4a1c), 12.5f, 1.0f };
    if (name.startsWith("led_clip"))
        return { kRed, 5.0f, 1.0f };
    if (name == "led_summed")
        return { kGreen, 5.0f, 0.9f };
    if (name.startsWith("led_ring"))
        return ringStyle(name.getTrailingIntValue());
    return { kAmber, 3.9f, 0.9f }; // status LEDs of the clip switches
}

// ---------------------------------------------------------------------------------------------------------
// Pictures

juce::Rectangle<float> rectOf(const ArtworkEntry& e)
{
    return { e.x, e.y, e.w, e.h };
}

juce::Rectangle<float> rectOf(const AreaEntry& e)
{
    return { e.x, e.y, e.w, e.h };
}

juce::Point<float> centreOf(const char* artwork)
{
    const auto* e = findArtwork(artwork);
    return e != nullptr ? rectOf(*e).getCentre() : juce::Point<float>();
}

// Everything a frame of a switch or knob picture needs: the finished background under its rectangle.
void drawBackgroundUnder(juce::Graphics& g, const juce::Image& background)
{
    g.drawImageTransformed(background, juce::AffineTransform::scale(1.0f / kScale));
}

using FrameDrawer = std::function<void(juce::Graphics&, int frame, juce::Rectangle<float> area)>;

// A film strip: each cell shows the background under the control with the control drawn on top.
juce::Image renderStrip(const ArtworkEntry& e, const juce::Image& background, const FrameDrawer& draw)
{
    const int cellW = static_cast<int>(std::lround(e.w * kScale));
    const int cellH = static_cast<int>(std::lround(e.h * kScale));
    const int rows = (e.frameCount + e.columns - 1) / e.columns;
    juce::Image strip(juce::Image::RGB, cellW * e.columns, cellH * rows, true);
    juce::Graphics g(strip);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    for (int k = 0; k < e.frameCount; ++k)
    {
        const int ox = cellW * (k % e.columns);
        const int oy = cellH * (k / e.columns);
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(ox, oy, cellW, cellH);
        g.addTransform(juce::AffineTransform::translation(-e.x, -e.y)
                           .scaled(kScale)
                           .translated(static_cast<float>(ox), static_cast<float>(oy)));
        drawBackgroundUnder(g, background);
        draw(g, k, rectOf(e));
    }
    return strip;
}

// Transparent picture of one artwork row, drawn in design units.
juce::Image renderTransparent(const ArtworkEntry& e, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image img(juce::Image::ARGB, static_cast<int>(std::lround(e.w * kScale)),
                    static_cast<int>(std::lround(e.h * kScale)), true);
    juce::Graphics g(img);
    g.addTransform(juce::AffineTransform::translation(-e.x, -e.y).scaled(kScale));
    draw(g);
    return img;
}

// Bat-handle toggle seen from the front and slightly above: hex nut, chrome lever pointing up (on) or down.
void drawToggle(juce::Graphics& g, juce::Rectangle<float> area, bool up)
{
    const float cx = area.getCentreX();
    const float cy = area.getCentreY();
    const float unit = area.getWidth() / 34.0f;
    const float nutR = 9.0f * unit;

    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillEllipse(cx - nutR - 1.0f * unit, cy - nutR + 1.2f * unit, (nutR + 1.0f * unit) * 2.0f, nutR * 2.1f);
    juce::Path hex;
    for (int i = 0; i < 6; ++i)
    {
        const auto p = polar(cx, cy, nutR, static_cast<float>(i) * kPi / 3.0f + kPi / 6.0f);
        i == 0 ? hex.startNewSubPath(p) : hex.lineTo(p);
    }
    hex.closeSubPath();
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffc9ccd2), cx - nutR, cy - nutR, juce::Colour(0xff3b3d42),
                                           cx + nutR, cy + nutR, false));
    g.fillPath(hex);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.strokePath(hex, juce::PathStrokeType(0.5f * unit));
    const float ringR = nutR * 0.62f;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2a2b2e), cx, cy - ringR, juce::Colour(0xffa3a6ac), cx,
                                           cy + ringR, false));
    g.fillEllipse(cx - ringR, cy - ringR, ringR * 2.0f, ringR * 2.0f);

    // lever: tapered from the pivot to a rounded tip
    const float dir = up ? -1.0f : 1.0f;
    const float length = 19.0f * unit;
    const float tipY = cy + dir * length;
    const float baseW = 3.2f * unit;
    const float tipW = 5.2f * unit;
    juce::Path lever;
    lever.startNewSubPath(cx - baseW, cy);
    lever.lineTo(cx - tipW * 0.75f, tipY);
    lever.lineTo(cx + tipW * 0.75f, tipY);
    lever.lineTo(cx + baseW, cy);
    lever.closeSubPath();
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.fillPath(lever, juce::AffineTransform::translation(1.4f * unit, 2.2f * unit));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff5f6166), cx - tipW, 0.0f, juce::Colour(0xff2c2d31),
                                           cx + tipW, 0.0f, false));
    g.fillPath(lever);
    juce::ColourGradient shine(juce::Colour(0xffdfe2e7), cx - tipW * 0.25f, 0.0f, juce::Colour(0x00dfe2e7),
                               cx + tipW * 0.6f, 0.0f, false);
    g.setGradientFill(shine);
    g.fillPath(lever);
    const float ballR = tipW * 0.85f;
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.fillEllipse(cx - ballR + 1.4f * unit, tipY - ballR * 0.8f + 2.2f * unit, ballR * 2.0f, ballR * 1.6f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xfff2f4f7), cx - ballR * 0.4f, tipY - ballR * 0.5f,
                                           juce::Colour(0xff3a3c40), cx + ballR, tipY + ballR, true));
    g.fillEllipse(cx - ballR, tipY - ballR * 0.8f, ballR * 2.0f, ballR * 1.6f);
}

// Square latching push button with its name printed on the cap; lit from inside while on.
void drawPushButton(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour litColour,
                    bool on)
{
    const auto body = area.reduced(3.0f, 3.5f).translated(0.0f, -0.5f);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.fillRoundedRectangle(body.expanded(1.5f).translated(0.0f, 1.2f), 4.5f);
    g.setColour(juce::Colour(0xff060607));
    g.fillRoundedRectangle(body.expanded(1.0f), 4.0f);
    const auto cap = on ? body.reduced(0.6f).translated(0.0f, 0.6f) : body;
    if (on)
    {
        juce::ColourGradient lit(litColour.interpolatedWith(juce::Colours::white, 0.35f), cap.getCentreX(),
                                 cap.getCentreY(), litColour.darker(0.5f), cap.getX(), cap.getY(), true);
        g.setGradientFill(lit);
    }
    else
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3c3d41), 0.0f, cap.getY(), juce::Colour(0xff1b1c1e),
                                               0.0f, cap.getBottom(), false));
    g.fillRoundedRectangle(cap, 3.5f);
    g.setColour(juce::Colours::white.withAlpha(on ? 0.35f : 0.14f));
    g.drawRoundedRectangle(cap.reduced(0.4f), 3.2f, 0.6f);
    const auto font = boldFont(kLabelHeight, 0.06f);
    g.setFont(font);
    if (on)
    {
        g.setColour(juce::Colour(0xff1a0c02).withAlpha(0.85f));
        g.drawText(text, cap, juce::Justification::centred, false);
    }
    else
    {
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        g.drawText(text, cap.translated(0.0f, -0.5f), juce::Justification::centred, false);
        g.setColour(kLabelColour.withAlpha(0.8f));
        g.drawText(text, cap, juce::Justification::centred, false);
    }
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
        const float a = angle + static_cast<float>(i) * 2.0f * kPi / kRidges;
        const float lit = 0.5f + 0.5f * std::cos(a + 0.6f);
        g.setColour(juce::Colours::white.withAlpha(0.03f + 0.16f * lit));
        g.drawLine({ polar(cx, cy, kRadius * 0.86f, a), polar(cx, cy, kRadius * 0.985f, a) }, 0.9f);
    }
    const float capR = kRadius * 0.8f;
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillEllipse(cx - capR - 0.8f, cy - capR + 0.6f, (capR + 0.8f) * 2.0f, (capR + 1.2f) * 2.0f);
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
    nose.startNewSubPath(-kRadius * 0.55f, -kRadius * 0.6f);
    nose.lineTo(0.0f, -kRadius * 1.42f);
    nose.lineTo(kRadius * 0.55f, -kRadius * 0.6f);
    nose.closeSubPath();
    pointer.addPath(nose);
    const auto place = juce::AffineTransform::rotation(angle).translated(c.x, c.y);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillPath(pointer, place.translated(1.0f, 2.2f));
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
    return kFirstDetent + kDetentStep * static_cast<float>(choice);
}

juce::StringArray odModeNames()
{
    juce::StringArray names;
    const int index = findParamIndex("od_mode");
    if (index >= 0 && paramSpecs()[static_cast<size_t>(index)].choices != nullptr)
        names.addTokens(paramSpecs()[static_cast<size_t>(index)].choices, "|", "");
    return names;
}

// ---------------------------------------------------------------------------------------------------------
// VU meter face

void drawVuFace(juce::Graphics& g, const VuNeedleEntry& n, const juce::String& channel)
{
    const juce::Rectangle<float> r { n.x, n.y, n.w, n.h };
    const auto bezel = r.expanded(6.0f);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillRoundedRectangle(bezel.translated(0.0f, 1.5f).expanded(1.0f), 7.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0c0d0f), 0.0f, bezel.getY(), juce::Colour(0xff3a3b3f), 0.0f,
                                           bezel.getBottom(), false));
    g.fillRoundedRectangle(bezel, 6.0f);
    g.setColour(juce::Colour(0xff060607));
    g.fillRoundedRectangle(bezel.reduced(2.0f), 5.0f);

    juce::ColourGradient face(juce::Colour(0xfff4e9c8), r.getCentreX(), r.getY() + r.getHeight() * 0.55f,
                              juce::Colour(0xffae9a6c), r.getX(), r.getY(), true);
    g.setGradientFill(face);
    g.fillRoundedRectangle(r, 3.0f);

    const float px = n.x + n.pivotX;
    const float py = n.y + n.pivotY;
    const float arcR = n.length * 0.86f;
    const auto ink = juce::Colour(0xff1c1a16);
    const auto red = juce::Colour(0xffb8231a);

    juce::Path blackArc;
    blackArc.addCentredArc(px, py, arcR, arcR, 0.0f, vuNeedleAngleRadians(-20.0f), vuNeedleAngleRadians(0.0f), true);
    g.setColour(ink);
    g.strokePath(blackArc, juce::PathStrokeType(0.9f));
    juce::Path redArc;
    redArc.addCentredArc(px, py, arcR + 1.6f, arcR + 1.6f, 0.0f, vuNeedleAngleRadians(0.0f), vuNeedleAngleRadians(5.0f),
                         true);
    g.setColour(red);
    g.strokePath(redArc, juce::PathStrokeType(3.2f));

    struct Mark
    {
        float db;
        const char* text;
    };
    static const Mark kMajor[] = { { -20.0f, "20" }, { -10.0f, "10" }, { -7.0f, "7" }, { -5.0f, "5" },
                                   { -3.0f, "3" },   { 0.0f, "0" },    { 3.0f, "+3" }, { 5.0f, "+5" } };
    static const float kMinor[] = { -15.0f, -6.0f, -4.0f, -2.0f, -1.0f, 1.0f, 2.0f, 4.0f };
    for (const float db : kMinor)
    {
        const float a = vuNeedleAngleRadians(db);
        g.setColour(db > 0.0f ? red : ink);
        g.drawLine({ polar(px, py, arcR, a), polar(px, py, arcR + 3.5f, a) }, 0.7f);
    }
    const auto font = boldFont(9.5f);
    g.setFont(font);
    for (const auto& m : kMajor)
    {
        const float a = vuNeedleAngleRadians(m.db);
        g.setColour(m.db > 0.0f ? red : ink);
        g.drawLine({ polar(px, py, arcR - 1.5f, a), polar(px, py, arcR + 6.0f, a) }, 1.1f);
        const auto t = polar(px, py, arcR + 12.0f, a);
        g.drawText(m.text, juce::Rectangle<float>(t.x - 12.0f, t.y - 5.5f, 24.0f, 11.0f), juce::Justification::centred,
                   false);
    }
    g.setColour(ink.withAlpha(0.85f));
    g.setFont(boldFont(15.0f, 0.08f));
    g.drawText("VU", juce::Rectangle<float>(px - 30.0f, r.getY() + 50.0f, 60.0f, 16.0f), juce::Justification::centred,
               false);
    g.setFont(boldFont(9.0f));
    g.drawText(channel, juce::Rectangle<float>(r.getX() + 8.0f, r.getBottom() - 16.0f, 30.0f, 11.0f),
               juce::Justification::centredLeft, false);
    g.setColour(red);
    g.drawText("-", juce::Rectangle<float>(r.getX() + 6.0f, r.getY() + 8.0f, 20.0f, 11.0f),
               juce::Justification::centredLeft, false);
    g.drawText("+", juce::Rectangle<float>(r.getRight() - 26.0f, r.getY() + 8.0f, 20.0f, 11.0f),
               juce::Justification::centredRight, false);
    // pivot housing at the bottom edge and the shade the bezel throws on the face
    g.setColour(juce::Colour(0xff141414));
    g.fillEllipse(px - 13.0f, r.getBottom() - 7.0f, 26.0f, 18.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.35f), 0.0f, r.getY(),
                                           juce::Colours::transparentBlack, 0.0f, r.getY() + 14.0f, false));
    g.fillRoundedRectangle(r, 3.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Glass

void drawGlass(juce::Graphics& g, juce::Rectangle<float> r, const juce::Path& shape, float strength)
{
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
    g.strokePath(shape, juce::PathStrokeType(juce::jmin(r.getWidth(), r.getHeight()) * 0.06f));
    g.setColour(juce::Colours::white.withAlpha(0.12f * strength));
    g.strokePath(shape, juce::PathStrokeType(0.8f));
}

// ---------------------------------------------------------------------------------------------------------
// The background

const std::vector<Plate>& plates()
{
    static const std::vector<Plate> p {
        { { 38.0f, 22.0f, 428.0f, 284.0f }, true },          // presets, fixed note
        { { 472.0f, 22.0f, 414.0f, 284.0f }, false },        // main display
        { { 894.0f, 22.0f, 412.0f, 284.0f }, true },         // meters
        { { 38.0f, 314.0f, 428.0f, 160.0f }, true },         // L1
        { { 472.0f, 314.0f, 414.0f, 160.0f }, true },        // L2
        { { 894.0f, 314.0f, 412.0f, 160.0f }, true },        // L3
        { { 38.0f, 482.0f, 340.0f, 222.0f }, true, false },  // overdrive, dirt
        { { 384.0f, 482.0f, 272.0f, 222.0f }, true },        // rumble, widener and delay
        { { 662.0f, 482.0f, 230.0f, 222.0f }, true },        // EQ
        { { 898.0f, 482.0f, 156.0f, 222.0f }, true },        // master
        { { 1060.0f, 482.0f, 246.0f, 222.0f }, true, false } // compressor, limiter
    };
    return p;
}

const char* knobCaption(const char* paramId)
{
    // Captions engraved under the plain knobs, by the part of the id after its section prefix.
    struct Caption
    {
        const char* suffix;
        const char* text;
    };
    static const Caption kCaptions[] = {
        { "_tune", "TUNE" },       { "_penv", "PITCH ENV" }, { "_decay", "DECAY" },      { "_drive", "DRIVE" },
        { "_phase", "PHASE" },     { "_vol", "VOLUME" },     { "_pan", "PAN" },          { "_color", "COLOR" },
        { "_tone", "TONE" },       { "_mix", "MIX" },        { "_lowpass", "LOW PASS" }, { "_duck", "DUCK" },
        { "_amount", "AMOUNT" },   { "_crush", "CRUSH" },    { "_rate", "RATE" },        { "_cutoff", "CUTOFF" },
        { "_reso", "RESO" },       { "_width", "WIDTH" },    { "_time", "TIME" },        { "_feedback", "FEEDBACK" },
        { "_wet", "WET" },         { "_low", "LOW" },        { "_lowmid", "LO MID" },    { "_highmid", "HI MID" },
        { "_high", "HIGH" },       { "_thresh", "THRESH" },  { "_ratio", "RATIO" },      { "_attack", "ATTACK" },
        { "_release", "RELEASE" }, { "_makeup", "MAKEUP" },  { "_ceiling", "CEILING" }
    };
    const juce::String id(paramId);
    const auto suffix = id.fromFirstOccurrenceOf("_", true, false);
    for (const auto& c : kCaptions)
        if (suffix == c.suffix)
            return c.text;
    return "";
}

void drawBackgroundLabels(juce::Graphics& g)
{
    const auto& P = plates();
    constexpr float kTitleInset = 12.0f;

    // Logo and preset section
    {
        const auto& p = P[0].r;
        const auto logoFont = boldFont(44.0f, 0.16f);
        engrave(g, "KARUN", { p.getX() + 28.0f, p.getY() + 16.0f, 200.0f, 52.0f }, logoFont,
                juce::Justification::centredLeft, kTitleColour);
        const float logoW = textWidth(logoFont, "KARUN");
        engrave(g, "KICK DRUM SYNTHESIZER", { p.getX() + 36.0f + logoW, p.getY() + 38.0f, 200.0f, kTitleHeight * 1.2f },
                boldFont(11.0f, 0.2f), juce::Justification::centredLeft, kAccent.withAlpha(0.9f));
        g.setColour(kAccent.withAlpha(0.45f));
        g.fillRect(juce::Rectangle<float>(p.getX() + 36.0f + logoW, p.getY() + 34.0f, 150.0f, 0.7f));
    }

    // Fixed-note lever
    if (const auto* lever = findArtwork("lever"))
    {
        const float x = lever->x + lever->w + 6.0f;
        engrave(g, "ON", { x, lever->y + 8.0f, 40.0f, 12.0f }, boldFont(kLabelHeight), juce::Justification::centredLeft,
                kLabelColour);
        engrave(g, "OFF", { x, lever->y + lever->h - 20.0f, 40.0f, 12.0f }, boldFont(kLabelHeight),
                juce::Justification::centredLeft, kLabelColour);
        engrave(g, "FIXED NOTE", { x + 26.0f, lever->y + lever->h * 0.5f - 8.0f, 120.0f, 16.0f },
                boldFont(kTitleHeight, 0.12f), juce::Justification::centredLeft, kTitleColour);
        g.setColour(kAccent.withAlpha(0.45f));
        g.fillRect(juce::Rectangle<float>(x + 26.0f, lever->y + lever->h * 0.5f + 9.0f, 70.0f, 0.6f));
    }

    // Main display hint, meter captions
    {
        const auto& s = findScreen("main");
        engrave(g, "CLICK THE DISPLAY TO PLAY", { s.x, s.y + s.h + 10.0f, s.w, 13.0f }, boldFont(kSmallHeight, 0.14f),
                juce::Justification::centred, kLabelColour.withAlpha(0.7f));
        const auto lamp = centreOf("led_lamp");
        labelCentred(g, "LIMIT", lamp.x, lamp.y + 20.0f, kSmallHeight);
        engrave(g, "LIMITER DRIVE", { readoutArea.x, readoutArea.y - 16.0f, 150.0f, 13.0f },
                boldFont(kSmallHeight, 0.14f), juce::Justification::centredLeft, kLabelColour);
        const auto summed = centreOf("led_summed");
        engrave(g, "LAYERS SUMMED", { summed.x + 10.0f, summed.y - 7.0f, 150.0f, 14.0f }, boldFont(kSmallHeight, 0.14f),
                juce::Justification::centredLeft, kLabelColour);
        const auto& m = P[2].r;
        sectionTitle(g, "OUTPUT", m.getX() + kTitleInset, vuNeedleTable[0].y + vuNeedleTable[0].h + 16.0f,
                     m.getRight() - kTitleInset);
    }

    // Layer strips
    static const char* const kLayerTitles[] = { "BODY  L1", "PUNCH  L2", "CLICK  L3" };
    for (int i = 0; i < 3; ++i)
    {
        const auto& p = P[static_cast<size_t>(3 + i)].r;
        sectionTitle(g, kLayerTitles[i], p.getX() + kTitleInset, p.getY() + 8.0f, p.getRight() - kTitleInset);
        const auto clip = centreOf(("led_clip" + juce::String(i + 1)).toRawUTF8());
        labelCentred(g, "CLIP", clip.x, clip.y + 9.0f, kSmallHeight);
    }

    // Lower sections
    sectionTitle(g, "OVERDRIVE", P[6].r.getX() + kTitleInset, P[6].r.getY() + 9.0f, P[6].r.getRight() - kTitleInset);
    sectionTitle(g, "DIRT", P[6].r.getX() + kTitleInset, 604.0f, P[6].r.getRight() - kTitleInset);
    sectionTitle(g, "RUMBLE", P[7].r.getX() + kTitleInset, P[7].r.getY() + 9.0f, P[7].r.getRight() - kTitleInset);
    sectionTitle(g, "WIDENER  /  DELAY", P[7].r.getX() + kTitleInset, 604.0f, P[7].r.getRight() - kTitleInset);
    sectionTitle(g, "EQUALIZER", P[8].r.getX() + kTitleInset, P[8].r.getY() + 9.0f, P[8].r.getRight() - kTitleInset);
    sectionTitle(g, "MASTER", P[9].r.getX() + kTitleInset, P[9].r.getY() + 9.0f, P[9].r.getRight() - kTitleInset);
    sectionTitle(g, "COMPRESSOR", P[10].r.getX() + kTitleInset, P[10].r.getY() + 9.0f,
                 P[10].r.getRight() - kTitleInset);
    sectionTitle(g, "LIMITER", P[10].r.getX() + kTitleInset, 604.0f, P[10].r.getRight() - kTitleInset);

    // Knob captions, as large as the space between neighbours allows, one size per row
    auto fittedHeight = [](const KnobEntry& k)
    {
        float room = 200.0f;
        for (const auto& other : knobTable)
            if (&other != &k && other.kind == KnobKind::Plain && std::abs(other.cy - k.cy) < 12.0f)
                room = juce::jmin(room, std::abs(other.cx - k.cx));
        const juce::String caption = knobCaption(k.paramId);
        float h = kLabelHeight;
        while (h > kSmallHeight && textWidth(boldFont(h, 0.04f), caption) > room - 5.0f)
            h -= 0.25f;
        return h;
    };
    for (const auto& k : knobTable)
        if (k.kind == KnobKind::Plain)
        {
            float h = kLabelHeight;
            for (const auto& other : knobTable)
                if (other.kind == KnobKind::Plain && std::abs(other.cy - k.cy) < 12.0f &&
                    std::abs(other.cx - k.cx) < 200.0f)
                    h = juce::jmin(h, fittedHeight(other));
            const float gap = k.radius * 1.33f * std::cos(kPi - kKnobHalfSweepRadians);
            labelCentred(g, knobCaption(k.paramId), k.cx, k.cy + gap - 1.0f, h);
        }

    // Switch captions
    static const struct
    {
        const char* artwork;
        const char* text;
    } kSwitchCaptions[] = { { "odclip", "CLIP" }, { "dirtclip", "SOFT CLIP" }, { "limclip", "SOFT CLIP" } };
    for (const auto& s : kSwitchCaptions)
        if (const auto* e = findArtwork(s.artwork))
            labelCentred(g, s.text, e->x + e->w * 0.5f, e->y + e->h + 1.0f, kLabelHeight);

    // Overdrive curve selector detents
    if (const auto* mode = findArtwork("mode"))
    {
        const auto c = rectOf(*mode).getCentre();
        const auto names = odModeNames();
        for (int i = 0; i < 4; ++i)
        {
            const float a = selectorAngle(i);
            g.setColour(kScaleColour);
            g.drawLine({ polar(c.x, c.y, 19.5f, a), polar(c.x, c.y, 23.5f, a) }, 1.0f);
            juce::String name = names[i];
            if (name.length() > 5)
                name = name.substring(0, 4) + ".";
            const auto t = polar(c.x, c.y, 29.0f, a);
            const bool left = std::sin(a) < 0.0f;
            const juce::Rectangle<float> box = left ? juce::Rectangle<float>(t.x - 40.0f, t.y - 6.0f, 40.0f, 12.0f)
                                                    : juce::Rectangle<float>(t.x, t.y - 6.0f, 40.0f, 12.0f);
            engrave(g, name, box, boldFont(kSmallHeight, 0.04f),
                    left ? juce::Justification::centredRight : juce::Justification::centredLeft, kLabelColour);
        }
    }

    // Master ring end marks
    {
        const auto first = centreOf("led_ring00");
        const auto last = centreOf("led_ring20");
        labelCentred(g, "-30", first.x - 4.0f, first.y + 7.0f, kSmallHeight);
        labelCentred(g, "0 dB", last.x + 6.0f, last.y + 7.0f, kSmallHeight);
    }
}

void drawPresetSection(juce::Graphics& g)
{
    const auto* glass = findArtwork("glass_preset");
    if (glass == nullptr)
        return;
    const auto r = rectOf(*glass);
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

    // divider between the name lines and the buttons
    g.setColour(kAccent.withAlpha(0.18f));
    g.fillRect(juce::Rectangle<float>(r.getX() + 6.0f, 160.0f, r.getWidth() - 12.0f, 0.6f));

    const auto buttonFont = boldFont(11.5f, 0.08f);
    auto button = [&](const char* name, const juce::String& text, bool menu)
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
        auto font = buttonFont;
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
    };
    button("factory", "FACTORY PRESETS", true);
    button("user", "USER BANK", true);
    button("save", "SAVE", false);
    button("load", "LOAD", false);

    auto arrow = [&](const char* name, bool left)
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
    };
    arrow("previous", true);
    arrow("next", false);
}

void drawGrille(juce::Graphics& g, juce::Rectangle<float> area)
{
    constexpr float kSlotHeight = 5.0f;
    constexpr float kSlotGap = 6.0f;
    for (float y = area.getY(); y + kSlotHeight <= area.getBottom(); y += kSlotHeight + kSlotGap)
    {
        const juce::Rectangle<float> slot { area.getX(), y, area.getWidth(), kSlotHeight };
        g.setColour(juce::Colours::white.withAlpha(0.07f));
        g.fillRoundedRectangle(slot.translated(0.0f, 0.7f), kSlotHeight * 0.5f);
        g.setColour(juce::Colour(0xff030304));
        g.fillRoundedRectangle(slot, kSlotHeight * 0.5f);
        g.setGradientFill(juce::ColourGradient(juce::Colours::black, 0.0f, y, juce::Colour(0xff17181a), 0.0f,
                                               y + kSlotHeight, false));
        g.fillRoundedRectangle(slot.reduced(0.0f, 0.8f).withTrimmedTop(0.8f), kSlotHeight * 0.4f);
    }
}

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

// ---------------------------------------------------------------------------------------------------------
// Output

bool writeImage(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return false;
    if (file.hasFileExtension("jpg"))
    {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality(kJpegQuality);
        return jpeg.writeImageToStream(image, out);
    }
    juce::PNGImageFormat png;
    return png.writeImageToStream(image, out);
}

struct Picture
{
    juce::String fileName;
    juce::Image image;
};

std::vector<Picture> renderAll()
{
    std::vector<Picture> out;
    const auto background = renderBackground();
    out.push_back({ "background.jpg", background });

    for (const auto& e : artworkTable)
    {
        const juce::String name(e.name);
        if (e.isOverlay)
        {
            const auto r = rectOf(e);
            const bool vu = name.startsWith("glass_vu");
            const bool preset = name == "glass_preset";
            const juce::String screen = name.fromFirstOccurrenceOf("glass_", false, false);
            out.push_back({ name + ".png", renderTransparent(e,
                                                             [&](juce::Graphics& g)
                                                             {
                                                                 juce::Path shape;
                                                                 if (vu || preset)
                                                                     shape.addRoundedRectangle(r, vu ? 3.0f : 4.0f);
                                                                 else
                                                                     shape = squircle(r);
                                                                 drawGlass(g, r, shape, vu ? 1.6f : 1.0f);
                                                             }) });
        }
        else if (name.startsWith("led_"))
        {
            const auto style = lampStyleFor(name);
            out.push_back({ name + ".png", renderTransparent(e,
                                                             [&](juce::Graphics& g)
                                                             {
                                                                 const auto c = rectOf(e).getCentre();
                                                                 drawLampLit(g, c.x, c.y, style, e.w * 0.5f - 0.5f);
                                                             }) });
        }
        else if (name.startsWith("mute") || name.startsWith("solo"))
        {
            const bool mute = name.startsWith("mute");
            out.push_back({ name + ".jpg", renderStrip(e, background,
                                                       [mute](juce::Graphics& g, int frame, juce::Rectangle<float> a) {
                                                           drawPushButton(g, a, mute ? "MUTE" : "SOLO",
                                                                          mute ? kRed : kAmber, frame == 1);
                                                       }) });
        }
        else if (name.endsWith("clip") || name == "lever")
        {
            out.push_back({ name + ".jpg", renderStrip(e, background,
                                                       [name](juce::Graphics& g, int frame, juce::Rectangle<float> a)
                                                       {
                                                           // the lever's picture is inverted: frame 0 shows the "on"
                                                           // position
                                                           const bool up = name == "lever" ? frame == 0 : frame == 1;
                                                           drawToggle(g,
                                                                      name == "lever"
                                                                          ? a.withSizeKeepingCentre(a.getWidth(),
                                                                                                    a.getWidth() * 1.5f)
                                                                          : a,
                                                                      up);
                                                       }) });
        }
        else if (name == "mode")
        {
            out.push_back({ name + ".jpg", renderStrip(e, background,
                                                       [](juce::Graphics& g, int frame, juce::Rectangle<float> a)
                                                       { drawSelector(g, a.getCentre(), selectorAngle(frame)); }) });
        }
        else if (name == "master")
        {
            const int frames = e.frameCount;
            out.push_back({ name + ".jpg",
                            renderStrip(e, background,
                                        [frames](juce::Graphics& g, int frame, juce::Rectangle<float> a)
                                        {
                                            const float p = static_cast<float>(frame) / static_cast<float>(frames - 1);
                                            drawMasterKnob(g, a.getCentre(),
                                                           -kKnobHalfSweepRadians + p * 2.0f * kKnobHalfSweepRadians);
                                        }) });
        }
    }
    return out;
}

const juce::Image* findPicture(const std::vector<Picture>& pictures, const juce::String& fileName)
{
    for (const auto& p : pictures)
        if (p.fileName == fileName)
            return &p.image;
    return nullptr;
}

// The panel as the editor shows it, with a sample of lit lamps, frames and needles.
juce::Image renderPreview(const std::vector<Picture>& pictures)
{
    juce::Image img(juce::Image::RGB, kBackgroundWidthPx, kBackgroundHeightPx, true);
    juce::Graphics g(img);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImageAt(*findPicture(pictures, "background.jpg"), 0, 0);
    auto place = [&](const ArtworkEntry& e, int frame, float opacity)
    {
        const auto ext = juce::String(e.name).startsWith("led_") || e.isOverlay ? ".png" : ".jpg";
        const auto* pic = findPicture(pictures, juce::String(e.name) + ext);
        if (pic == nullptr)
            return;
        const int rows = (e.frameCount + e.columns - 1) / e.columns;
        const int cw = pic->getWidth() / e.columns;
        const int ch = pic->getHeight() / rows;
        const auto cell = pic->getClippedImage({ cw * (frame % e.columns), ch * (frame / e.columns), cw, ch });
        g.setOpacity(opacity);
        g.drawImageAt(cell, static_cast<int>(std::lround(e.x * kScale)), static_cast<int>(std::lround(e.y * kScale)));
        g.setOpacity(1.0f);
    };
    // needles under the glass
    const float levels[] = { -3.0f, 0.0f };
    for (int i = 0; i < kNumVuNeedles; ++i)
    {
        juce::Graphics::ScopedSaveState s(g);
        g.addTransform(juce::AffineTransform::scale(kScale));
        const auto& n = vuNeedleTable[static_cast<size_t>(i)];
        const float px = n.x + n.pivotX;
        const float py = n.y + n.pivotY;
        g.reduceClipRegion(juce::Rectangle<float>(n.x, n.y, n.w, n.h).toNearestInt());
        const auto tip = polar(px, py, n.length, vuNeedleAngleRadians(levels[i]));
        g.setColour(juce::Colour(0x38000000));
        g.drawLine(px + 4.0f, py + 2.0f, tip.x + 4.0f, tip.y + 3.0f, 2.2f);
        g.setColour(juce::Colour(0xff9b1a10));
        g.drawLine(px, py, tip.x, tip.y, 1.4f);
    }
    for (const auto& e : artworkTable)
        if (e.isOverlay)
            place(e, 0, 1.0f);
    for (const auto& e : artworkTable)
    {
        const juce::String name(e.name);
        if (name == "mute2" || name == "solo3" || name == "odclip" || name == "limclip")
            place(e, 1, 1.0f);
        else if (name == "lever")
            place(e, 0, 1.0f);
        else if (name == "mode")
            place(e, 2, 1.0f);
        else if (name == "master")
            place(e, 50, 1.0f);
        else if (!name.startsWith("led_") && !e.isOverlay)
            place(e, 0, 1.0f);
    }
    for (const auto& e : artworkTable)
    {
        const juce::String name(e.name);
        if (!name.startsWith("led_"))
            continue;
        float level = 0.0f;
        if (name.startsWith("led_ring"))
            level = name.getTrailingIntValue() <= 16 ? 1.0f : 0.0f;
        else if (name == "led_clip1" || name == "led_odled" || name == "led_limled")
            level = 1.0f;
        else if (name == "led_lamp")
            level = 0.7f;
        if (level > 0.0f)
            place(e, 0, level);
    }
    return img;
}

// The application icon: the master knob on a brushed plate, in a square of `sizePx` pixels
// (128 design units across, so the knob keeps its proportions at every size).
juce::Image renderIcon(int sizePx)
{
    constexpr float kUnits = 128.0f;
    constexpr float kMargin = 4.0f;
    constexpr float kCorner = 22.0f;
    constexpr float kKnobAngle = 0.75f; // radians clockwise from twelve o'clock
    const float scale = static_cast<float>(sizePx) / kUnits;
    const juce::Rectangle<float> plate(kMargin, kMargin, kUnits - 2.0f * kMargin, kUnits - 2.0f * kMargin);

    juce::Image brushed(juce::Image::ARGB, sizePx, sizePx, true);
    {
        juce::Graphics g(brushed);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.setGradientFill(
            juce::ColourGradient(kPlateTop, 0.0f, plate.getY(), kPlateBottom, 0.0f, plate.getBottom(), false));
        g.fillRoundedRectangle(plate, kCorner);
    }
    brushTexture(brushed, 0.03f, 0.015f, 515);

    juce::Image img(juce::Image::ARGB, sizePx, sizePx, true);
    juce::Graphics g(img);
    g.drawImageAt(brushed, 0, 0);
    g.addTransform(juce::AffineTransform::scale(scale));
    g.setColour(juce::Colours::black.withAlpha(0.85f));
    g.drawRoundedRectangle(plate, kCorner, 1.2f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.18f), 0.0f, plate.getY(),
                                           juce::Colours::white.withAlpha(0.02f), 0.0f, plate.getBottom(), false));
    g.drawRoundedRectangle(plate.reduced(1.0f), kCorner - 1.0f, 0.8f);
    drawMasterKnob(g, plate.getCentre(), kKnobAngle);
    return img;
}

// The preview at design size, at the smallest editor size, and four pixel-exact quarters of the full size.
bool writePreviews(const juce::Image& full, const juce::File& file)
{
    auto scaled = [&full](int w, int h)
    {
        juce::Image img(juce::Image::RGB, w, h, true);
        juce::Graphics g(img);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(full, 0, 0, w, h, 0, 0, full.getWidth(), full.getHeight());
        return img;
    };
    const int w = full.getWidth() / 2;
    const int h = full.getHeight() / 2;
    const auto base = file.getFileNameWithoutExtension();
    bool ok =
        writeImage(scaled(w, h), file) && writeImage(scaled(w / 2, h / 2), file.getSiblingFile(base + "-small.png"));
    const char* quarters[] = { "-tl", "-tr", "-bl", "-br" };
    for (int q = 0; q < 4; ++q)
        ok = ok && writeImage(full.getClippedImage({ (q % 2) * w, (q / 2) * h, w, h }).createCopy(),
                              file.getSiblingFile(base + quarters[q] + ".png"));
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(argv[i]);

    if (args.size() == 2 && args[0] == "--icon")
    {
        // Icons for the desktop: FILE-<size>.png for each size of the hicolor theme that is shipped.
        const juce::File base = juce::File::getCurrentWorkingDirectory().getChildFile(args[1]);
        if (!base.getParentDirectory().createDirectory())
        {
            std::cerr << "karun-artwork: cannot create " << base.getParentDirectory().getFullPathName() << "\n";
            return 1;
        }
        for (const int size : { 48, 128, 256 })
        {
            const auto file = base.getSiblingFile(base.getFileName() + "-" + juce::String(size) + ".png");
            if (!writeImage(renderIcon(size), file))
            {
                std::cerr << "karun-artwork: cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
        }
        return 0;
    }
    if (args.isEmpty() || args[0].startsWith("-"))
    {
        std::cerr << "usage: karun-artwork <output-folder> [--fonts <folder>] [--preview <file.png>]\n"
                     "       karun-artwork --icon <base>   (writes <base>-48.png, -128.png, -256.png)\n";
        return 2;
    }
    const juce::File outDir = juce::File::getCurrentWorkingDirectory().getChildFile(args[0]);
    juce::File fontDir(kDefaultFontFolder);
    juce::File previewFile;
    for (int i = 1; i + 1 < args.size(); ++i)
    {
        if (args[i] == "--fonts")
            fontDir = juce::File::getCurrentWorkingDirectory().getChildFile(args[i + 1]);
        else if (args[i] == "--preview")
            previewFile = juce::File::getCurrentWorkingDirectory().getChildFile(args[i + 1]);
    }

    if (!loadFonts(fontDir))
    {
        std::cerr << "karun-artwork: RobotoCondensed-Medium.ttf / RobotoCondensed-Bold.ttf not found in "
                  << fontDir.getFullPathName() << " (run scripts/bootstrap.sh)\n";
        return 1;
    }
    if (!outDir.createDirectory())
    {
        std::cerr << "karun-artwork: cannot create " << outDir.getFullPathName() << "\n";
        return 1;
    }

    const auto pictures = renderAll();
    for (const auto& p : pictures)
        if (!writeImage(p.image, outDir.getChildFile(p.fileName)))
        {
            std::cerr << "karun-artwork: cannot write " << p.fileName << "\n";
            return 1;
        }
    if (previewFile != juce::File() && !writePreviews(renderPreview(pictures), previewFile))
    {
        std::cerr << "karun-artwork: cannot write the preview\n";
        return 1;
    }
    std::cout << "karun-artwork: wrote " << pictures.size() << " pictures to " << outDir.getFullPathName() << "\n";
    return 0;
}
