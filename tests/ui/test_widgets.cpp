/*
 * Tests widgets one at a time, without an editor around them: which frame a value selects, what a
 * paint puts into an image, which points take a click, how hint text breaks into lines. Pixel
 * checks paint off screen and read colours back; the test strip gives its cells different colours,
 * so a pixel tells which frame was drawn. Mouse checks call the handlers directly and read what
 * the widget or a probe recorded.
 */
#include "UiTestSupport.h"

#include "model/ParamTable.h"
#include "ui/FilmStrip.h"
#include "ui/KarunPanel.h"
#include "ui/Widgets.h"

#include <cmath>
#include <functional>

using namespace karun::ui;

namespace
{
// A strip of 6 frames in 4 columns (2 rows, the second half empty), each cell 10 x 15 in its own colour.
FilmStrip makeTestStrip()
{
    FilmStrip strip;
    strip.frameCount = 6;
    strip.columns = 4;
    strip.image = juce::Image(juce::Image::ARGB, 40, 30, true);
    juce::Graphics g(strip.image);
    // All 8 cells are painted, the two past frameCount included, so drawing cell 6 or 7 by mistake
    // would show a colour that no valid frame has.
    for (int k = 0; k < 8; ++k)
    {
        g.setColour(juce::Colour(static_cast<juce::uint8>(20 + 30 * k), 0, static_cast<juce::uint8>(200 - 20 * k)));
        g.fillRect((k % 4) * 10, (k / 4) * 15, 10, 15);
    }
    return strip;
}

// Has to stay the same formula as in makeTestStrip, since the tests compare exact colours. Frame 5
// is red 170, blue 100; up to k = 7 both channels stay within a byte.
juce::Colour frameColour(int k)
{
    return juce::Colour(static_cast<juce::uint8>(20 + 30 * k), 0, static_cast<juce::uint8>(200 - 20 * k));
}

// Draws frame `index` of `strip` into a 20 x 30 image (twice the cell size) and returns it.
juce::Image drawn(const FilmStrip& strip, int index, float opacity = 1.0f)
{
    juce::Image target(juce::Image::ARGB, 20, 30, true);
    juce::Graphics g(target);
    strip.drawFrame(g, index, { 0.0f, 0.0f, 20.0f, 30.0f }, opacity);
    return target;
}

juce::Image paintOf(juce::Component& c, float scale)
{
    return c.createComponentSnapshot(c.getLocalBounds(), false, scale);
}
} // namespace

TEST(FilmStrip, CellsFollowTheGridAndIndicesAreClamped)
{
    const auto strip = makeTestStrip();
    EXPECT_EQ(strip.cellBounds(0), juce::Rectangle<int>(0, 0, 10, 15));
    EXPECT_EQ(strip.cellBounds(3), juce::Rectangle<int>(30, 0, 10, 15));
    EXPECT_EQ(strip.cellBounds(5), juce::Rectangle<int>(10, 15, 10, 15));
    // Indices past either end go to the nearest frame: 80 becomes 5, the last of the 6 frames
    // rather than of the 8 cells, and -3 becomes 0.
    EXPECT_EQ(strip.cellBounds(80), strip.cellBounds(5));
    EXPECT_EQ(strip.cellBounds(-3), strip.cellBounds(0));

    struct Case
    {
        int index;
        int shownFrame;
    };
    for (const auto c : { Case { 0, 0 }, Case { 4, 4 }, Case { 5, 5 }, Case { 80, 5 }, Case { -3, 0 } })
    {
        // The target is twice the cell size, so its pixel (18, 28) comes from pixel (9, 14) of the
        // cell, the last column and row. An exact match there shows that no neighbouring cell
        // bleeds in.
        const auto image = drawn(strip, c.index);
        // The cell fills the whole destination, corners included.
        for (const auto p : { juce::Point<int>(1, 1), juce::Point<int>(18, 28), juce::Point<int>(10, 15) })
            EXPECT_EQ(image.getPixelAt(p.x, p.y).getARGB(), frameColour(c.shownFrame).getARGB())
                << "index " << c.index << " at " << p.toString();
    }
}

