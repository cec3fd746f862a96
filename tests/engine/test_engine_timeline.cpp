#include "common/KickTestParams.h"
#include "engine/KickEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 512;

EngineParams widenedAndHeld(float bcRate)
{
    EngineParams p = kickDefaults();
    p.stWidth = 0.9f;
    p.bcRate = bcRate;
    return p;
}

// Renders `blocks` blocks; `firstPosition` < INT64_MIN means no timeline at all.
std::vector<float> renderBlocks(KickEngine& engine, const EngineParams& p, int blocks, int64_t firstPosition,
                                int blockSize, int noteAt)
{
    std::vector<float> out;
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    for (int b = 0; b < blocks; ++b)
    {
        const int64_t start = firstPosition + static_cast<int64_t>(b) * blockSize;
        engine.followTimeline(start);
        const int offset = noteAt - b * blockSize;
        const TriggerEvent kick { offset, 36 };
        const bool here = offset >= 0 && offset < blockSize;
        engine.render(left.data(), right.data(), blockSize, p, &kick, here ? 1 : 0, nullptr);
        for (int i = 0; i < blockSize; ++i)
        {
            out.push_back(left[static_cast<size_t>(i)]);
            out.push_back(right[static_cast<size_t>(i)]);
        }
    }
    return out;
}

// The free-running LFO recurrence from reset, sample by sample.
float lfoByRecurrence(int64_t samples, float step)
{
    float phase = 0.0f;
    for (int64_t n = 0; n < samples; ++n)
        WidenerStage::advanceLfo(phase, step);
    return phase;
}
} // namespace

TEST(LfoTimeline, ReplaysTheFreeRunningRecurrenceAtAnyPosition)
{
    // The rates' steps, and steps of other shapes: a power of two (whole ulps in every binade),
    // 97 · 2^-25 (half an ulp over in [0.5, 1), where ties round to even) and a step a hundred
    // times the usual one.
    std::vector<float> steps;
    for (const float fs : { 8000.0f, 11025.0f, 22050.0f, 32000.0f, 44100.0f, 48000.0f, 50000.0f, 88200.0f, 96000.0f,
                            176400.0f, 192000.0f, 384000.0f })
        steps.push_back(WidenerStage::lfoStepFor(fs));
    steps.push_back(std::ldexp(1.0f, -17));
    steps.push_back(std::ldexp(97.0f, -25));
    steps.push_back(0.001f);
    for (const float step : steps)
    {
        const auto table = LfoTimeline::forStep(step);
        ASSERT_NE(table, nullptr) << step;
        // Every checkpoint, up to past the first repeat of the recurrence (about 2^23 samples), so
        // that the periodic continuation is checked too.
        float phase = 0.0f;
        const int64_t end = int64_t { 20000000 };
        for (int64_t n = 0; n <= end; ++n)
        {
            if (n % LfoTimeline::kStride == 0 || n % 999983 == 0 || n == 1 || n == LfoTimeline::kStride - 1)
            {
                ASSERT_EQ(table->phaseAt(n), phase) << step << " at " << n;
            }
            WidenerStage::advanceLfo(phase, step);
        }
    }
}

TEST(LfoTimeline, RunsAtAboutPointFourFiveHertzOverLongPositions)
{
    // The recurrence runs a little off 0.45 Hz; over a minute it stays within a few hundredths
    // of a cycle, while a wrong rate or a position squeezed through a float would not.
    const float fs = 48000.0f;
    const auto table = LfoTimeline::forStep(WidenerStage::lfoStepFor(fs));
    ASSERT_NE(table, nullptr);
    for (const double seconds : { 1.0, 13.7, 60.0 })
    {
        const auto n = static_cast<int64_t>(seconds * fs);
        const double expected = std::fmod(0.45 * seconds, 1.0);
        double diff = table->phaseAt(n) - expected;
        diff -= std::round(diff);
        EXPECT_LT(std::fabs(diff), 0.02) << seconds;
        EXPECT_EQ(table->phaseAt(n), lfoByRecurrence(n, table->step())) << seconds;
    }
    // Far beyond one period: the same phase one period on, and a different one a sample later.
    const int64_t hour = static_cast<int64_t>(3600.0 * fs);
    EXPECT_NE(table->phaseAt(hour), table->phaseAt(hour + 1));
}

TEST(HoldTimeline, PhaseIsTheExactFractionOfPositionTimesStep)
{
    struct Case
    {
        int64_t position;
        float step;
    };
    const Case cases[] = { { 1, 0.25f },
                           { 3, 0.25f },
                           { 4, 0.25f },
                           { 640, 11025.0f / 48000.0f },
                           { 48001, 1000.0f / 48000.0f },
                           { int64_t { 1 } << 40, 11025.0f / 44100.0f },
                           { 98765432101, 3333.0f / 96000.0f },
                           { 7, 47000.0f / 48000.0f } };
    for (const auto& c : cases)
    {
        // Independent: the product in long double is exact for these sizes.
        const long double x = static_cast<long double>(c.position) * static_cast<long double>(c.step);
        const auto expected = static_cast<float>(x - std::floor(x));
        EXPECT_EQ(holdPhaseAt(c.position, c.step), expected) << c.position << " " << c.step;
    }
    EXPECT_EQ(holdPhaseAt(0, 0.3f), DirtStage::kResetHoldPhase);
}

