/*
 * Checks the output stage from outside, feeding it constants, tones and noise and reading back
 * samples, meter figures and some internal state. A typical test takes the neutral settings,
 * changes a few fields, starts a stage through prepare, reset and beginBlock in that order, then
 * runs audio through it. A second beginBlock without a reset keeps the running state, which is how
 * the tests provoke EQ redesigns and master glides. The last group feeds the same input to a stage
 * sample by sample and to another in runs, and requires identical bits, since the run form has its
 * own four-lane arithmetic.
 */
#include "StageTestSignals.h"
#include "common/CaseNames.h"
#include "common/KickTestParams.h"
#include "engine/Stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// The rate for tests that don't vary it; designFor() is tied to it, so its result only compares
// with stages started at this rate.
constexpr float kFs = 48000.0f;

// Every gain neutral: no EQ, no compression, no makeup or drive, 0 dB ceiling and master.
EngineParams neutral()
{
    return neutralChain(EngineParams {});
}

// Feeds the same signal to both channels. The leading :: picks the two-channel helper declared
// outside this namespace.
Stereo run(OutputStage& s, const std::vector<float>& mono)
{
    return ::run(s, mono, mono);
}

// Reset comes before beginBlock so that the first block takes its settings at once: a fresh EQ
// design, and the master at its target instead of gliding there.
void start(OutputStage& s, const EngineParams& p, float fs = kFs)
{
    s.prepare(fs);
    s.reset();
    s.beginBlock(p, fs);
}

// Reads the gain from the last sample, so the run must be long enough for the look-ahead delay to
// pass and the filters to settle, and dc must not be zero. The level also has to stay under the
// ceiling, or limiting would be measured as well.
float settledGain(OutputStage& s, float dc, int samples)
{
    const auto out = run(s, std::vector<float>(static_cast<size_t>(samples), dc));
    return out.l.back() / dc;
}
} // namespace

// ---- Lookahead ----

struct LookaheadCase
{
    // The expected length is 1.5 ms of samples, held between 8 and 256.
    float fs;
    int n;
};

// GoogleTest finds this overload by argument type and prints it for a failing case, instead of a
// dump of the struct's bytes.
void PrintTo(const LookaheadCase& c, std::ostream* os)
{
    *os << c.fs << " Hz: " << c.n << " samples";
}

class Lookahead : public ::testing::TestWithParam<LookaheadCase>
{
};

TEST_P(Lookahead, PerSampleRate)
{
    EXPECT_EQ(OutputStage::lookaheadFor(GetParam().fs), GetParam().n);
}

// 48000 Hz gives 48000 * 0.0015 = 72 and 44100 Hz gives 66.15, cut to 66. The last two rates hit
// the limits: 1000 Hz would give 1.5 samples and gets 8, 500000 Hz would give 750 and gets 256.
INSTANTIATE_TEST_SUITE_P(Rates, Lookahead,
                         ::testing::Values(LookaheadCase { 44100.0f, 66 }, LookaheadCase { 48000.0f, 72 },
                                           LookaheadCase { 96000.0f, 144 }, LookaheadCase { 1000.0f, 8 },
                                           LookaheadCase { 500000.0f, 256 }),
                         [](const ::testing::TestParamInfo<LookaheadCase>& c) { return caseName(c.param.fs, "Hz"); });

// ---- EQ ----

TEST(OutputStage, NeutralSettingsPassTheInputDelayedByLookaheadMinusOne)
{
    for (float fs : { 44100.0f, 48000.0f, 96000.0f })
    {
        OutputStage s;
        start(s, neutral(), fs);
        const auto l = noise(1000, 0.5f);
        // A different seed makes the channels differ, so a swap or a leak between them would show
        // up.
        const auto r = noise(1000, 0.5f, 31u);
        const auto out = run(s, l, r);
        // The newest sample already counts as part of the window, so a window of n delays by n -
        // 1: 71 samples at 48 kHz.
        const auto lag = static_cast<size_t>(s.lookahead - 1);
        for (size_t i = 0; i < lag; ++i)
            ASSERT_EQ(out.l[i], 0.0f);
        for (size_t i = lag; i < l.size(); ++i)
        {
            // Exact equality is intended: at neutral settings no step may change even the last bit
            // of a sample.
            ASSERT_EQ(out.l[i], l[i - lag]) << fs << " at " << i;
            ASSERT_EQ(out.r[i], r[i - lag]) << fs << " at " << i;
        }
    }
}

TEST(OutputStage, LowShelfGainAtDc)
{
    auto p = neutral();
    // +12 dB lifts the 0.05 input to about 0.2, well below the 0 dB ceiling, so only the EQ shapes
    // the result.
    p.eqLow = 12.0f;
    OutputStage s;
    start(s, p);
    // Float coefficients put the 80 Hz poles slightly off, about 0.013 dB at DC.
    EXPECT_NEAR(20.0 * std::log10(settledGain(s, 0.05f, 48000)), 12.0, 0.03);
}