TEST(FilmStrip, OpacityScalesTheFrameAndNullImagesDrawNothing)
{
    const auto strip = makeTestStrip();
    const auto half = drawn(strip, 2, 0.5f);
    EXPECT_NEAR(half.getPixelAt(10, 15).getAlpha(), 128, 2);

    // A strip without a picture still reports one frame and one column, and drawing it is allowed:
    // the target stays as transparent as it was created.
    FilmStrip empty;
    EXPECT_EQ(empty.frameCount, 1);
    EXPECT_EQ(empty.columns, 1);
    const auto nothing = drawn(empty, 0);
    EXPECT_EQ(nothing.getPixelAt(10, 15).getAlpha(), 0);
}

TEST(FilmStrip, LoadTakesTheFrameLayoutFromTheArtworkTable)
{
    FilmStrip master;
    master.load("master");
    EXPECT_EQ(master.frameCount, 72);
    EXPECT_EQ(master.columns, 18);

    FilmStrip unknown;
    unknown.load("no_such_picture");
    EXPECT_FALSE(unknown.image.isValid());
    EXPECT_EQ(unknown.frameCount, 1);
    EXPECT_EQ(unknown.columns, 1);
}

TEST(KnobFrames, SelectorShowsTheChoiceIndexAndStripsFollowTheProportion)
{
    Knob selector(21.0f, "mode");
    // A skewed range: the proportion of value 2 is not 2/3, yet the frame is the index itself.
    selector.setNormalisableRange(juce::NormalisableRange<double>(0.0, 3.0, 1.0, 0.3));
    // The skew turns value 2 into a proportion of (2/3)^0.3 = 0.885, which over four frames would
    // pick frame 3, so the loop tells the two rules apart.
    for (int choice = 0; choice < 4; ++choice)
    {
        selector.setValue(choice, juce::dontSendNotification);
        EXPECT_EQ(selector.currentFrame(), choice);
    }

    Knob master(46.2f, "master");
    master.setRange(0.0, 1.0);
    master.setValue(0.5, juce::dontSendNotification);
    // 72 frames give indices 0 to 71; half way is 35.5, and 36 is expected. The full value has to
    // stop at 71, not run on to 72.
    EXPECT_EQ(master.currentFrame(), 36);
    master.setValue(1.0, juce::dontSendNotification);
    EXPECT_EQ(master.currentFrame(), 71);
    master.setValue(0.0, juce::dontSendNotification);
    EXPECT_EQ(master.currentFrame(), 0);
}

TEST(KnobFrames, KnobsOnlyTakeClicksInsideTheirCircle)
{
    Knob knob(19.0f, "");
    knob.setSize(50, 50);
    // Distance is measured from the component's centre (25, 25) and may go a little past the
    // radius of 19. The corner point (1, 1) is 33.9 away.
    EXPECT_TRUE(knob.hitTest(25, 25));
    EXPECT_TRUE(knob.hitTest(25 + 21, 25)); // 21 <= 1.15 * 19 = 21.85
    EXPECT_FALSE(knob.hitTest(25 + 22, 25));
    EXPECT_FALSE(knob.hitTest(1, 1)); // corners pass through
}

TEST(KnobFrames, PlainPointerSweepsFromLowerLeftToLowerRight)
{
    Knob knob(19.0f, "");
    knob.setRange(0.0, 1.0);
    knob.setSize(50, 50);
    constexpr float kScale = 4.0f;
    const float reach = 19.0f * 0.72f * 0.8f; // a point well inside the pointer

    struct Case
    {
        double value;
        float angle; // radians from straight up, clockwise
    };
    for (const auto c : { Case { 0.0, -2.36f }, Case { 0.5, 0.0f }, Case { 1.0, 2.36f } })
    {
        knob.setValue(c.value, juce::dontSendNotification);
        const auto image = paintOf(knob, kScale);
        // Angles count clockwise from straight up and y grows downwards, hence +sin for x and -cos
        // for y. With reach 10.9 and value 0 the point is (17.3, 32.8), lower left of the centre,
        // or pixel (69, 131) at scale 4.
        const auto onPointer = image.getPixelAt(juce::roundToInt((25.0f + std::sin(c.angle) * reach) * kScale),
                                                juce::roundToInt((25.0f - std::cos(c.angle) * reach) * kScale));
        const auto mirrored = image.getPixelAt(juce::roundToInt((25.0f - std::sin(c.angle) * reach) * kScale),
                                               juce::roundToInt((25.0f + std::cos(c.angle) * reach) * kScale));
        EXPECT_GT(onPointer.getAlpha(), 200) << c.value;
        EXPECT_GT(onPointer.getRed(), 200) << c.value;
        EXPECT_EQ(mirrored.getAlpha(), 0) << c.value;
    }
}

