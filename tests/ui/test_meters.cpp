#include "ui/GainReductionMeter.h"
#include "ui/Meters.h"
#include "ui/Screens.h"
#include "ui/Widgets.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace karun;

using namespace karun::ui;

namespace
{
constexpr double kTickMs = 33.0;

float fromDb(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// The meter logic driven tick by tick with chosen cell values, as the panel's timer drives it.
class MeterTest : public ::testing::Test
{
protected:
    MeterFrame tick()
    {
        now += kTickMs;
        return refreshMeters(state, &cells, preview, params, now);
    }

    // A tick on which the engine published these output peaks (so the meters count as live).
    MeterFrame tickWithOutput(float peak)
    {
        cells.raise(EngineMeters::OutPeakL, peak);
        cells.raise(EngineMeters::OutPeakR, peak * 0.5f);
        return tick();
    }

    int ringCount(const MeterFrame& frame) const
    {
        int lit = 0;
        for (size_t i = 0; i < frame.ringLeds.size(); ++i)
        {
            EXPECT_TRUE(frame.ringLeds[i] == 0.0f || frame.ringLeds[i] == 1.0f);
            if (frame.ringLeds[i] > 0.0f)
            {
                EXPECT_EQ(lit, static_cast<int>(i)) << "the ring lights from LED 0 upwards without gaps";
                ++lit;
            }
        }
        return lit;
    }

    EngineMeters cells;
    MeterState state;
    PreviewFigures preview;
    EngineParams params;
    double now = 10000.0;
};
} // namespace

TEST_F(MeterTest, ReadoutTextHotFlagAndLamp)
{
    struct Case
    {
        float drive;
        const char* text;
        bool hot;
        float lamp;
    };
    const Case cases[] = {
        { 1.0f, "+0.0 dB", false, 1.0f / 3.0f }, // at the ceiling: not above 0 dB
        { fromDb(1.5f), "+1.5 dB", true, 2.5f / 3.0f },
        { fromDb(-3.2f), "-3.2 dB", false, 0.0f },
        { fromDb(-0.4f), "-0.4 dB", false, 0.2f },
        { fromDb(2.5f), "+2.5 dB", true, 1.0f },
        { 1e-5f, "-60.0 dB", false, 0.0f }, // -100 dB reads the floor
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        MeterState fresh;
        cells.raise(EngineMeters::LimiterDrive, c.drive);
        cells.raise(EngineMeters::OutPeakL, 0.5f);
        const auto frame = refreshMeters(fresh, &cells, preview, params, now);
        ASSERT_TRUE(frame.live);
        EXPECT_EQ(frame.readoutText, c.text);
        EXPECT_EQ(frame.readoutHot, c.hot);
        EXPECT_NEAR(frame.lamp, c.lamp, 1e-4f);
    }

    // A silent preview reads the floor and leaves the ring dark.
    MeterState silent;
    const auto frame = refreshMeters(silent, nullptr, PreviewFigures {}, params, now);
    EXPECT_EQ(frame.readoutText, "-60.0 dB");
    EXPECT_EQ(ringCount(frame), 0);
}

TEST_F(MeterTest, RingCoversThirtyDecibelsBelowFullScale)
{
    struct Case
    {
        float peak;
        int lit;
    };
    const Case cases[] = { { 0.5f, 16 }, { 1.0f, 21 }, { 2.0f, 21 }, { fromDb(-29.5f), 1 }, { fromDb(-40.0f), 0 } };
    for (const auto& c : cases)
    {
        state = MeterState {};
        EXPECT_EQ(ringCount(tickWithOutput(c.peak)), c.lit) << c.peak;
    }
}

TEST_F(MeterTest, MaximumCellsAreTakenAndRmsCellsLeftAlone)
{
    cells.raise(EngineMeters::L2Peak, 0.4f);
    cells.raise(EngineMeters::LimiterDrive, 0.8f);
    cells.raise(EngineMeters::CompReduction, 3.0f);
    cells.raise(EngineMeters::LimiterReduction, 1.0f);
    cells.cells[EngineMeters::OutRmsL].store(0.2f);
    tickWithOutput(0.5f);

    for (int cell : { EngineMeters::L1Peak, EngineMeters::L2Peak, EngineMeters::L3Peak, EngineMeters::LimiterDrive,
                      EngineMeters::OutPeakL, EngineMeters::OutPeakR, EngineMeters::CompReduction,
                      EngineMeters::LimiterReduction })
        EXPECT_EQ(cells.cells[cell].load(), 0.0f) << cell;
    EXPECT_EQ(cells.cells[EngineMeters::OutRmsL].load(), 0.2f);
    EXPECT_FLOAT_EQ(state.layerPeak[1], 0.4f);
    EXPECT_FLOAT_EQ(state.outPeak, 0.5f);

    // Holds decay while the cells stay empty.
    tick();
    EXPECT_FLOAT_EQ(state.outPeak, 0.45f);
    EXPECT_FLOAT_EQ(state.limiterDrive, 0.8f * 0.93f);
    EXPECT_FLOAT_EQ(state.layerPeak[1], 0.36f);
}

TEST_F(MeterTest, SilenceHandsTheMetersToThePreviewAndAudioTakesThemBack)
{
    preview.outputPeak = 1.0f;           // the preview would light the whole ring
    preview.limiterDrive = fromDb(1.0f); // and read +1.0 dB

    const double start = now + kTickMs;
    auto frame = tickWithOutput(fromDb(-15.0f));
    EXPECT_TRUE(frame.live);
    EXPECT_EQ(ringCount(frame), 11);

    // Ticks without audio: the live holds decay, until 1.5 s after the last audible block.
    while (now + kTickMs - start < kLiveHoldMs)
    {
        frame = tick();
        ASSERT_TRUE(frame.live) << now - start;
        EXPECT_LT(ringCount(frame), 21);
    }
    frame = tick();
    EXPECT_FALSE(frame.live);
    EXPECT_EQ(ringCount(frame), 21);
    EXPECT_EQ(frame.readoutText, "+1.0 dB");

    // A peak below the activity floor keeps the preview; a note switches back on the next tick.
    frame = tickWithOutput(5e-5f);
    EXPECT_FALSE(frame.live);
    frame = tickWithOutput(fromDb(-15.0f));
    EXPECT_TRUE(frame.live);
    EXPECT_EQ(ringCount(frame), 11);
}

TEST_F(MeterTest, ClipLedsFollowPeakTimesDriveForAudibleLayersOnly)
{
    // Peaks come from the preview here (no audio has flowed).
    preview.layerPeaks = { 0.9f, 0.5f, 1.0f };
    params.layers[0].drive = 0.5f; // factor 3.25: 2.925 lights (2.925 - 1.6) / 1.4
    params.layers[1].drive = 0.0f; // factor 1: 0.5 stays dark
    params.layers[2].drive = 0.0f; // a raw peak above 0.99 starts to light it at once

    auto frame = tick();
    ASSERT_FALSE(frame.live);
    EXPECT_NEAR(frame.clipLeds[0], (2.925f - 1.6f) / 1.4f, 1e-5f);
    EXPECT_EQ(frame.clipLeds[1], 0.0f);
    EXPECT_NEAR(frame.clipLeds[2], 1.0f - 0.6f / 1.4f, 1e-5f);
    EXPECT_EQ(frame.summedLed, 1.0f);

    // Soloing L2 darkens the other two and the summed LED, whatever their levels.
    preview.layerPeaks = { 2.0f, 2.0f, 2.0f };
    params.layers[1].solo = true;
    frame = tick();
    EXPECT_EQ(frame.clipLeds[0], 0.0f);
    EXPECT_EQ(frame.clipLeds[1], 1.0f);
    EXPECT_EQ(frame.clipLeds[2], 0.0f);
    EXPECT_EQ(frame.summedLed, 0.0f);

    // A solo outranks a mute; without solo, a mute silences its own LED.
    params.layers[1].mute = true;
    EXPECT_EQ(tick().clipLeds[1], 1.0f);
    params.layers[1].solo = false;
    frame = tick();
    EXPECT_EQ(frame.clipLeds[1], 0.0f);
    EXPECT_EQ(frame.clipLeds[0], 1.0f);
    EXPECT_EQ(frame.summedLed, 0.0f);

    // Live holds replace the preview's peaks while audio flows.
    params.layers[1].mute = false;
    cells.raise(EngineMeters::L1Peak, 0.3f);
    frame = tickWithOutput(0.5f);
    EXPECT_TRUE(frame.live);
    EXPECT_EQ(frame.clipLeds[0], 0.0f);
}

TEST_F(MeterTest, StatusLedsMirrorTheirSwitches)
{
    for (const bool on : { true, false })
    {
        params.odClip = on;
        params.bcSoftclip = !on;
        params.lmSoftclip = on;
        const auto frame = tick();
        EXPECT_EQ(frame.odLed, on ? 1.0f : 0.0f);
        EXPECT_EQ(frame.dirtLed, on ? 0.0f : 1.0f);
        EXPECT_EQ(frame.limLed, on ? 1.0f : 0.0f);
    }
}

TEST_F(MeterTest, VuRisesFastAndFallsSlowly)
{
    // -14 dBFS RMS is 0 on the scale: from rest the needle covers 35 % of the distance per tick.
    cells.cells[EngineMeters::OutRmsL].store(fromDb(-14.0f));
    auto frame = tick();
    EXPECT_NEAR(frame.needleDb[0], -24.0f + 24.0f * 0.35f, 1e-3f);
    frame = tick();
    EXPECT_NEAR(frame.needleDb[0], -15.6f + 15.6f * 0.35f, 1e-3f);
    EXPECT_FLOAT_EQ(frame.needleDb[1], -24.0f) << "the silent channel stays at rest";

    // Back to silence: 12 % of the way towards -166 dB per tick, shown no lower than -24.
    const float before = state.vu[0];
    cells.cells[EngineMeters::OutRmsL].store(0.0f);
    frame = tick();
    const float target = 20.0f * std::log10(1e-6f) + 14.0f;
    EXPECT_NEAR(state.vu[0], before + (target - before) * 0.12f, 1e-3f);
    frame = tick();
    EXPECT_EQ(frame.needleDb[0], -24.0f);

    // Loud signals pin the needle at +6.
    cells.cells[EngineMeters::OutRmsR].store(1.0f);
    for (int i = 0; i < 30; ++i)
        frame = tick();
    EXPECT_EQ(frame.needleDb[1], 6.0f);
}

TEST_F(MeterTest, GainReductionsMoveLikeTheNeedles)
{
    struct Case
    {
        int cell;
        size_t meter;
    };
    for (const auto& c : { Case { EngineMeters::CompReduction, 0 }, Case { EngineMeters::LimiterReduction, 1 } })
    {
        SCOPED_TRACE(c.meter);
        state = MeterState {};
        const size_t other = 1 - c.meter;

        // 6 dB held for two blocks: 35 % of the remaining distance per tick, from zero.
        cells.raise(c.cell, 6.0f);
        auto frame = tick();
        EXPECT_NEAR(frame.reductionDb[c.meter], 6.0f * 0.35f, 1e-4f);
        EXPECT_EQ(frame.reductionDb[other], 0.0f) << "the meters are independent";
        cells.raise(c.cell, 6.0f);
        frame = tick();
        const float risen = 2.1f + (6.0f - 2.1f) * 0.35f;
        EXPECT_NEAR(frame.reductionDb[c.meter], risen, 1e-4f);

        // No more reduction: 12 % of the way back per tick, so it lingers.
        frame = tick();
        EXPECT_NEAR(frame.reductionDb[c.meter], risen * 0.88f, 1e-4f);
        for (int i = 0; i < 60; ++i)
            frame = tick();
        EXPECT_LT(frame.reductionDb[c.meter], 0.01f);
        EXPECT_EQ(cells.cells[c.cell].load(), 0.0f) << "taken on every tick";
    }

    // A first pass without intake keeps the meters where they were.
    state.reduction = { 3.0f, 1.0f };
    cells.raise(EngineMeters::CompReduction, 10.0f);
    const auto frame = refreshMeters(state, nullptr, preview, params, now);
    EXPECT_EQ(frame.reductionDb[0], 3.0f);
    EXPECT_FALSE(frame.intake);
}

TEST(GainReductionMeter, ScaleSegmentsAndValueText)
{
    struct Case
    {
        float db;
        int lit;
        const char* text;
    };
    const Case cases[] = {
        { 0.0f, 0, "0.0 dB" },   { 0.04f, 1, "0.0 dB" },    { 1.0f, 7, "-1.0 dB" },    { 3.0f, 13, "-3.0 dB" },
        { 6.0f, 20, "-6.0 dB" }, { 20.0f, 40, "-20.0 dB" }, { 35.0f, 40, "-35.0 dB" }, { -2.0f, 0, "0.0 dB" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GainReductionMeter::litSegments(c.db), c.lit) << c.db;
        EXPECT_EQ(GainReductionMeter::valueText(c.db), c.text) << c.db;
    }

    // What it draws: lit segments glow in the accent colour from the left; none without reduction.
    GainReductionMeter meter(reductionMeterTable[0]);
    const auto litPixels = [&meter](float db)
    {
        meter.setReduction(db);
        juce::Image image(juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
        juce::Graphics g(image);
        meter.paintEntireComponent(g, false);
        const auto bar = meter.barArea().toNearestInt();
        int bright = 0;
        for (int x = bar.getX(); x < bar.getRight(); ++x)
            bright += image.getPixelAt(x, bar.getCentreY()).getBrightness() > 0.6f ? 1 : 0;
        return bright;
    };
    EXPECT_EQ(litPixels(0.0f), 0);
    const int atSix = litPixels(6.0f);
    EXPECT_NEAR(static_cast<float>(atSix) / meter.barArea().getWidth(), 0.5f, 0.06f);
    EXPECT_GT(litPixels(20.0f), atSix);
}

TEST_F(MeterTest, TriggerFlashesAndSweepsTheCursorOnce)
{
    preview.displayLength = 0.715f;
    auto frame = tick();
    EXPECT_EQ(frame.playhead, -1.0f);
    EXPECT_EQ(frame.glow, 0.0f);

    cells.triggerCount.fetch_add(1);
    frame = tick();
    const double triggeredAt = now;
    EXPECT_FLOAT_EQ(frame.glow, 0.85f);
    EXPECT_EQ(frame.playhead, 0.0f);

    frame = tick();
    EXPECT_FLOAT_EQ(frame.glow, 0.85f * 0.85f);
    EXPECT_NEAR(frame.playhead, 0.033f / 0.715f, 1e-5f);

    now = triggeredAt + 357.5 - kTickMs;
    EXPECT_NEAR(tick().playhead, 0.5f, 1e-5f);
    now = triggeredAt + 715.0 - kTickMs;
    EXPECT_EQ(tick().playhead, -1.0f);

    // A processor that counted triggers before the editor opened shows one sweep on the first tick.
    MeterState opened;
    cells.triggerCount.store(7);
    frame = refreshMeters(opened, &cells, preview, params, now);
    EXPECT_EQ(opened.lastTriggerCount, 7);
    EXPECT_EQ(frame.playhead, 0.0f);
    EXPECT_FLOAT_EQ(frame.glow, 0.85f);
}

TEST_F(MeterTest, FirstPassWithoutIntakeLeavesTheCellsAndNeedles)
{
    cells.raise(EngineMeters::OutPeakL, 0.5f);
    cells.triggerCount.store(3);
    const auto frame = refreshMeters(state, nullptr, preview, params, now);
    EXPECT_FALSE(frame.intake);
    EXPECT_FALSE(frame.live);
    EXPECT_EQ(cells.cells[EngineMeters::OutPeakL].load(), 0.5f);
    EXPECT_EQ(state.lastTriggerCount, 0);
    EXPECT_EQ(frame.playhead, -1.0f);
}

TEST_F(MeterTest, FrameReachesTheWidgetsAboveTheirThresholds)
{
    VuNeedle left(vuNeedleTable[0]);
    VuNeedle right(vuNeedleTable[1]);
    std::array<std::unique_ptr<ImageLed>, kNumRingLeds> ring;
    MeterWidgets widgets;
    for (size_t i = 0; i < ring.size(); ++i)
    {
        ring[i] = std::make_unique<ImageLed>(juce::String::formatted("ring%02d", static_cast<int>(i)));
        widgets.ringLeds[i] = ring[i].get();
    }
    ImageLed clip("clip2");
    ImageLed lamp("lamp");
    ImageLed limLed("limled");
    GlowText readout;
    MainDisplay display(0.1f);
    LayerScope scope(0.12f, false);
    widgets.needles = { &left, &right };
    widgets.clipLeds[1] = &clip;
    widgets.lamp = &lamp;
    widgets.limLed = &limLed;
    widgets.readout = &readout;
    widgets.mainDisplay = &display;
    widgets.scopes[2] = &scope;

    MeterFrame frame;
    frame.intake = true;
    frame.needleDb = { -10.0f, -23.96f }; // the right one moves less than the threshold
    frame.clipLeds[1] = 0.6f;
    frame.lamp = 1.0f / 3.0f;
    frame.limLed = 1.0f;
    for (size_t i = 0; i < 16; ++i)
        frame.ringLeds[i] = 1.0f;
    frame.readoutText = "+1.5 dB";
    frame.readoutHot = true;
    frame.glow = 0.85f;
    frame.playhead = 0.25f;
    applyMeterFrame(frame, widgets);

    EXPECT_EQ(left.value, -10.0f);
    EXPECT_EQ(right.value, -24.0f);
    EXPECT_FLOAT_EQ(clip.getLevel(), 0.6f);
    EXPECT_FLOAT_EQ(lamp.getLevel(), 1.0f / 3.0f);
    EXPECT_EQ(limLed.getLevel(), 1.0f);
    EXPECT_EQ(ring[15]->getLevel(), 1.0f);
    EXPECT_EQ(ring[16]->getLevel(), 0.0f);
    EXPECT_EQ(readout.text, "+1.5 dB");
    EXPECT_TRUE(readout.hot);
    EXPECT_FLOAT_EQ(display.glow, 0.85f);
    EXPECT_FLOAT_EQ(display.playhead, 0.25f);
    EXPECT_FLOAT_EQ(scope.glow, 0.85f);

    // Small moves stay below the repaint thresholds; a frame without intake leaves the needles.
    frame.playhead = 0.2515f;
    frame.glow = 0.86f;
    frame.intake = false;
    frame.needleDb = { 0.0f, 0.0f };
    applyMeterFrame(frame, widgets);
    EXPECT_FLOAT_EQ(display.playhead, 0.25f);
    EXPECT_FLOAT_EQ(scope.glow, 0.85f);
    EXPECT_FLOAT_EQ(display.glow, 0.86f) << "the display's glow always follows";
    EXPECT_EQ(left.value, -10.0f);
}
