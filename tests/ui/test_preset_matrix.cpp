/*
 * Checks a dot-matrix text display at two levels: the glyph lookup with the path laid out from it,
 * and the painted component. The layout tests turn a path back into dots per character cell and
 * compare them with the dots set in the glyphs themselves. The paint test draws into an image of
 * its own and looks for alpha in bands of rows, so it needs no window.
 */
#include "ui/KarunLookAndFeel.h"
#include "ui/PresetMatrix.h"

#include <gtest/gtest.h>

#include <bitset>
#include <vector>

using namespace karun::ui;

namespace
{
constexpr float kX = 4.0f;
constexpr float kPitch = 10.424f;
constexpr float kDot = 1.418f;

// One set bit is one dot; only the low eight bits of a row are counted.
int dotsOf(const MatrixGlyph& glyph)
{
    int dots = 0;
    for (const auto row : glyph.rows)
        dots += static_cast<int>(std::bitset<8>(row).count());
    return dots;
}

// Dots of a laid-out line, counted per character cell.
std::vector<int> dotsPerCell(const juce::Path& path, int cells)
{
    std::vector<int> counts(static_cast<std::size_t>(cells + 1), 0);
    // Each dot is a sub-path of its own, so counting the starts counts the dots.
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
        {
            // The 0.01 keeps a dot that starts right on a cell's left edge out of the cell before:
            // a quotient of 2.9999 still gives cell 3.
            const int cell = static_cast<int>(std::floor((it.x1 - kX) / kPitch + 0.01f));
            // The extra entry at index `cells` collects whatever lies past the last cell, and
            // anything left of the first goes to cell 0, so the index stays in range.
            ++counts[static_cast<std::size_t>(juce::jlimit(0, cells, cell))];
        }
    return counts;
}
} // namespace

TEST(PresetMatrixGlyphs, EveryListedCharacterHasItsOwnGlyphAndOthersAreBlank)
{
    const juce::String listed = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-/|.:+#_'<>()!?&,*";
    ASSERT_EQ(listed.length(), kMatrixGlyphCount);
    for (int i = 0; i < listed.length(); ++i)
    {
        const auto& glyph = findMatrixGlyph(listed[i]);
        EXPECT_EQ(static_cast<juce::juce_wchar>(glyph.code), listed[i]);
        if (listed[i] != ' ')
        {
            EXPECT_GT(dotsOf(glyph), 0) << static_cast<char>(listed[i]);
        }
    }
    // Comparing addresses shows that both cases reach the same table entry, not just an equal one.
    EXPECT_EQ(&findMatrixGlyph('k'), &findMatrixGlyph('K')) << "lower case is upper-cased first";
    for (const juce::juce_wchar unknown :
         { juce::juce_wchar(0xe9), juce::juce_wchar('~'), juce::juce_wchar('"'), juce::juce_wchar(0x20ac) })
        EXPECT_EQ(dotsOf(findMatrixGlyph(unknown)), 0) << static_cast<int>(unknown);
}

TEST(PresetMatrixGlyphs, LineLaysOutOneGlyphPerCharacterIncludingTheApostrophe)
{
    const juce::String text = "KAR 'N BASE";
    const auto counts = dotsPerCell(makeMatrixTextPath(text, kX, 8.6f, kPitch, kDot, 29), 29);
    for (int i = 0; i < text.length(); ++i)
        EXPECT_EQ(counts[static_cast<std::size_t>(i)], dotsOf(findMatrixGlyph(text[i]))) << i;
    EXPECT_EQ(counts[4], 4) << "the apostrophe";
    EXPECT_GT(counts[10], 0) << "the eleventh glyph, E";
    EXPECT_EQ(counts[11], 0);

    const auto accented = makeMatrixTextPath(juce::String::fromUTF8("\xc3\xa9"), kX, 8.6f, kPitch, kDot, 29);
    EXPECT_TRUE(accented.isEmpty()) << "an unknown character draws as a blank";
}

TEST(PresetMatrixGlyphs, LongLinesAreCutAtTheDisplayEdge)
{
    // With the same letter in every cell, a count can only change where the line is cut.
    const auto text = juce::String::repeatedString("A", 40);
    const int perGlyph = dotsOf(findMatrixGlyph('A'));
    for (const int maxChars : { PresetMatrix::kLine1Chars, PresetMatrix::kLine2Chars })
    {
        const auto counts = dotsPerCell(makeMatrixTextPath(text, kX, 0.0f, kPitch, kDot, maxChars), 40);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(counts[static_cast<std::size_t>(i)], i < maxChars ? perGlyph : 0) << maxChars << " " << i;
    }
}

TEST(PresetMatrixDisplay, PaintsBothLinesInTheirRowsAndTakesNoClicks)
{
    PresetMatrix matrix;
    matrix.setBounds(68, 104, 352, 88);
    // Both flags start true, so a false afterwards must come from the matrix.
    bool takesClicks = true;
    bool childrenTakeClicks = true;
    matrix.getInterceptsMouseClicks(takesClicks, childrenTakeClicks);
    EXPECT_FALSE(takesClicks);
    EXPECT_FALSE(childrenTakeClicks);
    EXPECT_TRUE(matrix.line1.isEmpty());
    EXPECT_TRUE(matrix.line2.isEmpty());

    // Brightest alpha in a band of rows of the painted picture.
    const auto litIn = [&matrix](int top, int bottom)
    {
        // A fresh, fully transparent image for each call, so a line painted earlier cannot light a
        // band that should now be dark.
        juce::Image image(juce::Image::ARGB, 352, 88, true);
        {
            // The inner scope ends the graphics context before the pixels are read, so that no
            // drawing is still pending.
            juce::Graphics g(image);
            matrix.paint(g);
        }
        int brightest = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                brightest = juce::jmax(brightest, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
        return brightest;
    };

    matrix.setLines("PRESET  USER BANK", "");
    EXPECT_EQ(matrix.line1, "PRESET  USER BANK");
    EXPECT_EQ(litIn(8, 22), 255) << "line 1 body";
    EXPECT_EQ(litIn(34, 48), 0);

    matrix.setLines("", "011 - KICK");
    EXPECT_EQ(litIn(8, 22), 0);
    EXPECT_EQ(litIn(34, 48), 255) << "line 2 body";

    matrix.setLines(juce::String::fromUTF8("\xc3\xa9\xc3\xa9"), juce::String::fromUTF8("\xc3\xa9"));
    EXPECT_EQ(litIn(0, 88), 0);
}