namespace
{
// Compares the five coefficients of all four bands but not the filters' running state, so a stage
// that has already processed audio can be compared with a fresh design.
bool sameDesign(const dsp::EqBandSet& a, const dsp::EqBandSet& b)
{
    for (int i = 0; i < 4; ++i)
    {
        const auto& x = a.bands[i];
        const auto& y = b.bands[i];
        // Bitwise, so that two NaN designs compare equal.
        const float xs[] = { x.b0, x.b1, x.b2, x.a1, x.a2 };
        const float ys[] = { y.b0, y.b1, y.b2, y.a1, y.a2 };
        if (std::memcmp(xs, ys, sizeof xs) != 0)
            return false;
    }
    return true;
}

// The reference is designed directly from the gains, independent of whatever the stage does to
// decide that a redesign is due.
dsp::EqBandSet designFor(const EngineParams& p)
{
    dsp::EqBandSet set;
    dsp::designEqBands(set, p.eqLow, p.eqLowMid, p.eqHighMid, p.eqHigh, kFs);
    return set;
}

struct EqGains
{
    float low, lowMid, highMid, high;

    // The other settings stay neutral, so two EqGains differ in nothing but the EQ.
    EngineParams params() const
    {
        auto p = neutral();
        p.eqLow = low;
        p.eqLowMid = lowMid;
        p.eqHighMid = highMid;
        p.eqHigh = high;
        return p;
    }
};

// Gains of two consecutive blocks; the second block must end up with the design for after,
// whatever before was.
struct RedesignCase
{
    const char* name;
    EqGains before;
    EqGains after;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

class EqRedesign : public ::testing::TestWithParam<RedesignCase>
{
};

TEST_P(EqRedesign, BothChannelsFollowTheNewGains)
{
    const auto c = GetParam();
    OutputStage s;
    start(s, c.before.params());
    // No reset in between: beginBlock alone has to notice the change. Both channels are checked
    // because each holds its own copy of the bands.
    s.beginBlock(c.after.params(), kFs);
    const auto want = designFor(c.after.params());
    EXPECT_TRUE(sameDesign(s.eq[0], want)) << c.name;
    EXPECT_TRUE(sameDesign(s.eq[1], want)) << c.name;
}

// The pairs are hard to tell apart by a combined value: the swap keeps the plain sum at 0, and in
// the first case a weighted sum such as low + 31 * lowMid is 0 before and after (-15.5 + 15.5).
// The NaN cases matter because NaN compares unequal even to itself, so a change to or from it
// needs care.
INSTANTIATE_TEST_SUITE_P(Changes, EqRedesign,
                         ::testing::Values(RedesignCase { "colliding sum", { 0, 0, 0, 0 }, { -15.5f, 0.5f, 0, 0 } },
                                           RedesignCase { "high only", { 0, 0, 0, 0 }, { 0, 0, 0, 1.0f } },
                                           RedesignCase { "swap", { 3.0f, -3.0f, 0, 0 }, { -3.0f, 3.0f, 0, 0 } },
                                           RedesignCase { "from NaN", { kNaN, 0, 0, 0 }, { 0, 0, 0, 0 } },
                                           RedesignCase { "to NaN", { 0, 0, 0, 0 }, { 0, 0, kNaN, 0 } }),
                         [](const ::testing::TestParamInfo<RedesignCase>& c)
                         {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so the spaces have to go.
                             std::string n = c.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST(OutputStage, CollidingEqSettingsChangeTheSound)
{
    // Low-mid +0.5 dB with low -15.5 dB must not keep the flat design: the DC gain follows the shelf.
    OutputStage s;
    start(s, neutral());
    // Lets the flat design process audio first, so that the change arrives in a running stage.
    run(s, std::vector<float>(2000, 0.05f));
    auto p = neutral();
    p.eqLowMid = 0.5f;
    p.eqLow = -15.5f;
    s.beginBlock(p, kFs);
    // The expected value is the shelf's gain alone, since the low-mid band adds next to nothing at
    // DC. A stage still on the flat design would read 0 dB here.
    EXPECT_NEAR(20.0 * std::log10(settledGain(s, 0.05f, 48000)), -15.5, 0.03);
}

TEST(OutputStage, UnchangedGainsKeepTheDesignUntilReset)
{
    const auto p = EqGains { 2.0f, -1.0f, 4.0f, -6.0f }.params();
    OutputStage s;
    start(s, p);
    // Mark the design; an unchanged block must leave it in place, a reset must force a new one.
    s.eq[0].bands[2].b0 = 123.0f;
    // No audio runs while the marker is in place, so the false coefficient never reaches the
    // filter state.
    s.beginBlock(p, kFs);
    EXPECT_EQ(s.eq[0].bands[2].b0, 123.0f);
    s.reset();
    s.beginBlock(p, kFs);
    EXPECT_TRUE(sameDesign(s.eq[0], designFor(p)));
}

// ---- Comp ----

namespace
{
// Settled reduction of a constant input at a given level over the threshold.
float settledReduction(float overDb, float ratio)
{
    // The threshold is set relative to this level: 0.5 is about -6.02 dB, so 6 dB over puts the
    // threshold at about -12.02 dB. With a flat EQ the compressor sees the input level unchanged.
    const float x = 0.5f;
    auto p = neutral();
    p.cpRatio = ratio;
    // A short attack lets the reduction settle well within the 3000 samples.
    p.cpAttack = 0.1f;
    p.cpThresh = dsp::gainToDb(x) - overDb;
    OutputStage s;
    start(s, p);
    run(s, std::vector<float>(3000, x));
    return s.figures.compReduction;
}

// Points on the static curve with a knee 6 dB wide around the threshold. With s = 1 - 1/ratio, the
// reduction is 0 up to 3 dB below, s * (over + 3)^2 / 12 inside the knee and s * over above it.
struct KneeCase
{
    float over;
    float expected; // at ratio 4, s = 0.75
};

void PrintTo(const KneeCase& c, std::ostream* os)
{
    *os << c.over << " dB over: " << c.expected << " dB";
}
} // namespace

class CompKnee : public ::testing::TestWithParam<KneeCase>
{
};

TEST_P(CompKnee, SettledReduction)
{
    EXPECT_NEAR(settledReduction(GetParam().over, 4.0f), GetParam().expected, 2e-3f);
}

// At the threshold the knee gives 0.75 * 9 / 12 = 0.5625 dB. At +3 dB both formulas give 2.25 dB
// (0.75 * 36 / 12 and 0.75 * 3), and the points 0.001 dB to either side check that the curve has
// no step there. 20 dB over gives 15 dB.
INSTANTIATE_TEST_SUITE_P(Curve, CompKnee,
                         ::testing::Values(KneeCase { -6.0f, 0.0f }, KneeCase { -3.0f, 0.0f },
                                           KneeCase { 0.0f, 0.75f * 9.0f / 12.0f }, KneeCase { 2.999f, 0.75f * 2.999f },
                                           KneeCase { 3.0f, 2.25f }, KneeCase { 3.001f, 0.75f * 3.001f },
                                           KneeCase { 6.0f, 4.5f }, KneeCase { 20.0f, 15.0f }),
                         [](const ::testing::TestParamInfo<KneeCase>& c) { return caseName(c.param.over, "dB_over"); });

// With ratio 1 the slope s is 0, so the result must be exactly 0 inside the knee as well as far
// above it.
TEST(OutputStage, RatioOneNeverCompresses)
{
    for (float over : { 0.0f, 3.0f, 30.0f })
        EXPECT_EQ(settledReduction(over, 1.0f), 0.0f) << over;
}

namespace
{
// One time setting with a value below its floor, the floor itself and a value above it. The member
// pointer lets one test body serve all three settings.
struct FloorCase
{
    const char* name;
    float EngineParams::*field;
    float below;
    float floor;
    float above;
};

std::vector<float> gatedNoise()
{
    // Loud and quiet stretches of 400 samples take turns, so attack and release both happen many
    // times. The quiet ones peak at 0.9 * 0.02 = 0.018, below the -20 dB threshold (0.1) used in
    // renderWith().
    auto v = noise(6000, 0.9f, 5u);
    for (size_t i = 0; i < v.size(); ++i)
        if ((i / 400) % 2 == 1)
            v[i] *= 0.02f;
    return v;
}

std::vector<float> renderWith(const FloorCase& c, float value)
{
    auto p = neutral();
    p.cpRatio = 6.0f;
    p.cpThresh = -20.0f;
    p.lmDrive = 6.0f;
    p.lmCeiling = -3.0f;
    // Set last, so that the value under test overrides anything set above.
    p.*c.field = value;
    OutputStage s;
    start(s, p);
    return run(s, gatedNoise()).l;
}
} // namespace

class TimeFloors : public ::testing::TestWithParam<FloorCase>
{
};

TEST_P(TimeFloors, ShorterTimesActAsTheFloor)
{
    const auto c = GetParam();
    const auto atFloor = renderWith(c, c.floor);
    // Whole renders are compared exactly, since a clamped time must lead to the same arithmetic.
    // The second check shows that the signal reacts to the setting at all; without it, an ignored
    // parameter would pass.
    EXPECT_EQ(renderWith(c, c.below), atFloor) << c.name;
    EXPECT_NE(renderWith(c, c.above), atFloor) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Dynamics, TimeFloors,
                         ::testing::Values(FloorCase { "cpAttack", &EngineParams::cpAttack, 0.01f, 0.05f, 0.2f },
                                           FloorCase { "cpRelease", &EngineParams::cpRelease, 0.5f, 5.0f, 20.0f },
                                           FloorCase { "lmRelease", &EngineParams::lmRelease, 0.1f, 1.0f, 5.0f }),
                         [](const ::testing::TestParamInfo<FloorCase>& c) { return std::string(c.param.name); });

// ---- Limiter ----

struct CeilingCase
{
    float ceilingDb;
    bool softClip;
};

void PrintTo(const CeilingCase& c, std::ostream* os)
{
    *os << c.ceilingDb << " dB" << (c.softClip ? ", soft clip" : "");
}

class LimiterCeiling : public ::testing::TestWithParam<CeilingCase>
{
};

TEST_P(LimiterCeiling, HotInputNeverExceedsTheCeiling)
{
    auto p = neutral();
    p.lmCeiling = GetParam().ceilingDb;
    p.lmSoftclip = GetParam().softClip;
    // 12 dB is a factor of about 4, so the left channel's noise is driven far above every ceiling
    // in the table.
    p.lmDrive = 12.0f;
    OutputStage s;
    start(s, p);
    const float lc = s.linearCeiling();
    EXPECT_NEAR(lc, std::pow(10.0, GetParam().ceilingDb / 20.0), 1e-6);
    // The channels differ in level and seed, so the peaks that need limiting don't fall on the
    // same samples.
    const auto out = run(s, noise(20000, 3.0f), noise(20000, 1.0f, 8u));
    float peak = 0.0f;
    for (size_t i = 0; i < out.l.size(); ++i)
    {
        // No tolerance here: the ceiling is a hard bound, down to the last bit, with and without
        // the clip.
        ASSERT_LE(std::fabs(out.l[i]), lc) << i;
        ASSERT_LE(std::fabs(out.r[i]), lc) << i;
        peak = std::max(peak, std::fabs(out.l[i]));
    }
    // Guards against passing with silence or far too much reduction.
    EXPECT_GT(peak, 0.9f * lc);
    // The soft clip alone keeps the signal below the ceiling; without it the limiter has to work.
    if (!GetParam().softClip)
    {
        EXPECT_GT(s.figures.limiterReduction, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Ceilings, LimiterCeiling,
                         ::testing::Values(CeilingCase { -0.3f, false }, CeilingCase { -0.3f, true },
                                           CeilingCase { -6.0f, false }, CeilingCase { 0.0f, true }),
                         [](const ::testing::TestParamInfo<CeilingCase>& c)
                         { return caseName(c.param.ceilingDb, "dB", c.param.softClip ? "soft_clip" : "hard"); });

TEST(OutputStage, ReductionStartsBeforeThePeakReachesTheOutput)
{
    auto p = neutral();
    p.lmCeiling = -0.3f;
    OutputStage s;
    start(s, p);
    const float lc = s.linearCeiling();
    const size_t lag = static_cast<size_t>(s.lookahead - 1);
    // Later than the delay of 71 samples, so the carrier is already coming out, and early enough
    // that the peak leaves at sample 371 of 800.
    const size_t hit = 300;
    std::vector<float> in(800, 0.1f);
    in[hit] = 2.0f;
    const auto out = run(s, in);

    // The carrier comes through untouched until the peak enters the window ...
    for (size_t i = lag; i < hit; ++i)
        ASSERT_EQ(out.l[i], 0.1f) << i;
    // ... is reduced from that sample on, n - 1 samples before the peak itself comes out ...
    EXPECT_LT(out.l[hit], 0.1f);
    // The gain may only fall while the peak travels through the delay. The carrier is constant, so
    // comparing neighbouring outputs compares gains; 1e-9 allows for rounding.
    for (size_t i = hit; i < hit + lag; ++i)
        EXPECT_LT(out.l[i], out.l[i - 1] + 1e-9f);
    // ... which then stays within the ceiling.
    EXPECT_GT(out.l[hit + lag], 0.5f);
    // The ceiling is about 0.966, so the peak of 2.0 needs a gain of about 0.483 by the time it
    // comes out. The lower bound of 0.5 shows that it was scaled and not lost.
    EXPECT_LE(out.l[hit + lag], lc);
    EXPECT_GT(s.figures.limiterReduction, 1.0f);
}

TEST(OutputStage, SoftClipBendsTowardTheCeiling)
{
    auto p = neutral();
    p.lmSoftclip = true;
    OutputStage s;
    start(s, p);
    // The first 100 samples lie above the clip's linear part and the rest below it; each output is
    // read 10 samples into its part, shifted by the delay.
    std::vector<float> in(200, 2.0f);
    std::fill(in.begin() + 100, in.end(), 0.5f);
    const auto out = run(s, in);
    const size_t lag = static_cast<size_t>(s.lookahead - 1);
    EXPECT_EQ(s.figures.limiterDrive, 2.0f); // measured before the clip
    // Above 0.55 of the ceiling the curve is 0.55 + 0.45 * tanh((x - 0.55) / 0.45). For x = 2 and
    // a ceiling of 1 that is about 0.9986, still under the ceiling, so the limiter has nothing to
    // do.
    EXPECT_NEAR(out.l[lag + 10], 0.55 + 0.45 * std::tanh(1.45 / 0.45), 1e-6);
    EXPECT_NEAR(out.l[lag + 10], 0.9986, 1e-4);
    EXPECT_EQ(out.l[lag + 110], 0.5f); // linear below 0.55 of the ceiling
    EXPECT_EQ(s.figures.limiterReduction, 0.0f);
}

// ---- Master and meters ----

TEST(OutputStage, MasterJumpsFirstThenGlides)
{
    auto p = neutral();
    p.master = -1.0f;
    OutputStage s;
    start(s, p);
    const float m1 = std::pow(10.0f, -1.0f / 20.0f);
    const float m2 = std::pow(10.0f, 6.0f / 20.0f);
    const auto first = run(s, std::vector<float>(200, 0.1f));
    // Sample 100 lies past the 71-sample delay. A glide from another start value would still show
    // here, so the match proves that the first block jumps.
    EXPECT_FLOAT_EQ(first.l[100], 0.1f * m1);

    p.master = 6.0f;
    // Without a reset, the master must move from m1 toward m2 gradually.
    s.beginBlock(p, kFs);
    const auto glide = run(s, std::vector<float>(1001, 0.1f));
    // A time constant of 500 samples.
    const float left = (glide.l[499] / 0.1f - m2) / (m1 - m2);
    // The fraction of the step still to go. Index 499 is the 500th sample of the glide, one time
    // constant in, so exp(-1), about 0.368, should be left.
    EXPECT_NEAR(left, std::exp(-1.0f), 1e-3f);

    // Reset drops the glide, so the next block starts at its target as the very first one did.
    s.reset();
    s.beginBlock(p, kFs);
    const auto fresh = run(s, std::vector<float>(200, 0.1f));
    EXPECT_FLOAT_EQ(fresh.l[100], 0.1f * m2);
}

TEST(OutputStage, MetersFollowTheOutput)
{
    OutputStage s;
    start(s, neutral());
    // Two seconds give the RMS meters time to settle. At 100 Hz a period is 480 samples, so the
    // sine's crests fall on samples and the peak reads close to the true amplitude.
    std::vector<float> l(96000), r(96000);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = 0.5f * std::sin(dsp::kTwoPi * 100.0f * static_cast<float>(i) / kFs);
        r[i] = 0.25f * l[i];
    }
    run(s, l, r);
    // A sine's RMS is its amplitude divided by the square root of 2: about 0.354 on the left and
    // 0.088 on the right.
    EXPECT_NEAR(s.rmsL(), 0.5f / std::sqrt(2.0f), 0.01f);
    EXPECT_NEAR(s.rmsR(), 0.125f / std::sqrt(2.0f), 0.0025f);
    EXPECT_NEAR(s.figures.peakL, 0.5f, 1e-3f);
    EXPECT_NEAR(s.figures.peakR, 0.125f, 1e-3f);
    EXPECT_NEAR(s.figures.limiterDrive, 0.5f, 1e-3f);
    EXPECT_EQ(s.figures.compReduction, 0.0f);

    s.beginBlock(neutral(), kFs);
    // Peaks and drive belong to one block, so beginBlock must clear them before any new sample
    // arrives.
    EXPECT_EQ(s.figures.peakL, 0.0f);
    EXPECT_EQ(s.figures.limiterDrive, 0.0f);
}

// push() returns the minimum of the last n values, the new one included, or of all values so far
// while there are fewer than n. The plain scan of the history is the reference.
TEST(WindowMinimum, MatchesAScanOfTheLastValues)
{
    for (uint32_t n : { 8u, 72u, 256u })
    {
        WindowMinimum w;
        std::vector<float> history;
        uint32_t seed = 77u + n;
        for (int i = 0; i < 5000; ++i)
        {
            // Runs of repeats and of ones, like a limiter's required gains.
            float v = 0.5f + 0.5f * dsp::noiseStep(seed);
            // 150 ones outlast the windows of 8 and 72, so their minimum has to climb back to 1,
            // but not the window of 256, which still holds earlier low values. The repeats after
            // them test ties, where an equal older value expires before the newer one.
            if (i % 300 < 150)
                v = 1.0f;
            else if (i % 7 == 0 && !history.empty())
                v = history.back();
            history.push_back(v);
            const float got = w.push(v, n);
            const size_t from = history.size() > n ? history.size() - n : 0;
            const float want = *std::min_element(history.begin() + static_cast<long>(from), history.end());
            ASSERT_EQ(got, want) << "window " << n << " at " << i;
        }
    }
}

// ---- Runs ----

TEST(OutputStage, ARunEqualsSampleBySampleThroughTheWholeRelease)
{
    // A loud burst, then a quiet tone under the threshold for as long as the compressor's
    // reduction takes to release to exactly 0 dB: the run passes every gain on the way, the
    // narrow band just above 0 dB where the gain first rounds to 1 included, and must give the
    // bits of the single-sample path, the limiter and the soft clip working in the burst.
    EngineParams p = neutral();
    p.cpThresh = -20.0f;
    p.cpRatio = 4.0f;
    p.cpRelease = 60.0f;
    p.cpMakeup = 2.0f;
    p.lmDrive = 6.0f;
    p.lmSoftclip = true;
    p.eqLow = 3.0f;
    // Two stages with the same settings and input; any difference comes from the form of
    // processing.
    OutputStage bySample, byRun;
    start(bySample, p);
    start(byRun, p);
    constexpr int kChunk = 256;
    constexpr int kSamples = 2 * 48000;
    std::vector<float> l(kSamples), r(kSamples);
    for (int i = 0; i < kSamples; ++i)
    {
        // 0.1 s of burst is followed by a tone near -40 dB, which stays under the -20 dB threshold
        // even with the +3 dB shelf.
        const float level = i < 4800 ? 0.9f : 0.01f;
        l[static_cast<size_t>(i)] = level * std::sin(0.05f * static_cast<float>(i));
        r[static_cast<size_t>(i)] = level * std::sin(0.031f * static_cast<float>(i));
    }
    std::vector<float> runL = l, runR = r;
    for (int at = 0; at < kSamples; at += kChunk)
        byRun.processRun(runL.data() + at, runR.data() + at, std::min(kChunk, kSamples - at));
    bool reachedUnity = false;
    for (int i = 0; i < kSamples; ++i)
    {
        float x = l[static_cast<size_t>(i)];
        float y = r[static_cast<size_t>(i)];
        bySample.process(x, y);
        // Compared by bits, since == would let 0 and -0 pass as equal and reject equal NaNs.
        ASSERT_TRUE(sameBits(runL[static_cast<size_t>(i)], x)) << i << ": " << runL[static_cast<size_t>(i)] << " " << x;
        ASSERT_TRUE(sameBits(runR[static_cast<size_t>(i)], y)) << i << ": " << runR[static_cast<size_t>(i)] << " " << y;
        reachedUnity = reachedUnity || sameBits(dsp::exp10Gain(-bySample.compReduction * 0.05f), 1.0f);
    }
    EXPECT_TRUE(reachedUnity);
    // Matching samples alone could hide a state that has drifted and would show only in the next
    // block.
    EXPECT_TRUE(sameBits(byRun.compReduction, bySample.compReduction));
}

namespace
{
// One input and setting mix for the run form. The flags choose which of its special paths the
// signal goes through.
struct RunCase
{
    const char* name;
    float fs;
    bool softClip;
    float driveDb;
    float level;        // of the bursts
    bool equalChannels; // the clip's tanh then serves both
    bool specialValues; // -0, subnormals, zeros and huge values in the input
    bool eq;            // off where the bands pass Nyquist and their designs blow up
};

// Bursts of noise that push the compressor, the clip and the limiter, between quiet stretches
// where the reduction releases.
Stereo burstInput(const RunCase& c, int n)
{
    auto l = noise(n, 1.0f, 21u);
    auto r = c.equalChannels ? l : noise(n, 1.0f, 22u);
    for (int i = 0; i < n; ++i)
    {
        // One stretch of 1500 samples in three is loud and the other two are quiet, so the
        // reduction has 3000 samples to release between bursts.
        const float env = (i / 1500) % 3 == 0 ? c.level : 0.02f;
        l[static_cast<size_t>(i)] *= env;
        r[static_cast<size_t>(i)] *= env;
    }
    if (c.specialValues)
    {
        const float specials[] = { -0.0f, 0.0f, 1e-40f, -1e-40f, 1e30f, -1e30f, 0.0f, -0.0f };
        // 97 leaves 1 when divided by 4, so the values don't keep to one lane. The right channel
        // is offset by three and skips every third spot: at i = 97 the left gets 0 and the right
        // 1e30, while at i = 0 only the left is replaced.
        for (int i = 0; i < n; i += 97)
        {
            l[static_cast<size_t>(i)] = specials[(i / 97) % 8];
            if (i % 3 != 0)
                r[static_cast<size_t>(i)] = specials[(i / 97 + 3) % 8];
        }
        // 300 zeros of alternating sign on both channels, more than the longest look-ahead of 256.
        // The input must have at least 20300 samples when special values are on.
        for (int i = 20000; i < 20300; ++i)
            l[static_cast<size_t>(i)] = r[static_cast<size_t>(i)] = (i % 2) != 0 ? -0.0f : 0.0f;
    }
    return { l, r };
}

::testing::AssertionResult sameFigures(const OutputStage& a, const OutputStage& b)
{
    // The order sets the number in a failure message: 0 to 4 are the block's figures, 5 and 6 the
    // running compressor and limiter state, 7 and 8 the RMS values.
    const float x[] = { a.figures.compReduction,
                        a.figures.limiterReduction,
                        a.figures.limiterDrive,
                        a.figures.peakL,
                        a.figures.peakR,
                        a.compReduction,
                        a.limiterGain,
                        a.rmsL(),
                        a.rmsR() };
    const float y[] = { b.figures.compReduction,
                        b.figures.limiterReduction,
                        b.figures.limiterDrive,
                        b.figures.peakL,
                        b.figures.peakR,
                        b.compReduction,
                        b.limiterGain,
                        b.rmsL(),
                        b.rmsR() };
    for (size_t i = 0; i < std::size(x); ++i)
        if (!sameBits(x[i], y[i]))
            return ::testing::AssertionFailure() << "figure " << i << ": " << x[i] << " against " << y[i];
    // The look-ahead's state too: the next block starts from it.
    const auto& u = a.requiredGain;
    const auto& v = b.requiredGain;
    // Head and tail are compared first because the loop below uses one range for both rings.
    if (u.head != v.head || u.tail != v.tail || u.clock != v.clock || a.limiterLine[0].pos != b.limiterLine[0].pos ||
        a.limiterLine[1].pos != b.limiterLine[1].pos)
        return ::testing::AssertionFailure() << "look-ahead state";
    // Only live entries count; slots outside head to tail may hold old values that differ without
    // effect. The indices run freely and are masked on access, and the != test still works if they
    // wrap around.
    for (uint32_t i = u.head; i != u.tail; ++i)
        if (!sameBits(u.value[i & WindowMinimum::kMask], v.value[i & WindowMinimum::kMask]) ||
            u.stamp[i & WindowMinimum::kMask] != v.stamp[i & WindowMinimum::kMask])
            return ::testing::AssertionFailure() << "look-ahead window entry " << i - u.head;
    return ::testing::AssertionSuccess();
}
} // namespace

class OutputRunForm : public ::testing::TestWithParam<RunCase>
{
};

// The run form against one sample at a time over runs of every length from 1 to 256 (every
// remainder of the four-sample passes, the look-ahead window reaching back over several runs)
// and a longer one; two blocks, the second with a new master, so that the gain glides, and a new EQ.
TEST_P(OutputRunForm, EqualsSampleBySample)
{
    const auto c = GetParam();
    std::vector<int> lengths;
    // These lengths add up to 32896, or 33596 with the 700 below, so a block of 34000 gets through
    // all of them.
    for (int n = 1; n <= 256; ++n)
        lengths.push_back(n);
    lengths.push_back(700);
    constexpr int kBlock = 34000; // longer than one pass through the lengths
    // Made in one piece, so the burst pattern runs on across the block boundary.
    const Stereo in = burstInput(c, 2 * kBlock);

    auto p = neutral();
    p.cpThresh = -18.0f;
    p.cpRatio = 4.0f;
    p.cpAttack = 2.0f;
    p.cpRelease = 40.0f;
    p.cpMakeup = 3.0f;
    p.lmDrive = c.driveDb;
    p.lmCeiling = -0.3f;
    p.lmRelease = 20.0f;
    p.lmSoftclip = c.softClip;
    if (c.eq)
    {
        p.eqLow = 3.0f;
        p.eqLowMid = -2.0f;
        p.eqHighMid = 1.5f;
    }
    p.master = -1.0f;
    auto second = p;
    // Changes the master by 5 dB and, where the EQ is on, one band, so the second block starts
    // with a glide and a redesign on top of running state.
    second.master = 4.0f;
    second.eqHigh = c.eq ? -3.0f : 0.0f;

    OutputStage one, runs;
    start(one, p, c.fs);
    start(runs, p, c.fs);
    for (int block = 0; block < 2; ++block)
    {
        if (block == 1)
        {
            // No reset: the second block must start from what each form left behind, which shows
            // errors in the carried state.
            one.beginBlock(second, c.fs);
            runs.beginBlock(second, c.fs);
        }
        const auto from = in.l.begin() + block * kBlock;
        const std::vector<float> l(from, from + kBlock);
        const std::vector<float> r(in.r.begin() + block * kBlock, in.r.begin() + (block + 1) * kBlock);
        const Stereo a = run(one, l, r);
        const Stereo b = runInPieces(runs, l, r, lengths);
        EXPECT_TRUE(sameSamples(a.l, b.l)) << c.name << " block " << block;
        EXPECT_TRUE(sameSamples(a.r, b.r)) << c.name << " block " << block;
        EXPECT_TRUE(sameFigures(one, runs)) << c.name << " block " << block;
    }
    // The cases do what they are for: the clip bends where it is on, keeping the limiter idle;
    // without it the limiter works.
    EXPECT_GT(one.figures.limiterDrive, one.linearCeiling()) << c.name;
    if (c.softClip)
        EXPECT_EQ(one.figures.limiterReduction, 0.0f) << c.name;
    else
        EXPECT_GT(one.figures.limiterReduction, 0.5f) << c.name;
}

// The last two cases use the rates that clamp the look-ahead to 8 and 256 samples.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputRunForm,
    ::testing::Values(RunCase { "clip", 48000.0f, true, 9.0f, 1.2f, false, false, true },
                      RunCase { "no_clip", 48000.0f, false, 9.0f, 1.2f, false, false, true },
                      RunCase { "clip_equal_channels", 48000.0f, true, 12.0f, 1.5f, true, false, true },
                      RunCase { "special_values", 48000.0f, true, 9.0f, 1.2f, false, true, true },
                      RunCase { "special_values_no_clip", 44100.0f, false, 9.0f, 1.2f, false, true, true },
                      RunCase { "shortest_lookahead", 1000.0f, false, 9.0f, 1.2f, false, false, false },
                      RunCase { "longest_lookahead", 500000.0f, true, 12.0f, 1.2f, false, true, true }),
    [](const ::testing::TestParamInfo<RunCase>& c) { return std::string(c.param.name); });

// The run form's four-lane kernels against the scalar functions they stand for, bit for bit, over
// a sweep of float bit patterns of both signs (zeros, subnormals, infinities and NaNs included)
// and the edges where the scalar code switches.
TEST(OutputRunKernels, LanesMatchTheScalarFunctions)
{
    // Sixteen chosen values, with nextafter giving the neighbouring float on the far side of an
    // edge. They are listed because the sweep's stride would step over most of them.
    std::vector<float> xs = { 0.0f,
                              -0.0f,
                              1e-9f,
                              std::nextafter(1e-9f, 1.0f),
                              3.40282347e38f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              kNaN,
                              dsp::Exp10Gain::kUnityFrom,
                              dsp::Exp10Gain::kUnityTo,
                              std::nextafter(dsp::Exp10Gain::kUnityFrom, -1.0f),
                              std::nextafter(dsp::Exp10Gain::kUnityTo, 1.0f),
                              1.4142135f,
                              1.4142134f,
                              301.0f,
                              -301.0f };
    // The stride gives about 4.3 million patterns, and being odd it varies the low mantissa bits
    // too. The counter has 64 bits because a 32-bit one would wrap before passing 0xffffffff, and
    // the loop would not end.
    for (uint64_t bits = 0; bits <= 0xffffffffu; bits += 997u)
    {
        const auto b = static_cast<uint32_t>(bits);
        float x = 0.0f;
        std::memcpy(&x, &b, sizeof x);
        xs.push_back(x);
    }
    // The loop below loads four values at a time, so the count must be a multiple of four or the
    // last load would read past the end.
    while (xs.size() % 4 != 0)
        xs.push_back(1.0f);
    for (size_t i = 0; i < xs.size(); i += 4)
    {
        alignas(16) float db[4];
        alignas(16) float gain[4];
        // The vector's data has no promised 16-byte alignment at every step, hence the unaligned
        // load; the aligned stores rely on the alignas above.
        const __m128 x = _mm_loadu_ps(&xs[i]);
        _mm_store_ps(db, outrun::gainToDbFast4(x));
        _mm_store_ps(gain, outrun::exp10Gain4(x));
        for (size_t k = 0; k < 4; ++k)
        {
            // Each lane is checked against its own scalar call, so a value that takes a special
            // branch must not disturb its three neighbours.
            ASSERT_TRUE(sameBits(db[k], dsp::gainToDbFast(xs[i + k]))) << xs[i + k];
            ASSERT_TRUE(sameBits(gain[k], dsp::exp10Gain(xs[i + k]))) << xs[i + k];
        }
    }
}