TEST(StateButtonFrames, InvertedLeverShowsFrameOneWhileOff)
{
    StateButton lever("lever", true);
    StateButton mute("mute1", false);
    EXPECT_TRUE(lever.getClickingTogglesState());

    lever.setToggleState(false, juce::dontSendNotification);
    mute.setToggleState(false, juce::dontSendNotification);
    EXPECT_EQ(lever.currentFrame(), 1);
    EXPECT_EQ(mute.currentFrame(), 0);

    lever.setToggleState(true, juce::dontSendNotification);
    mute.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(lever.currentFrame(), 0);
    EXPECT_EQ(mute.currentFrame(), 1);
}

// A change from 0.01 to 0 is smaller than the 0.015 step, so without the rule for zero a fading
// LED would stay faintly lit. The order of the table matters: 0.49 is ignored because the level is
// still 0.5.
TEST(ImageLedLevel, SmallChangesAreIgnoredButZeroCrossingsAreNot)
{
    struct Step
    {
        float set;
        float expected;
    };
    // Each step starts from the level the previous one left.
    const Step steps[] = {
        { 0.01f, 0.01f },                     // leaving zero always counts
        { 0.0f, 0.0f },                       // reaching zero always counts
        { 0.5f, 0.5f },     { 0.51f, 0.5f },  // within 0.015: ignored
        { 0.49f, 0.5f },    { 0.52f, 0.52f }, // beyond it: taken
        { 1.7f, 1.0f },                       // clamped
        { 0.99f, 1.0f },    { -0.3f, 0.0f },  // clamped to zero
        { 0.005f, 0.005f },
    };
    ImageLed led("odled");
    EXPECT_EQ(led.getLevel(), 0.0f);
    // Both start as true, so a false result must have been written by the call. An LED that took
    // clicks would keep them from whatever lies under it.
    bool clicks = true;
    bool childClicks = true;
    led.getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);
    for (const auto& s : steps)
    {
        led.setLevel(s.set);
        EXPECT_FLOAT_EQ(led.getLevel(), s.expected) << "set " << s.set;
    }
}

namespace
{
// Records what a 40 x 20 HotSpot reports. The callbacks capture this, so the probe has to stay
// where it was built.
struct HotSpotProbe
{
    HotSpotProbe()
    {
        spot.setBounds(0, 0, 40, 20);
        spot.onClick = [this] { ++clicks; };
        spot.onWheel = [this](int d) { wheel.push_back(d); };
    }

    HotSpot spot;
    int clicks = 0;
    std::vector<int> wheel;
};
} // namespace

