#pragma once

// Units, palette, fonts, deterministic noise and the lettering that every section of the panel shares.
// Every helper draws in design units; the caller's transform maps them to pixels.

#include "ui/ArtworkTables.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace karun::artwork
{

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kScale = static_cast<float>(ui::kArtworkScale); // pixels per design unit
inline constexpr int kBackgroundWidthPx = static_cast<int>(ui::kDesignWidth) * ui::kArtworkScale;
inline constexpr int kBackgroundHeightPx = static_cast<int>(ui::kDesignHeight) * ui::kArtworkScale;

// Palette of the panel.
inline const juce::Colour kChassis { 0xff09090a };
inline const juce::Colour kPlateTop { 0xff2b2c2f };
inline const juce::Colour kPlateBottom { 0xff1c1d1f };
inline const juce::Colour kLabelColour { 0xffd9d5ca };
inline const juce::Colour kTitleColour { 0xffefebe1 };
inline const juce::Colour kAccent { 0xff59a8ff };
inline const juce::Colour kScaleColour { 0xffa9a69d };
inline const juce::Colour kScreenColour { 0xff04070b };

// Lamp colours.
inline const juce::Colour kRed { 0xffff3b2a };
inline const juce::Colour kAmber { 0xffffae22 };
inline const juce::Colour kGreen { 0xff4dff78 };
inline const juce::Colour kBlue { 0xff59a8ff };

// Typical text heights in design units; they stay readable from the editor's smallest size up.
inline constexpr float kLabelHeight = 12.0f;
inline constexpr float kTitleHeight = 14.0f;
inline constexpr float kSmallHeight = 10.0f;

// Loads the two RobotoCondensed faces from `folder`; false if either is missing.
bool loadFonts(const juce::File& folder);
juce::Font boldFont(float height, float tracking = 0.0f);

// Signed noise in [-1, 1], the same for the same pixel and seed on every run.
float noiseSigned(int x, int y, uint32_t seed);
uint8_t toByte(float v);

juce::Point<float> polar(float cx, float cy, float radius, float angle);
float textWidth(const juce::Font& font, const juce::String& text);
void engrave(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
             juce::Justification just, juce::Colour colour);
void labelCentred(juce::Graphics& g, const juce::String& text, float cx, float top, float height = kLabelHeight,
                  juce::Colour colour = kLabelColour);
void sectionTitle(juce::Graphics& g, const juce::String& text, float x, float top, float right);

juce::Rectangle<float> rectOf(const ui::ArtworkEntry& e);
juce::Rectangle<float> rectOf(const ui::AreaEntry& e);
juce::Point<float> centreOf(const char* artwork);

} // namespace karun::artwork
