#include "StageTestSignals.h"
#include "common/CaseNames.h"
#include "engine/Stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float kFs = 48000.0f;

template <typename Stage>
float settle(Stage& s, float x, int samples)
{
    float l = x;
    for (int i = 0; i < samples; ++i)
    {
        l = x;
        float r = x;
        s.process(l, r);
    }
    return l;
}

EngineParams odParams(int mode, float drive, float mix, bool clip = false)
{
    EngineParams p;
    p.odMode = mode;
    p.odDrive = drive;
    p.odMix = mix;
    p.odClip = clip;
    p.odTone = 1.0f;
    return p;
}
} // namespace

TEST(OdStage, DryUnclippedLeavesSignalAndStatesAlone)
{
    const auto x = noise(2000, 0.8f);
    const auto y = noise(2000, 0.8f, 777u);
    const auto wet = odParams(0, 0.6f, 1.0f);
    const auto dry = odParams(0, 0.6f, 0.0f);

    OdStage withGap;
    withGap.reset();
    withGap.beginBlock(wet, kFs);
    run(withGap, x, x);
    withGap.beginBlock(dry, kFs);
    const auto passed = run(withGap, y, y);
    EXPECT_EQ(passed.l, y);
    EXPECT_EQ(passed.r, y);
    withGap.beginBlock(wet, kFs);
    const auto after = run(withGap, x, y);

    // The dry stretch must not have advanced the tone state.
    OdStage direct;
    direct.reset();
    direct.beginBlock(wet, kFs);
    run(direct, x, x);
    const auto expected = run(direct, x, y);
    EXPECT_EQ(after.l, expected.l);
    EXPECT_EQ(after.r, expected.r);
}

TEST(OdStage, DryWithClipClampsOnly)
{
    OdStage od;
    od.reset();
    od.beginBlock(odParams(2, 1.0f, 0.0f, true), kFs);
    const std::vector<float> in { 1.7f, -3.0f, 0.3f, -0.99f, 1.0f };
    const std::vector<float> want { 1.0f, -1.0f, 0.3f, -0.99f, 1.0f };
    const auto out = run(od, in, in);
    EXPECT_EQ(out.l, want);
    EXPECT_EQ(out.r, want);
}

// Settled response to a constant input with the tone filter fully open.
struct CurveCase
{
    int mode;
    float drive;
    float input;
    double expected;
};

void PrintTo(const CurveCase& c, std::ostream* os)
{
    *os << "mode " << c.mode << ", drive " << c.drive << ", input " << c.input << ": " << c.expected;
}