TEST(HotSpotMouse, ClickCountsOnlyWhenReleasedInside)
{
    HotSpotProbe probe;
    probe.spot.mouseDown(mouseEventFor(probe.spot, { 10.0f, 10.0f }));
    EXPECT_TRUE(probe.spot.pressed);
    probe.spot.mouseUp(mouseEventFor(probe.spot, { 12.0f, 8.0f }));
    EXPECT_FALSE(probe.spot.pressed);
    EXPECT_EQ(probe.clicks, 1);

    // Released 15 units past the right edge, then 4 above the top. Neither counts as a click, yet
    // the pressed mark has to go all the same.
    probe.spot.mouseDown(mouseEventFor(probe.spot, { 10.0f, 10.0f }));
    probe.spot.mouseUp(mouseEventFor(probe.spot, { 55.0f, 10.0f }, {}, true));
    probe.spot.mouseDown(mouseEventFor(probe.spot, { 10.0f, 10.0f }));
    probe.spot.mouseUp(mouseEventFor(probe.spot, { 10.0f, -4.0f }, {}, true));
    EXPECT_EQ(probe.clicks, 1);
    EXPECT_FALSE(probe.spot.pressed);

    probe.spot.mouseEnter(mouseEventFor(probe.spot, { 1.0f, 1.0f }));
    EXPECT_TRUE(probe.spot.hover);
    probe.spot.mouseExit(mouseEventFor(probe.spot, { -1.0f, 1.0f }));
    EXPECT_FALSE(probe.spot.hover);

    HotSpot bare;
    bare.setBounds(0, 0, 10, 10);
    bare.mouseDown(mouseEventFor(bare, { 5.0f, 5.0f }));
    bare.mouseUp(mouseEventFor(bare, { 5.0f, 5.0f })); // no callback: nothing to call, no crash
    EXPECT_EQ(bare.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
}

TEST(HotSpotMouse, WheelTowardsTheUserStepsForward)
{
    HotSpotProbe probe;
    const auto e = mouseEventFor(probe.spot, { 5.0f, 5.0f });
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.25f; // towards the user
    probe.spot.mouseWheelMove(e, wheel);
    wheel.deltaY = 0.25f;
    probe.spot.mouseWheelMove(e, wheel);
    // The details object is reused, so deltaY goes back to 0 to leave a purely sideways move. That
    // adds no entry, and the list keeps its two whole steps, 1 for -0.25 and -1 for 0.25.
    wheel.deltaY = 0.0f;
    wheel.deltaX = 0.5f; // sideways: ignored
    probe.spot.mouseWheelMove(e, wheel);
    EXPECT_EQ(probe.wheel, (std::vector<int> { 1, -1 }));
}

TEST(ValuePopupPaint, ShowsBothLinesInsideItsFrame)
{
    ValuePopup popup;
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(popup.isAlwaysOnTop());
    popup.setBounds(0, 0, 118, 36);
    popup.nameText = "L1 TUNE";
    popup.valueText = "50.0 Hz";
    const auto image = paintOf(popup, 2.0f);

    // The body is opaque inside the border and the text lines put accent-coloured pixels in the lower half.
    EXPECT_GT(image.getPixelAt(10, 36).getAlpha(), 200);
    // At scale 2 the 118 x 36 popup gives 236 x 72 pixels, so y = 36 is the middle. A minimum is
    // asked for, not an exact count, as text rendering differs between systems.
    int accentPixels = 0;
    for (int y = 36; y < 70; ++y)
        for (int x = 4; x < 232; ++x)
        {
            const auto c = image.getPixelAt(x, y);
            accentPixels += (c.getBlue() > 160 && c.getRed() < 140) ? 1 : 0;
        }
    EXPECT_GT(accentPixels, 40);
}

namespace
{
// `draw` at `scale` over an opaque grey, at an offset from the origin, as a window shows it.
juce::Image onGrey(juce::Rectangle<int> area, float scale, const std::function<void(juce::Graphics&)>& draw)
{
    const auto bounds = area.expanded(4);
    // The image runs from the origin to 4 units past the area, so the area keeps its offset: a
    // right edge of 195 gives (195 + 4) * 2 = 398 pixels at scale 2. It is created uncleared, so
    // the fill has to come before the drawing.
    juce::Image target(juce::Image::RGB, juce::roundToInt(static_cast<float>(bounds.getRight()) * scale),
                       juce::roundToInt(static_cast<float>(bounds.getBottom()) * scale), false,
                       juce::SoftwareImageType());
    juce::Graphics g(target);
    g.fillAll(juce::Colour(0xff303234));
    g.addTransform(juce::AffineTransform::scale(scale));
    draw(g);
    return target;
}

// Both images must have the same size, as the loops follow a. Alpha is left out because onGrey
// makes opaque images, where opacity already shows in the colours.
int largestChannelDifference(const juce::Image& a, const juce::Image& b)
{
    int most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y);
            const auto q = b.getPixelAt(x, y);
            most = std::max({ most, std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                              std::abs(p.getBlue() - q.getBlue()) });
        }
    return most;
}
} // namespace

