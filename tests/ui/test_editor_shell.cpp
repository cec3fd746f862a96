/*
 * Checks how large the editor opens and how its content scales. The arithmetic of
 * initialEditorSize is tested first against fixed screens, then editors from EditorFixture show
 * that the result reaches the window. The panel keeps its 1344 x 714 design bounds while a
 * transform maps it to the window, so the resizing and drawing tests look at the transform and at
 * rendered pixels. The last test covers the look and feel's fonts and needs no editor.
 */
#include "UiTestSupport.h"

#include "ui/ArtworkTables.h"
#include "ui/FilmStrip.h"
#include "ui/KarunLookAndFeel.h"

#include <optional>

namespace
{
struct ScreenCase
{
    const char* label;
    // Empty stands for a machine that reports no main display; the design size is expected then.
    std::optional<juce::Rectangle<int>> userArea;
    int width;
    int height;
};

// Height decides the laptop rows: 648 is 768 - 120, and 1344 * 648 / 714 = 1219.8 is cut to 1219.
// The offset row expects the same result, so the area's origin has no influence. Large screens
// stop at scale 1, and small ones at 6/7 even where 1152 x 612 does not fit, as on 640 x 480.
const ScreenCase screenCases[] = {
    { "laptop 1366 x 768", juce::Rectangle<int>(0, 0, 1366, 768), 1219, 648 },
    { "laptop with offset user area", juce::Rectangle<int>(0, 32, 1366, 768), 1219, 648 },
    { "4k screen is capped at design size", juce::Rectangle<int>(0, 0, 3840, 2120), 1344, 714 },
    { "full HD fits at design size", juce::Rectangle<int>(0, 0, 1920, 1040), 1344, 714 },
    { "tiny screen opens at the smallest size", juce::Rectangle<int>(0, 0, 640, 480), 1152, 612 },
    { "1280 x 720 screen opens at the smallest size", juce::Rectangle<int>(0, 0, 1280, 680), 1152, 612 },
    { "no main display", std::nullopt, 1344, 714 },
};
} // namespace

TEST(EditorShell, InitialSizeFollowsTheMainDisplay)
{
    for (const auto& c : screenCases)
    {
        const auto size = initialEditorSize(c.userArea);
        EXPECT_EQ(size.x, c.width) << c.label;
        EXPECT_EQ(size.y, c.height) << c.label;
    }
}

TEST(EditorShell, NarrowScreenLimitsByWidth)
{
    // 1300 x 1000: the height would allow 1.23, the width only (1300 - 40) / 1344.
    const auto size = initialEditorSize(juce::Rectangle<int>(0, 0, 1300, 1000));
    // The exact product is 1260, but a floating-point scale may land just below it and lose a
    // pixel when cut to an int.
    EXPECT_LE(size.x, 1260);
    EXPECT_GE(size.x, 1259);
    EXPECT_NEAR(static_cast<double>(size.x) / size.y, 1344.0 / 714.0, 0.01);
}

TEST_F(EditorFixture, OpensAtTheSizeForThisDisplay)
{
    std::optional<juce::Rectangle<int>> area;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    const auto expected = initialEditorSize(area);
    EXPECT_EQ(editor->getWidth(), expected.x);
    EXPECT_EQ(editor->getHeight(), expected.y);
    EXPECT_TRUE(editor->isResizable());
    EXPECT_EQ(panel().getParentComponent(), editor.get());
    EXPECT_EQ(panel().getBounds(), juce::Rectangle<int>(0, 0, 1344, 714));
}

