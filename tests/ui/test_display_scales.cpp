#include "UiTestSupport.h"

#include "ui/DisplayScales.h"
#include "ui/Screens.h"

#include <cmath>

using namespace karun::ui;

TEST(DisplayScales, TimeTicksKeepToAtMostEightSteps)
{
    const std::pair<double, double> cases[] = {
        { 0.0, 10.0 },    { 0.08, 10.0 }, { 0.081, 20.0 }, { 0.25, 50.0 }, { 0.4, 50.0 },
        { 0.715, 100.0 }, { 0.8, 100.0 }, { 1.2, 200.0 },  { 2.5, 500.0 }, { 10.0, 2000.0 },
    };
    for (const auto& [seconds, stepMs] : cases)
        EXPECT_EQ(timeTickStepMs(seconds), stepMs) << seconds << " s";
}

TEST(DisplayScales, FrequencyLabels)
{
    const char* expected[] = { "50", "100", "200", "500", "1k", "2k", "5k", "10k" };
    for (size_t i = 0; i < kGridFrequenciesHz.size(); ++i)
        EXPECT_EQ(frequencyLabel(kGridFrequenciesHz[i]), expected[i]);
    EXPECT_EQ(frequencyLabel(1500.0), "1.5k");
}

TEST(DisplayScales, BodyReadoutNamesTheNote)
{
    EXPECT_EQ(MainDisplay::bodyReadout(48.0f), "48.0 Hz  G1 -36 ct");
    EXPECT_EQ(MainDisplay::bodyReadout(55.0f), "55.0 Hz  A1 +0 ct");
    EXPECT_EQ(MainDisplay::bodyReadout(0.0f), "");
}

TEST(DisplayScales, SpectrumGridLinesSitOnTheBandsThatHoldTheirFrequencies)
{
    // The preview's band j spans 20 Hz * 1000^(j / 200) to 20 Hz * 1000^((j + 1) / 200) and is drawn at
    // value index j; a grid line must fall within half a band of that index.
    for (const double hz : kGridFrequenciesHz)
    {
        const int band = static_cast<int>(std::floor(std::log10(hz / 20.0) / 3.0 * 200.0));
        const float step = 0.976f / 199.0f * 2.0f;
        const float bandU = (static_cast<float>(band) * 0.976f / 199.0f + 0.012f) * 2.0f - 1.0f;
        EXPECT_NEAR(MainDisplay::spectrumU(hz), bandU, step) << hz;
    }
    // Levels: 0 dB at the top of the scale, -75 dB and below at its bottom.
    EXPECT_NEAR(MainDisplay::spectrumV(0.0f), -0.12f, 1e-6f);
    EXPECT_NEAR(MainDisplay::spectrumV(-75.0f), 0.92f, 1e-6f);
    EXPECT_NEAR(MainDisplay::spectrumV(-120.0f), 0.92f, 1e-6f);
}

// The read-out stands as tall as the panel's smaller captions and on a dark plate, so that a trace
// running under it at full brightness leaves the text readable, at the smallest and a large size.
TEST(DisplayScales, BodyReadoutStaysLegibleOverTheTrace)
{
    constexpr float kSmallestCaption = 10.0f; // design units
    const auto& row = findScreen("main");
    MainDisplay display(row.curvature);
    display.setBounds(0, 0, juce::roundToInt(row.w), juce::roundToInt(row.h));
    display.waveform.resize(4000);
    for (size_t i = 0; i < display.waveform.size(); ++i)
        display.waveform[i] = (i / 3) % 2 == 0 ? 1.0f : -1.0f; // dense enough to fill the upper half
    display.bodyHz = 48.0f;

    const auto box = display.readoutBounds();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GE(box.getHeight(), kSmallestCaption + 2.0f); // the text, and the plate above and below it

    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = display.createComponentSnapshot(display.getLocalBounds(), true, scale);
        const auto pixels = (box * scale).reduced(scale).getSmallestIntegerContainer();
        std::vector<float> levels;
        for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
            for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                levels.push_back(image.getPixelAt(x, y).getPerceivedBrightness());
        std::sort(levels.begin(), levels.end());
        // Text strokes take well under half the box; the rest is the plate, and it stays dark.
        const float plate = levels[levels.size() / 2];
        const float text = levels[levels.size() * 98 / 100];
        EXPECT_LT(plate, 0.2f) << "scale " << scale;
        EXPECT_GT(text - plate, 0.3f) << "scale " << scale;
    }
}