// The LEDs and the glass copy their frame resampled once per scale: the copy must look like resampling
// the picture on every paint, at every editor size, opacity and frame.
TEST(ScaledFrame, ACopyLooksLikeDrawingTheFrameAtEveryScaleOpacityAndFrame)
{
    // Steps of 255 on a channel: the artwork measures 1, the hard edges of the test strip 2.
    constexpr int kCopyTolerance = 2;
    struct Case
    {
        const char* artwork;
        juce::Rectangle<int> area;
    };
    FilmStrip lamp;
    lamp.load("led_lamp");
    FilmStrip glass;
    glass.load("glass_scope1");
    // Two missing pictures would both draw nothing and so match; the test stops here instead.
    ASSERT_TRUE(lamp.image.isValid() && glass.image.isValid());
    const FilmStrip cells = makeTestStrip();
    const std::pair<const FilmStrip*, juce::Rectangle<int>> strips[] = {
        { &lamp, { 7, 5, 188, 188 } }, // 374 pixels onto 188 units: resampled at every size
        { &glass, { 3, 2, 105, 94 } },
        { &cells, { 6, 3, 20, 30 } },
    };
    for (const auto& [strip, area] : strips)
    {
        // One object serves a strip through all the scales, opacities and frames below, so an
        // outdated copy kept from an earlier draw would show up as a difference.
        ScaledFrame scaled;
        // Scale 2 returns after 1.5 and frame 0 after 1, to catch a copy that is not renewed on
        // the way back. At 6/7 the 188 units become 161.1 pixels, which is no whole size.
        for (const float scale : { 1.0f, 2.0f, 6.0f / 7.0f, 1.5f, 2.0f })
            for (const float opacity : { 1.0f, 0.4f })
                for (const int frame : { 0, 1, 0 })
                {
                    const auto copied =
                        onGrey(area, scale, [&](juce::Graphics& g) { scaled.draw(g, *strip, frame, area, opacity); });
                    const auto direct = onGrey(
                        area, scale, [&](juce::Graphics& g) { strip->drawFrame(g, frame, area.toFloat(), opacity); });
                    EXPECT_LE(largestChannelDifference(copied, direct), kCopyTolerance)
                        << area.toString() << " at scale " << scale << ", opacity " << opacity << ", frame " << frame;
                }
    }
}

// Every control's hint, laid out in the hint's card, keeps all its words and never leaves one alone on the
// last line of a sentence ("...type a value or the pitch" / "time").
TEST(ValuePopupPaint, HintsKeepEveryWordAndNeverEndOnALoneWord)
{
    ValuePopup popup;
    popup.setBounds(KarunPanel::hintPopupBounds({ 600, 400, 40, 40 }));
    // Turns line breaks into spaces, so the comparison looks at the words and their order, not at
    // where the lines end.
    const auto wordsOf = [](const juce::String& text)
    { return juce::StringArray::fromTokens(text.replaceCharacter('\n', ' '), " ", "").joinIntoString(" "); };
    for (const auto& paramRow : karun::paramSpecs())
    {
        popup.hintText = KarunPanel::controlHint(paramRow.id);
        const auto lines = popup.hintLayout();
        EXPECT_EQ(wordsOf(lines.joinIntoString(" ")), wordsOf(popup.hintText)) << paramRow.id;
        // The layout is one flat list, so this index runs on from paragraph to paragraph. Lines
        // are taken until their words add up: 12 words laid out as 7 and 5 take two lines, and
        // last holds the 5. The check on lines.size() ends the loop if words went missing.
        int lineIndex = 0;
        for (const auto& paragraph : juce::StringArray::fromLines(popup.hintText))
        {
            const auto words = juce::StringArray::fromTokens(paragraph, " ", "");
            int taken = 0;
            juce::String last;
            while (taken < words.size() && lineIndex < lines.size())
            {
                last = lines[lineIndex++];
                taken += juce::StringArray::fromTokens(last, " ", "").size();
            }
            // A paragraph of one word cannot avoid standing alone.
            if (words.size() > 1)
            {
                EXPECT_TRUE(last.containsChar(' ')) << paramRow.id << ": \"" << last << "\" ends " << paragraph;
            }
        }
    }
    // The rule itself, on a narrow line.
    const auto font = juce::Font(juce::FontOptions(11.0f));
    const float narrow = juce::GlyphArrangement::getStringWidth(font, "aaaa bbbb cccc");
    // Three words would fit and leave dddd alone, so cccc has to move down with it. In the next
    // check the newline stays a break, and the single word before it is a paragraph of its own.
    EXPECT_EQ(hintLines("aaaa bbbb cccc dddd", font, narrow), juce::StringArray("aaaa bbbb", "cccc dddd"));
    EXPECT_EQ(hintLines("one\ntwo words", font, narrow), juce::StringArray("one", "two words"));
}