TEST_F(EditorFixture, ResizingScalesThePanelUniformlyAndKeepsTheAspect)
{
    // The requested shape does not have the panel's aspect: the width is kept and the height
    // becomes 2 * 714 = 1428.
    editor->setBoundsConstrained({ 0, 0, 2688, 1000 });
    EXPECT_EQ(editor->getWidth(), 2688);
    EXPECT_EQ(editor->getHeight(), 1428);
    const auto t = panel().getTransform();
    EXPECT_EQ(t.mat00, 2.0f);
    EXPECT_EQ(t.mat11, 2.0f);
    EXPECT_EQ(t.mat01, 0.0f);
    EXPECT_EQ(t.mat10, 0.0f);
    EXPECT_EQ(panel().getBounds(), juce::Rectangle<int>(0, 0, 1344, 714));
    // getBounds ignores the component's transform while getBoundsInParent applies it, hence the
    // two different rectangles.
    EXPECT_EQ(panel().getBoundsInParent(), juce::Rectangle<int>(0, 0, 2688, 1428));

    // The limits hold: 6/7 of the design size to twice it.
    editor->setBoundsConstrained({ 0, 0, 5000, 3000 });
    EXPECT_EQ(editor->getWidth(), 2688);
    editor->setBoundsConstrained({ 0, 0, 300, 200 });
    EXPECT_EQ(editor->getWidth(), 1152);
    EXPECT_EQ(editor->getHeight(), 612);
    EXPECT_FLOAT_EQ(panel().getTransform().mat00, 6.0f / 7.0f);
}

TEST_F(EditorFixture, BackgroundIsDrawnAtFullDetailAtTwiceDesignSize)
{
    const auto background = karun::ui::loadArtworkImage("background");
    if (!background.isValid())
        GTEST_SKIP() << "no background picture embedded";

    editor->setSize(2688, 1428);
    // At scale 1.0 the snapshot has one pixel per editor pixel, so the artwork must land unscaled
    // and match exactly at the same coordinates.
    const auto shot = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    // Points of plain panel, clear of every widget and of the corner resizer.
    const juce::Point<int> points[] = { { 8, 8 }, { 1300, 20 }, { 20, 1400 }, { 1700, 560 } };
    for (const auto p : points)
    {
        const auto expected = background.getPixelAt(p.x, p.y);
        const auto actual = shot.getPixelAt(p.x, p.y);
        EXPECT_EQ(actual.getARGB(), expected.getARGB()) << p.toString();
    }

    editor->setSize(1344, 714);
    const auto half = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    for (const auto p : points)
    {
        // Downsampled: close to the average of the 2 x 2 artwork pixels it covers.
        const auto a = half.getPixelAt(p.x / 2, p.y / 2);
        const auto b = background.getPixelAt(p.x, p.y);
        EXPECT_NEAR(a.getRed(), b.getRed(), 24) << p.toString();
        EXPECT_NEAR(a.getGreen(), b.getGreen(), 24) << p.toString();
        EXPECT_NEAR(a.getBlue(), b.getBlue(), 24) << p.toString();
    }
}

TEST(LookAndFeel, FontsComeFromTheEmbeddedFacesAtTheAskedHeight)
{
    karun::ui::KarunLookAndFeel lf;
    juce::TextButton button;
    EXPECT_FLOAT_EQ(lf.getTextButtonFont(button, 20).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ(lf.getTextButtonFont(button, 40).getHeight(), 17.0f);
    EXPECT_FLOAT_EQ(lf.getPopupMenuFont().getHeight(), 17.0f);
    EXPECT_FLOAT_EQ(lf.getAlertWindowTitleFont().getHeight(), 20.0f);

    const auto medium = karun::ui::mediumFont(14.0f);
    const auto bold = karun::ui::boldFont(14.0f);
    EXPECT_TRUE(medium.getTypefaceName().containsIgnoreCase("Roboto")) << medium.getTypefaceName();
    EXPECT_TRUE(bold.getTypefaceName().containsIgnoreCase("Roboto")) << bold.getTypefaceName();
    // Both names contain "Roboto", so this comparison is what catches bold silently resolving to
    // the medium face.
    EXPECT_NE(medium.getTypefacePtr(), bold.getTypefacePtr());
    // One typeface per process, shared by every font made from it.
    EXPECT_EQ(karun::ui::mediumFont(30.0f).getTypefacePtr(), medium.getTypefacePtr());
}
