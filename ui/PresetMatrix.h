#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace karun::ui
{

// One 5 x 7 dot-matrix character: seven row bytes, top row first, bit 4 the leftmost column.
struct MatrixGlyph
{
    char code;
    std::array<std::uint8_t, 7> rows;
};

constexpr int kMatrixGlyphCount = 55;
constexpr int kMatrixGlyphRows = 7;
constexpr int kMatrixGlyphColumns = 5;

extern const std::array<MatrixGlyph, kMatrixGlyphCount> matrixGlyphs;

// The glyph of `c` after upper-casing it; the blank glyph for any character the set lacks.
const MatrixGlyph& findMatrixGlyph(juce::juce_wchar c);

// The dots of one line of text as squares of side `dotSize`, one path for the whole line; at most
// `maxChars` characters are laid out.
juce::Path makeMatrixTextPath(const juce::String& text, float x, float y, float charPitch, float dotSize, int maxChars);

// One line of glowing dot-matrix text.
void drawMatrixText(juce::Graphics& g, const juce::String& text, float x, float y, float charPitch, float dotSize,
                    int maxChars, juce::Colour colour);

// Two-line dot-matrix display of the current preset; the hot spot laid over it takes the clicks.
class PresetMatrix : public juce::Component
{
public:
    static constexpr int kLine1Chars = 29;
    static constexpr int kLine2Chars = 33;

    PresetMatrix();
    ~PresetMatrix() override = default;

    void paint(juce::Graphics& g) override;

    void setLines(const juce::String& newLine1, const juce::String& newLine2);
    // Lights or darkens the mark that tells the sound was edited away from the preset the caption names.
    void setEdited(bool isEdited);

    // Where the edited mark sits: a round lit dot in the last character cell of the lower line,
    // clear of the longest caption ("001 - " and a 24-character name).
    juce::Path editedMarkPath() const;

    juce::String line1;
    juce::String line2;
    bool edited = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetMatrix)
};

} // namespace karun::ui