TEST(EngineTimeline, ARenderFromTimelineZeroEqualsOneFromReset)
{
    // Non-dyadic hold steps drift in float; the timeline must not move their holds.
    for (const float bcRate : { 11025.0f, 12000.0f, 4410.0f })
    {
        const EngineParams p = widenedAndHeld(bcRate);
        KickEngine fromReset;
        fromReset.prepare(48000.0);
        std::vector<float> left(kBlock), right(kBlock), expected;
        for (int b = 0; b < 300; ++b)
        {
            const TriggerEvent kick { 0, 36 };
            fromReset.render(left.data(), right.data(), kBlock, p, &kick, b % 100 == 0 ? 1 : 0, nullptr);
            for (int i = 0; i < kBlock; ++i)
            {
                expected.push_back(left[static_cast<size_t>(i)]);
                expected.push_back(right[static_cast<size_t>(i)]);
            }
        }

        // A different engine that ran freely before, then plays from zero.
        KickEngine played;
        played.prepare(48000.0);
        played.prepareTimeline();
        for (int b = 0; b < 77; ++b)
            played.render(left.data(), right.data(), 333, p, nullptr, 0, nullptr);
        std::vector<float> got;
        for (int b = 0; b < 300; ++b)
        {
            played.followTimeline(static_cast<int64_t>(b) * kBlock);
            const TriggerEvent kick { 0, 36 };
            played.render(left.data(), right.data(), kBlock, p, &kick, b % 100 == 0 ? 1 : 0, nullptr);
            for (int i = 0; i < kBlock; ++i)
            {
                got.push_back(left[static_cast<size_t>(i)]);
                got.push_back(right[static_cast<size_t>(i)]);
            }
        }
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << bcRate << " at " << i / 2;
    }
}

TEST(EngineTimeline, ACountInTakesTheResetPhasesWhereZeroFalls)
{
    // A host with a count-in starts playing at a negative position; the block that crosses zero
    // must give the phases their reset values at that very sample.
    const EngineParams p = widenedAndHeld(11025.0f);
    KickEngine fromZero;
    fromZero.prepare(48000.0);
    fromZero.prepareTimeline();
    const auto expected = renderBlocks(fromZero, p, 40, 0, kBlock, 0);

    KickEngine countIn;
    countIn.prepare(48000.0);
    countIn.prepareTimeline();
    std::vector<float> left(1000), right(1000);
    countIn.render(left.data(), right.data(), 1000, p, nullptr, 0, nullptr); // free-running first
    const int lead = 2 * kBlock + 300;
    const auto got = renderBlocks(countIn, p, 43, -lead, kBlock, lead);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(got[i + 2 * static_cast<size_t>(lead)], expected[i]) << i / 2;
}

TEST(EngineTimeline, ACountInSplitsTheBlockAtZeroWithoutAnEventThere)
{
    // A kick from the count-in sounds across zero, where no event falls: only the timeline itself
    // can end a run at that sample. Blocks that meet zero at a boundary give the reference.
    const EngineParams p = widenedAndHeld(11025.0f);
    constexpr int kBoundaryBlock = 331;
    constexpr int kLead = 4 * kBoundaryBlock; // 2 · 512 + 300: zero falls inside a 512 block
    constexpr int kKickAt = kLead - 300;
    KickEngine atBoundary;
    atBoundary.prepare(48000.0);
    atBoundary.prepareTimeline();
    const auto expected = renderBlocks(atBoundary, p, 40, -kLead, kBoundaryBlock, kKickAt);

    KickEngine inside;
    inside.prepare(48000.0);
    inside.prepareTimeline();
    const auto got = renderBlocks(inside, p, 25, -kLead, kBlock, kKickAt);
    ASSERT_LE(got.size(), expected.size());
    ASSERT_GT(std::fabs(expected[2 * static_cast<size_t>(kLead)]), 0.0f);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << i / 2;
}

TEST(EngineTimeline, ALaterStartMeetsTheContinuousPhases)
{
    // With a hold step the float counter reaches exactly, a playback that starts at a position
    // has the phases of one that ran there from zero, whatever the block boundaries.
    const EngineParams p = widenedAndHeld(12000.0f);
    KickEngine continuous;
    continuous.prepare(48000.0);
    continuous.prepareTimeline();
    renderBlocks(continuous, p, 900, 0, kBlock, -1);
    const int64_t at = 900 * kBlock;

    KickEngine later;
    later.prepare(48000.0);
    later.prepareTimeline();
    std::vector<float> left(700), right(700);
    later.render(left.data(), right.data(), 700, p, nullptr, 0, nullptr);
    later.followTimeline(at - 700);
    later.render(left.data(), right.data(), 700, p, nullptr, 0, nullptr);

    EXPECT_EQ(later.widenerStage().lfoPhase, continuous.widenerStage().lfoPhase);
    EXPECT_EQ(later.dirtStage().holdPhase, continuous.dirtStage().holdPhase);
    EXPECT_NE(later.widenerStage().lfoPhase, WidenerStage::kResetLfoPhase);
}

TEST(EngineTimeline, WithoutATimelineThePhasesRunFreely)
{
    const EngineParams p = widenedAndHeld(11025.0f);
    KickEngine engine;
    engine.prepare(48000.0);
    engine.prepareTimeline();
    std::vector<float> left(kBlock), right(kBlock);
    engine.followTimeline(0);
    engine.render(left.data(), right.data(), kBlock, p, nullptr, 0, nullptr);
    const float afterOne = engine.widenerStage().lfoPhase;
    engine.render(left.data(), right.data(), kBlock, p, nullptr, 0, nullptr);
    // Not set back to the position of the timeline's zero: the call holds for one render only.
    EXPECT_EQ(engine.widenerStage().lfoPhase, lfoByRecurrence(2 * kBlock, WidenerStage::lfoStepFor(48000.0f)));
    EXPECT_NE(engine.widenerStage().lfoPhase, afterOne);
}