class OdCurve : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P(OdCurve, SettledConstantInput)
{
    const auto c = GetParam();
    OdStage od;
    od.reset();
    od.beginBlock(odParams(c.mode, c.drive, 1.0f), kFs);
    EXPECT_NEAR(settle(od, c.input, 400), c.expected, 2e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OdCurve,
    ::testing::Values(
        // Full scale comes out at full scale whatever the drive.
        CurveCase { 0, 0.0f, 1.0f, 1.0 }, CurveCase { 0, 0.7f, 1.0f, 1.0 }, CurveCase { 1, 0.4f, 1.0f, 1.0 },
        CurveCase { 2, 0.9f, 1.0f, 1.0 },
        // DIODE at drive 0: (1 - e^-0.5) / (1 - e^-1).
        CurveCase { 1, 0.0f, 0.5f, (1.0 - std::exp(-0.5)) / (1.0 - std::exp(-1.0)) },
        CurveCase { 1, 0.0f, -0.5f, -(1.0 - std::exp(-0.5)) / (1.0 - std::exp(-1.0)) },
        // TUBE is biased: tanh(x + 0.25) - tanh(0.25), normalised at D = 0.5^2 * 30 + 1 = 8.5.
        CurveCase { 0, 0.5f, -0.2f, (std::tanh(-1.7 + 0.25) - std::tanh(0.25)) / (std::tanh(8.75) - std::tanh(0.25)) },
        // GERMANIUM is softer on the negative side.
        CurveCase { 2, 0.5f, -1.0f, 0.75 * std::tanh(1.6 * -8.5) / std::tanh(8.5) }),
    [](const ::testing::TestParamInfo<CurveCase>& c)
    { return caseName("mode", c.param.mode, "drive", c.param.drive, "in", c.param.input); });

TEST(OdStage, FuzzBlocksDcOtherModesPassIt)
{
    for (int mode = 0; mode <= 3; ++mode)
    {
        OdStage od;
        od.reset();
        od.beginBlock(odParams(mode, 0.3f, 1.0f), kFs);
        const float out = settle(od, 0.3f, static_cast<int>(kFs));
        if (mode == OdStage::kFuzzMode)
        {
            EXPECT_NEAR(out, 0.0f, 1e-3f);
        }
        else
        {
            EXPECT_GT(out, 0.3f) << "mode " << mode;
        }
    }
}

TEST(OdStage, ToneLowPassDarkensTheWetPath)
{
    // A Nyquist-rate alternation is attenuated far more at tone 0 (500 Hz) than at tone 1.
    auto peakAfter = [](float tone)
    {
        auto p = odParams(1, 0.0f, 1.0f);
        p.odTone = tone;
        OdStage od;
        od.reset();
        od.beginBlock(p, kFs);
        float peak = 0.0f;
        for (int i = 0; i < 2000; ++i)
        {
            float l = (i % 2 == 0) ? 0.2f : -0.2f;
            float r = l;
            od.process(l, r);
            if (i > 1000)
                peak = std::fmax(peak, std::fabs(l));
        }
        return peak;
    };
    EXPECT_LT(peakAfter(0.0f), 0.02f);
    EXPECT_GT(peakAfter(1.0f), 0.1f);
}

// ---- Dirt ----

namespace
{
EngineParams dirtParams()
{
    EngineParams p; // defaults: no hold, no crush, filter bypassed, no soft clip
    return p;
}
} // namespace

TEST(DirtStage, DefaultsAreAnExactBypass)
{
    const auto x = noise(1000, 0.9f);
    for (float rate : { 47000.0f, 48000.0f })
    {
        auto p = dirtParams();
        p.bcRate = rate;
        p.bcCrush = 0.001f;
        DirtStage d;
        d.reset();
        d.beginBlock(p, kFs);
        const auto out = run(d, x, x);
        EXPECT_EQ(out.l, x) << rate;
    }
    // From 47 kHz up there is no rate reduction even at a higher engine rate.
    auto p = dirtParams();
    p.bcRate = 47000.0f;
    DirtStage d;
    d.reset();
    d.beginBlock(p, 96000.0f);
    EXPECT_EQ(run(d, x, x).l, x);
}

TEST(DirtStage, HalfRateHoldsEverySecondSample)
{
    auto p = dirtParams();
    p.bcRate = 24000.0f;
    DirtStage d;
    d.reset();
    d.beginBlock(p, kFs);
    const auto x = noise(64, 0.9f);
    const auto y = noise(64, 0.9f, 99u);
    const auto out = run(d, x, y);
    // The phase starts full, so the first sample is taken at once.
    EXPECT_EQ(out.l[0], x[0]);
    EXPECT_EQ(out.r[0], y[0]);
    for (size_t i = 1; i + 1 < x.size(); i += 2)
    {
        EXPECT_EQ(out.l[i], x[i]);
        EXPECT_EQ(out.l[i + 1], x[i]);
        EXPECT_EQ(out.r[i + 1], y[i]);
    }
}

TEST(DirtStage, FullCrushQuantisesInQuarterSteps)
{
    auto p = dirtParams();
    p.bcCrush = 1.0f;
    DirtStage d;
    d.reset();
    d.beginBlock(p, kFs);
    const std::vector<float> in { 0.1f, 0.125f, -0.125f, 0.37f, 0.38f, -0.9f, 0.0f };
    const std::vector<float> want { 0.0f, 0.25f, -0.25f, 0.25f, 0.5f, -1.0f, 0.0f };
    EXPECT_EQ(run(d, in, in).l, want);
}

struct FilterCase
{
    float cutoff;
    float reso;
    bool active;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.cutoff << " Hz, reso " << c.reso << (c.active ? ": active" : ": bypassed");
}

class DirtFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(DirtFilter, SwitchesInOnlyBelowItsThresholds)
{
    const auto c = GetParam();
    auto p = dirtParams();
    p.bcCutoff = c.cutoff;
    p.bcReso = c.reso;
    DirtStage d;
    d.reset();
    d.beginBlock(p, kFs);
    const auto x = noise(500, 0.5f);
    const auto out = run(d, x, x);
    if (c.active)
    {
        EXPECT_NE(out.l, x);
    }
    else
    {
        EXPECT_EQ(out.l, x);
    }
}

INSTANTIATE_TEST_SUITE_P(Thresholds, DirtFilter,
                         ::testing::Values(FilterCase { 20000.0f, 0.1f, false }, FilterCase { 19800.0f, 0.2f, false },
                                           FilterCase { 19799.0f, 0.1f, true }, FilterCase { 20000.0f, 0.21f, true },
                                           FilterCase { 200.0f, 0.0f, true }),
                         [](const ::testing::TestParamInfo<FilterCase>& c)
                         { return caseName(c.param.cutoff, "Hz_reso", c.param.reso); });

TEST(DirtStage, LowCutoffRemovesHighs)
{
    auto p = dirtParams();
    p.bcCutoff = 200.0f;
    p.bcReso = 0.0f;
    DirtStage d;
    d.reset();
    d.beginBlock(p, kFs);
    float peak = 0.0f;
    for (int i = 0; i < 4000; ++i)
    {
        float l = std::sin(2.0f * dsp::kPi * 5000.0f * static_cast<float>(i) / kFs);
        float r = l;
        d.process(l, r);
        if (i > 2000)
            peak = std::fmax(peak, std::fabs(l));
    }
    EXPECT_LT(peak, 0.01f);
}

TEST(DirtStage, SoftClipKeepsFullScaleAndBendsBelow)
{
    auto p = dirtParams();
    p.bcSoftclip = true;
    DirtStage d;
    d.reset();
    d.beginBlock(p, kFs);
    const std::vector<float> in { 1.0f, -1.0f, 0.5f, 3.0f };
    const auto out = run(d, in, in);
    EXPECT_FLOAT_EQ(out.l[0], 1.0f);
    EXPECT_FLOAT_EQ(out.l[1], -1.0f);
    EXPECT_NEAR(out.l[2], std::tanh(0.7) / std::tanh(1.4), 1e-6);
    EXPECT_GT(out.l[3], 1.1f);
    EXPECT_LT(out.l[3], 1.0f / std::tanh(1.4f)); // the curve's bound
}

TEST(OdDirtStages, ChannelsStayIndependent)
{
    // The left output must not depend on whether the right input equals it (centred signals share work).
    auto p = odParams(0, 0.7f, 0.8f, true);
    p.bcCrush = 0.4f;
    p.bcRate = 30000.0f;
    p.bcCutoff = 3000.0f;
    p.bcSoftclip = true;
    const auto x = noise(3000, 1.2f);
    auto y = noise(3000, 1.2f, 5u);
    for (size_t i = 0; i < y.size(); i += 3)
        y[i] = x[i];
    y[10] = -0.0f;
    auto chain = [&](const std::vector<float>& right)
    {
        OdStage od;
        DirtStage dirt;
        od.reset();
        dirt.reset();
        od.beginBlock(p, kFs);
        dirt.beginBlock(p, kFs);
        Stereo out { x, right };
        for (size_t i = 0; i < x.size(); ++i)
        {
            od.process(out.l[i], out.r[i]);
            dirt.process(out.l[i], out.r[i]);
        }
        return out;
    };
    const auto mono = chain(x);
    const auto mixed = chain(y);
    EXPECT_EQ(mono.l, mono.r);
    EXPECT_EQ(mono.l, mixed.l);
}

// The chain runs OD over whole runs, its curves four samples at a time: the same samples and
// filter states as one at a time, in every mode, wet, dry, clipped or not, over runs of every
// length the engine passes (every remainder of four, across the curve's pieces). The input
// reaches deep into the curves and past the clip.
TEST(OdStage, RunFormEqualsSampleBySample)
{
    struct Setting
    {
        float mix;
        bool clip;
    };
    const Setting settings[] = { { 0.7f, false }, { 0.7f, true }, { 1.0f, false }, { 0.0f, true }, { 0.0f, false } };
    const auto l = noise(34000, 1.6f, 7u);
    const auto r = noise(34000, 1.6f, 8u);
    const auto lengths = everyRunLength(OdStage::kMaxRun);
    // Equal channels too: one curve then serves both.
    for (const auto* right : { &r, &l })
        for (int mode = 0; mode <= 3; ++mode)
            for (const float drive : { 0.2f, 1.0f })
                for (const auto& set : settings)
                {
                    OdStage one, runs;
                    for (OdStage* od : { &one, &runs })
                    {
                        od->reset();
                        od->beginBlock(odParams(mode, drive, set.mix, set.clip), kFs);
                    }
                    const Stereo a = run(one, l, *right);
                    const Stereo b = runInPieces(runs, l, *right, lengths);
                    const auto where = ::testing::Message()
                                       << "mode " << mode << " drive " << drive << " mix " << set.mix << " clip "
                                       << set.clip << (right == &l ? " equal" : " unequal");
                    EXPECT_TRUE(sameSamples(a.l, b.l)) << where;
                    EXPECT_TRUE(sameSamples(a.r, b.r)) << where;
                    EXPECT_TRUE(sameSamples({ one.toneState[0], one.toneState[1], one.dcState[0], one.dcState[1] },
                                            { runs.toneState[0], runs.toneState[1], runs.dcState[0], runs.dcState[1] }))
                        << where;
                }
}

// The chain runs Dirt over whole runs, the crush four samples at a time: the same samples and
// states as one at a time, for each effect alone and all together, over runs of every length. The
// crush cases take halves (which round away from zero), -0, values past 2^23 once scaled,
// infinities and a NaN.
TEST(DirtStage, RunFormEqualsSampleBySample)
{
    struct Case
    {
        const char* name;
        float rate;
        float crush;
        float cutoff;
        float reso;
        bool softclip;
        bool specials;
    };
    const Case cases[] = {
        { "bypass", 48000.0f, 0.0f, 20000.0f, 0.0f, false, true },
        { "hold", 30000.0f, 0.0f, 20000.0f, 0.0f, false, true },
        { "slow hold", 1234.5f, 0.0f, 20000.0f, 0.0f, false, false },
        { "full crush", 48000.0f, 1.0f, 20000.0f, 0.0f, false, true },
        { "half crush", 48000.0f, 0.5f, 20000.0f, 0.0f, false, true },
        { "crush past 2^23", 48000.0f, 0.002f, 20000.0f, 0.0f, false, true },
        { "filter", 48000.0f, 0.0f, 3000.0f, 0.6f, false, false },
        { "soft clip", 48000.0f, 0.0f, 20000.0f, 0.0f, true, false },
        { "all", 20000.0f, 0.4f, 5000.0f, 0.8f, true, false },
    };
    auto l = noise(34000, 1.6f, 41u);
    auto r = noise(34000, 1.6f, 42u);
    const float specials[] = { 0.125f, -0.125f, 0.375f, -0.625f, -0.0f, 0.0f, 3e38f, -INFINITY, INFINITY, NAN };
    auto lr = l, rr = r;
    for (size_t i = 0; i < l.size(); i += 7)
    {
        lr[i] = specials[(i / 7) % 10];
        rr[i] = specials[(i / 7 + 3) % 10];
    }
    const auto lengths = everyRunLength();
    for (const auto& c : cases)
        for (const bool equal : { false, true })
        {
            EngineParams p;
            p.bcRate = c.rate;
            p.bcCrush = c.crush;
            p.bcCutoff = c.cutoff;
            p.bcReso = c.reso;
            p.bcSoftclip = c.softclip;
            const auto& left = c.specials ? lr : l;
            const auto& right = equal ? left : (c.specials ? rr : r);
            DirtStage one, runs;
            for (DirtStage* d : { &one, &runs })
            {
                d->reset();
                d->beginBlock(p, kFs);
            }
            const Stereo a = run(one, left, right);
            const Stereo b = runInPieces(runs, left, right, lengths);
            const auto where = ::testing::Message() << c.name << (equal ? " equal" : " unequal");
            EXPECT_TRUE(sameSamples(a.l, b.l)) << where;
            EXPECT_TRUE(sameSamples(a.r, b.r)) << where;
            const auto state = [](const DirtStage& d)
            {
                return std::vector<float> { d.held[0],         d.held[1],         d.holdPhase,      d.filter[0].ic1eq,
                                            d.filter[0].ic2eq, d.filter[1].ic1eq, d.filter[1].ic2eq };
            };
            EXPECT_TRUE(sameSamples(state(one), state(runs))) << where;
        }
}

// The vector exp and tanh in the curves stay within a few float steps of the library's: the curves
// are formed from values of at most 1.4, so 4 steps of 2^-23 bound the difference.
TEST(OdStage, CurvesStayWithTheLibraryFunctions)
{
    const auto library = [](int mode, float x)
    {
        switch (mode)
        {
            case 1:
                return x >= 0.0f ? 1.0f - std::exp(-x) : -(1.0f - std::exp(x));
            case 2:
                return x >= 0.0f ? std::tanh(x) : 0.75f * std::tanh(1.6f * x);
            default:
            {
                float y = 1.4f * std::tanh(x);
                y = y < -1.0f ? -1.0f : (y > 1.0f ? 1.0f : y);
                return 0.35f * std::fabs(y) + 0.8f * y;
            }
        }
    };
    constexpr float kBound = 4.0f * 1.1920929e-7f;
    for (int mode = 1; mode <= 3; ++mode)
    {
        float worst = 0.0f;
        for (float x = -300.0f; x <= 300.0f; x += 0.0013f)
            worst = std::max(worst, std::fabs(dsp::driveCurve(mode, x) - library(mode, x)));
        EXPECT_LE(worst, kBound) << "mode " << mode;
        EXPECT_EQ(dsp::driveCurve(mode, 0.0f), 0.0f) << "mode " << mode;
    }
}
