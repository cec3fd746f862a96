/*
 * Supplies the shared drawing helpers: font loading, repeatable noise, clockwise polar coordinates
 * and engraved lettering. loadFonts fills a single static pair of typefaces that boldFont reads,
 * so it has to run before labelCentred, sectionTitle or anything else that asks for a bold font.
 * Both label helpers end in engrave, which does the actual text drawing.
 */
#include "tools/artwork/Drawing.h"

#include <cmath>

namespace karun::artwork
{
using namespace karun::ui;

namespace
{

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

// Deterministic noise
uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed)
{
    // Unsigned products wrap, so the result is well defined for every input. The right shifts
    // below carry high bits down, which matters because noiseSigned keeps only the low 24 bits.
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    h *= 0x27d4eb2du;
    h ^= h >> 16;
    return h;
}

} // namespace

juce::Font boldFont(float height, float tracking)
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
    // Both faces are tried even if the first fails; a face that cannot be read leaves a null
    // pointer in its slot.
    fonts().medium = load("RobotoCondensed-Medium.ttf");
    fonts().bold = load("RobotoCondensed-Bold.ttf");
    return fonts().medium != nullptr && fonts().bold != nullptr;
}

float noiseSigned(int x, int y, uint32_t seed)
{
    constexpr float kInvMask = 1.0f / 16777215.0f;
    // Maps 0 to -1 and 0xffffff to about +1. 24 bits is as much as a float holds exactly.
    return static_cast<float>(hash3(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) & 0xffffffu) * kInvMask *
               2.0f -
           1.0f;
}

uint8_t toByte(float v)
{
    // Adding 0.5 before truncating rounds to nearest: 127.6 becomes 128, while -3 clamps to 0 and
    // 300 to 255.
    return static_cast<uint8_t>(juce::jlimit(0.0f, 255.0f, v + 0.5f));
}

juce::Point<float> polar(float cx, float cy, float radius, float angle)
{
    // Angle 0 points up and grows clockwise, as in JUCE's addCentredArc: a quarter turn gives (cx
    // + radius, cy).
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
    // The dark and light copies go first, shifted half a unit up and down, so the coloured text
    // covers all but their edges.
    g.drawText(text, area.translated(0.0f, -0.5f), just, false);
    g.setColour(juce::Colours::white.withAlpha(0.08f));
    g.drawText(text, area.translated(0.0f, 0.6f), just, false);
    g.setColour(colour);
    g.drawText(text, area, just, false);
}

void labelCentred(juce::Graphics& g, const juce::String& text, float cx, float top, float height, juce::Colour colour)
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
    // The rule starts 8 units after the text: with x 20, w 50 and right 200 it runs from 78 for
    // 122 units. The caller must leave right beyond that start.
    g.fillRect(juce::Rectangle<float>(x + w + 8.0f, lineY - 0.5f, right - (x + w + 8.0f), 0.6f));
    g.setColour(kAccent.withAlpha(0.45f));
    g.fillRect(juce::Rectangle<float>(x + w + 8.0f, lineY, right - (x + w + 8.0f), 0.6f));
}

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
    // An unknown name yields (0, 0) rather than an error.
    return e != nullptr ? rectOf(*e).getCentre() : juce::Point<float>();
}

} // namespace karun::artwork
