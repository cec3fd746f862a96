#include "engine/ClassicTanh.h"
#include "engine/Dsp.h"
#include "engine/VecMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace karun;

namespace
{
// Magnitude response of one biquad at frequency f.
double biquadGainDb(const dsp::Biquad& q, double f, double fs)
{
    const double w = dsp::kTwoPiD * f / fs;
    const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2 * w), s2 = std::sin(2 * w);
    const double nr = q.b0 + q.b1 * c1 + q.b2 * c2, ni = -(q.b1 * s1 + q.b2 * s2);
    const double dr = 1.0 + q.a1 * c1 + q.a2 * c2, di = -(q.a1 * s1 + q.a2 * s2);
    return 10.0 * std::log10((nr * nr + ni * ni) / (dr * dr + di * di));
}

uint32_t floatBits(float x)
{
    uint32_t u = 0;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

float bitsFloat(uint32_t u)
{
    float x = 0.0f;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// Distance in representable floats between two finite floats of any sign.
int64_t ulpDistance(float a, float b)
{
    const auto ordered = [](float x)
    {
        const int64_t u = floatBits(x) & 0x7fffffffu;
        return std::signbit(x) ? -u : u;
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

double setGainDb(const dsp::EqBandSet& s, double f, double fs)
{
    double db = 0.0;
    for (const auto& b : s.bands)
        db += biquadGainDb(b, f, fs);
    return db;
}
} // namespace

TEST(Dsp, GainToDb)
{
    struct Case
    {
        float in;
        float db;
    };
    const Case cases[] = { { 0.0f, -180.0f }, { 1e-9f, -180.0f }, { -1.0f, -180.0f },
                           { 1.0f, 0.0f },    { 10.0f, 20.0f },   { 0.5f, -6.0206f } };
    for (const auto& c : cases)
        EXPECT_NEAR(dsp::gainToDb(c.in), c.db, 1e-4f) << c.in;
    // The threshold is strict: the next float above 1e-9 already takes the logarithm.
    EXPECT_GT(dsp::gainToDb(std::nextafter(1e-9f, 1.0f)), -180.1f);
    EXPECT_LT(dsp::gainToDb(std::nextafter(1e-9f, 1.0f)), -179.9f);
}

TEST(Dsp, SvfDesignLimits)
{
    struct Case
    {
        float cutoff, q, fs;
        float designedHz, k;
    };
    const Case cases[] = {
        { 5.0f, 0.707f, 48000.0f, 10.0f, 1.0f / 0.707f },    // raised to 10 Hz
        { 30000.0f, 1.0f, 48000.0f, 21600.0f, 1.0f },        // capped at 0.45·fs
        { 1000.0f, 0.0f, 48000.0f, 1000.0f, 20.0f },         // Q floored at 0.05
        { 19799.0f, 0.6f, 44100.0f, 19799.0f, 1.0f / 0.6f }, // just under 0.45·44100
        { 19799.0f, 0.6f, 22050.0f, 9922.5f, 1.0f / 0.6f },  // above 0.45·22050
    };
    for (const auto& c : cases)
    {
        dsp::SvfCoeffs s;
        const float g = dsp::designSvf(s, c.cutoff, c.q, c.fs);
        EXPECT_FLOAT_EQ(g, std::tan(dsp::kPi * c.designedHz / c.fs)) << c.cutoff << " at " << c.fs;
        EXPECT_EQ(g, s.g);
        EXPECT_FLOAT_EQ(s.k, c.k);
        EXPECT_FLOAT_EQ(s.a1, 1.0f / (1.0f + g * (g + s.k)));
        EXPECT_FLOAT_EQ(s.a3, g * s.a2);
    }
}

TEST(Dsp, SvfPassesDcAndResonatesAtCutoff)
{
    constexpr float fs = 48000.0f;
    dsp::Svf lp;
    dsp::designSvf(lp, 1000.0f, 0.707f, fs);
    dsp::SvfOut o {};
    for (int i = 0; i < 4800; ++i)
        o = dsp::svfStep(lp, 1.0f);
    EXPECT_NEAR(o.low, 1.0f, 1e-5f);
    EXPECT_NEAR(o.band, 0.0f, 1e-5f);

    // At the cutoff the band output peaks at Q times the input amplitude.
    dsp::Svf bp;
    dsp::designSvf(bp, 1000.0f, 4.0f, fs);
    float peak = 0.0f;
    for (int i = 0; i < 48000; ++i)
    {
        const float x = std::sin(dsp::kTwoPi * 1000.0f * static_cast<float>(i) / fs);
        const float b = dsp::svfStep(bp, x).band;
        if (i > 24000)
            peak = std::fmax(peak, std::fabs(b));
    }
    EXPECT_NEAR(peak, 4.0f, 0.02f);
}

TEST(Dsp, EqBandsFlatAtZeroGain)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        dsp::EqBandSet s;
        dsp::designEqBands(s, 0.0f, 0.0f, 0.0f, 0.0f, fs);
        std::vector<float> out;
        for (int i = 0; i < 64; ++i)
            out.push_back(s.process(i == 0 ? 1.0f : 0.0f));
        EXPECT_NEAR(out[0], 1.0f, 1e-6f) << fs;
        for (int i = 1; i < 64; ++i)
            EXPECT_NEAR(out[static_cast<size_t>(i)], 0.0f, 1e-6f) << fs << " sample " << i;
    }
}

TEST(Dsp, EqBandGains)
{
    struct Case
    {
        float low, lowMid, highMid, high;
        double freq, expectDb, tolDb;
    };
    const Case cases[] = {
        { 12.0f, 0.0f, 0.0f, 0.0f, 0.0, 12.0, 0.05 },     // low shelf at DC (float coefficients)
        { 0.0f, 6.0f, 0.0f, 0.0f, 320.0, 6.0, 1e-3 },     // peak at its centre
        { 0.0f, 0.0f, -9.0f, 0.0f, 2800.0, -9.0, 1e-3 },  // cut at its centre
        { 0.0f, 0.0f, 0.0f, 12.0f, 23000.0, 12.0, 0.2 },  // high shelf near Nyquist
        { -12.0f, 0.0f, 0.0f, 0.0f, 20000.0, 0.0, 1e-2 }, // low shelf leaves the highs
    };
    for (const auto& c : cases)
    {
        dsp::EqBandSet s;
        dsp::designEqBands(s, c.low, c.lowMid, c.highMid, c.high, 48000.0);
        EXPECT_NEAR(setGainDb(s, c.freq, 48000.0), c.expectDb, c.tolDb) << c.freq;
    }
}

TEST(Dsp, EqDesignLeavesStates)
{
    dsp::EqBandSet s;
    s.bands[2].s1 = 0.25f;
    s.bands[3].s2 = -0.5f;
    dsp::designEqBands(s, 3.0f, 3.0f, 3.0f, 3.0f, 48000.0);
    EXPECT_EQ(s.bands[2].s1, 0.25f);
    EXPECT_EQ(s.bands[3].s2, -0.5f);
}

TEST(Dsp, HighShelfStableAtLowRates)
{
    // 9 kHz reaches Nyquist at 18 kHz and below; the shelf then sits at 0.45·fs instead.
    for (double fs : { 11025.0, 16000.0, 18000.0 })
    {
        EXPECT_DOUBLE_EQ(dsp::highShelfFrequency(fs), 0.45 * fs);
        for (float gain : { -12.0f, 6.0f, 12.0f })
        {
            dsp::EqBandSet s;
            dsp::designEqBands(s, 0.0f, 0.0f, 0.0f, gain, fs);
            float peak = 0.0f;
            uint32_t noise = 1u;
            for (int i = 0; i < 20000; ++i)
            {
                const float y = s.process(dsp::noiseStep(noise));
                ASSERT_TRUE(std::isfinite(y)) << fs << " Hz, " << gain << " dB";
                peak = std::fmax(peak, std::fabs(y));
            }
            EXPECT_LT(peak, 20.0f) << fs << " Hz, " << gain << " dB";
            EXPECT_NEAR(setGainDb(s, 0.0, fs), 0.0, 1e-3);
        }
    }
    EXPECT_DOUBLE_EQ(dsp::highShelfFrequency(44100.0), 9000.0);
}

TEST(Dsp, SoftClip)
{
    for (float x : { -3.0f, -0.25f, 0.0f, 0.7f, 5.0f })
    {
        EXPECT_EQ(dsp::softClip(x, 0.0005f), x);
        EXPECT_EQ(dsp::softClip(x, 0.0f), x);
    }
    for (float amount : { 0.0006f, 0.1f, 0.25f, 0.5f, 1.0f })
    {
        EXPECT_FLOAT_EQ(dsp::softClip(1.0f, amount), 1.0f) << amount;
        EXPECT_FLOAT_EQ(dsp::softClip(-1.0f, amount), -1.0f) << amount;
        EXPECT_EQ(dsp::softClip(-0.3f, amount), -dsp::softClip(0.3f, amount));
        EXPECT_GT(dsp::softClip(0.3f, amount), 0.3f) << "a soft clip lifts what lies below full scale";
    }
    EXPECT_FLOAT_EQ(dsp::softClip(0.5f, 1.0f), std::tanh(5.0f) / std::tanh(10.0f));
}

// Every call site (layer drives, drive curves, soft clips, Rumble) may pass any float, so the
// sweep covers all of them: every 61st float from 0 to past the saturation point, every float
// around the two seams of the formula, and a coarse walk to infinity; the function is odd, so
// each value is checked at both signs.
TEST(Dsp, FastTanhStaysWithinTwoUlpOfStdEverywhere)
{
    int64_t worst = 0;
    float worstAt = 0.0f;
    float previous = 0.0f;
    const auto check = [&](uint32_t bits)
    {
        const float x = bitsFloat(bits);
        for (const float v : { x, -x })
        {
            const float got = dsp::fastTanh(v);
            const int64_t d = ulpDistance(got, std::tanh(v));
            if (d > worst)
            {
                worst = d;
                worstAt = v;
            }
            ASSERT_LE(std::fabs(got), 1.0f) << v;
            ASSERT_EQ(got, -dsp::fastTanh(-v)) << v;
        }
    };
    const uint32_t saturated = floatBits(9.5f);
    for (uint32_t bits = 0; bits <= saturated; bits += 61)
    {
        check(bits);
        const float y = dsp::fastTanh(bitsFloat(bits));
        ASSERT_GE(y, previous) << "not monotonic at " << bitsFloat(bits);
        previous = y;
    }
    for (const float seam : { 0.125f, 9.1f })
        for (uint32_t bits = floatBits(seam) - 20000; bits <= floatBits(seam) + 20000; ++bits)
            check(bits);
    for (uint32_t bits = saturated; bits < floatBits(std::numeric_limits<float>::max()); bits += 4099)
        check(bits);
    EXPECT_LE(worst, 2) << "at " << worstAt;
}

// The pitch sweeps compute 2^(a·penv/12) with exp2 in place of pow(2, x), for a in (0, 1] and a
// pitch envelope of 0..48 semitones: both must give the same bits over [0, 4].
TEST(Dsp, Exp2GivesPowOfTwoBitForBitOverThePitchSweeps)
{
    int differing = 0;
    float first = 0.0f;
    for (uint32_t bits = 0; bits <= floatBits(4.0f); bits += 37)
    {
        const float x = bitsFloat(bits);
        if (floatBits(std::exp2(x)) != floatBits(std::pow(2.0f, x)) && differing++ == 0)
            first = x;
    }
    EXPECT_EQ(differing, 0) << "first at " << first;
}

// The compressor's gain 10^(-dB/20) for a reduction of 0 dB up to where the gain underflows to 0
// (about 920 dB; no detector level reaches it): every float near the unity band's edges and a
// stride over the rest, against pow; in the unity band it must be exactly 1.
TEST(Dsp, Exp10GainStaysWithinOneUlpOfPow)
{
    int64_t worst = 0;
    float worstAt = 0.0f;
    const auto check = [&](float y)
    {
        const float got = dsp::exp10Gain(y);
        const float want = std::pow(10.0f, y);
        const int64_t d = ulpDistance(got, want);
        if (d > worst)
        {
            worst = d;
            worstAt = y;
        }
        if (floatBits(want) == floatBits(1.0f))
        {
            ASSERT_EQ(floatBits(got), floatBits(1.0f)) << y;
        }
    };
    for (const float edge : { -1.29e-8f, 2.58e-8f })
        for (uint32_t bits = floatBits(edge) - 100000; bits <= floatBits(edge) + 100000; ++bits)
            check(bitsFloat(bits));
    for (uint32_t bits = floatBits(-0.0f); bits <= floatBits(-10.0f); bits += 53)
        check(bitsFloat(bits));
    for (uint32_t bits = floatBits(-10.0f); bits <= floatBits(-46.0f); bits += 211)
        check(bitsFloat(bits));
    for (uint32_t bits = 0; bits <= floatBits(1e-6f); bits += 53)
        check(bitsFloat(bits));
    EXPECT_LE(worst, 1) << "at " << worstAt;
    EXPECT_EQ(dsp::exp10Gain(0.0f), 1.0f);
    EXPECT_EQ(dsp::exp10Gain(-0.0f), 1.0f);
    EXPECT_EQ(dsp::exp10Gain(-46.0f), 0.0f);
    EXPECT_EQ(dsp::exp10Gain(-std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_TRUE(std::isnan(dsp::exp10Gain(std::numeric_limits<float>::quiet_NaN())));
}

// Dirt's crush rounds with roundHalfAway in place of std::round: every float up to 2^24 in
// magnitude (exhaustively around the halves of small integers, every 29th elsewhere), both signs.
TEST(Dsp, RoundHalfAwayMatchesStdRoundBitForBit)
{
    int differing = 0;
    float first = 0.0f;
    const auto check = [&](float x)
    {
        for (const float v : { x, -x })
            if (floatBits(dsp::roundHalfAway(v)) != floatBits(std::round(v)) && differing++ == 0)
                first = v;
    };
    for (uint32_t bits = 0; bits <= floatBits(16777216.0f); bits += 29)
        check(bitsFloat(bits));
    for (float half = 0.5f; half < 64.0f; half += 1.0f)
        for (uint32_t bits = floatBits(half) - 64; bits <= floatBits(half) + 64; ++bits)
            check(bitsFloat(bits));
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (const float v : { kInf, std::numeric_limits<float>::max(), 0.49999997f, 8388607.5f })
        check(v);
    EXPECT_EQ(differing, 0) << "first at " << first;
    EXPECT_TRUE(std::isnan(dsp::roundHalfAway(std::numeric_limits<float>::quiet_NaN())));
}

// The compressor's detector level in dB: every 31st float from the -180 dB floor to +120 dB,
// every float around 1 (0 dB, where the result changes sign) and around √2 (where the mantissa's
// reduction switches), a coarse walk to the largest float, against gainToDb.
TEST(Dsp, GainToDbFastStaysWithinTwoUlpOfGainToDb)
{
    int64_t worst = 0;
    float worstAt = 0.0f;
    const auto check = [&](float x)
    {
        const float got = dsp::gainToDbFast(x);
        const int64_t d = ulpDistance(got, dsp::gainToDb(x));
        if (d > worst)
        {
            worst = d;
            worstAt = x;
        }
    };
    for (uint32_t bits = floatBits(1e-10f); bits <= floatBits(1e6f); bits += 31)
        check(bitsFloat(bits));
    for (const float centre : { 1.0f, 1.4142135f, 0.70710677f, 2.828427f })
        for (uint32_t bits = floatBits(centre) - 200000; bits <= floatBits(centre) + 200000; ++bits)
            check(bitsFloat(bits));
    for (uint32_t bits = floatBits(1e6f); bits <= floatBits(std::numeric_limits<float>::max()); bits += 4099)
        check(bitsFloat(bits));
    check(std::numeric_limits<float>::max());
    EXPECT_LE(worst, 2) << "at " << worstAt;
    EXPECT_EQ(dsp::gainToDbFast(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_EQ(dsp::gainToDbFast(1.0f), 0.0f);
    EXPECT_EQ(dsp::gainToDbFast(0.0f), -180.0f);
    EXPECT_EQ(dsp::gainToDbFast(1e-9f), -180.0f);
}

TEST(Dsp, FastTanhKeepsTheEndsAndSpecialValues)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(dsp::fastTanh(kInf), 1.0f);
    EXPECT_EQ(dsp::fastTanh(-kInf), -1.0f);
    EXPECT_EQ(dsp::fastTanh(20.0f), 1.0f);
    EXPECT_TRUE(std::isnan(dsp::fastTanh(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(floatBits(dsp::fastTanh(0.0f)), floatBits(0.0f));
    EXPECT_EQ(floatBits(dsp::fastTanh(-0.0f)), floatBits(-0.0f));
    const float tiny = std::numeric_limits<float>::denorm_min();
    EXPECT_EQ(dsp::fastTanh(tiny), tiny);
    EXPECT_EQ(dsp::fastTanh(1e-20f), 1e-20f);
}

// The voice's vector math against the library, over the ranges the voice passes: every float
// where the result has any room to differ (the sweeps below), checked in the run form too, which
// must give the scalar form's bits. A result the library gives as a subnormal is flushed to +0;
// no result is ever NaN or subnormal.
struct VecSweep
{
    using Scalar = float (*)(float);
    using Run = void (*)(const float*, float*, int);

    VecSweep(const char* what, Scalar scalar, Run overRun, Scalar reference)
        : name(what), mine(scalar), run(overRun), library(reference)
    {
    }

    const char* name;
    Scalar mine;
    Run run;
    Scalar library;
    int64_t worst = 0;
    float worstAt = 0.0f;
    std::vector<float> pending;

    void flush()
    {
        std::vector<float> got(pending.size());
        run(pending.data(), got.data(), static_cast<int>(pending.size()));
        for (size_t i = 0; i < pending.size(); ++i)
        {
            const float x = pending[i];
            const float one = mine(x);
            ASSERT_EQ(floatBits(got[i]), floatBits(one)) << name << " run and scalar differ at " << x;
            ASSERT_FALSE(std::isnan(one)) << name << " at " << x;
            const float want = library(x);
            if (std::fpclassify(x) == FP_SUBNORMAL) // sin and tanh give such an x back
            {
                ASSERT_EQ(floatBits(one), floatBits(want)) << name << " at " << x;
                continue;
            }
            ASSERT_NE(std::fpclassify(one), FP_SUBNORMAL) << name << " at " << x;
            if (std::fpclassify(want) == FP_SUBNORMAL)
            {
                ASSERT_EQ(floatBits(one), floatBits(0.0f)) << name << " at " << x;
                continue;
            }
            const int64_t d = ulpDistance(one, want);
            if (d > worst)
            {
                worst = d;
                worstAt = x;
            }
        }
        pending.clear();
    }

    void check(float x)
    {
        pending.push_back(x);
        if (pending.size() == 4093) // not a multiple of 4: every run also takes the padded rest
            flush();
    }

    // Every `stride`-th float from lo to hi (both of one sign, |lo| <= |hi|), and hi itself.
    void walk(float lo, float hi, uint32_t stride = 1)
    {
        for (uint32_t bits = floatBits(lo); bits < floatBits(hi); bits += stride)
            check(bitsFloat(bits));
        check(hi);
    }
};

TEST(VecMath, StaysWithinTwoUlpOfTheLibraryOverTheVoicesRanges)
{
    using F = float (*)(float);
    // exp(-t/T) of every time constant and exp(-3·(t/decay)^1.6): any x <= 0. Every 5th float
    // from 2^-12 to past the last nonzero result, every float around the flush to 0, sparser
    // towards 0 (where the result is 1 + x).
    VecSweep e { "exp", static_cast<F>(vmath::exp), vmath::exp, static_cast<F>(std::exp) };
    e.walk(-0.0f, -0x1p-12f, 997);
    e.walk(-0x1p-12f, -104.0f, 5);
    e.walk(bitsFloat(floatBits(-87.33f) - 200000), bitsFloat(floatBits(-87.33f) + 200000));
    for (const float x : { -1e3f, -3e4f, -std::numeric_limits<float>::max() })
        e.check(x);
    e.flush();
    EXPECT_LE(e.worst, 2) << "exp at " << e.worstAt;

    // 2^(a·penv/12) of the pitch sweeps: a in [0, 1], penv in [0, 48].
    VecSweep e2 { "exp2", static_cast<F>(vmath::exp2), vmath::exp2, static_cast<F>(std::exp2) };
    e2.walk(0.0f, 0x1p-12f, 997);
    e2.walk(0x1p-12f, 4.0f, 5);
    e2.flush();
    EXPECT_LE(e2.worst, 2) << "exp2 at " << e2.worstAt;

    // The oscillators: 2π·phase + offset with phase in [0, 1) and an offset up to 2π, and the
    // punch's octave at twice that: [0, 8π].
    VecSweep s { "sin", static_cast<F>(vmath::sin), vmath::sin, static_cast<F>(std::sin) };
    s.walk(0.0f, 0x1p-12f, 997);
    s.walk(0x1p-12f, 25.2f, 5);
    s.flush();
    EXPECT_LE(s.worst, 2) << "sin at " << s.worstAt;

    // The layer drives: k·x for k up to 10 and any level; odd, so each value at both signs.
    VecSweep th { "tanh", static_cast<F>(vmath::tanh), vmath::tanh, static_cast<F>(std::tanh) };
    for (const float sign : { 1.0f, -1.0f })
    {
        th.walk(sign * 0.0f, sign * 0x1p-12f, 997);
        th.walk(sign * 0x1p-12f, sign * 10.0f, 13);
        for (const float seam : { 0.125f, 9.1f })
            th.walk(sign * bitsFloat(floatBits(seam) - 50000), sign * bitsFloat(floatBits(seam) + 50000));
        th.walk(sign * 10.0f, sign * std::numeric_limits<float>::max(), 4099);
    }
    th.flush();
    EXPECT_LE(th.worst, 2) << "tanh at " << th.worstAt;
}

// The TUBE curve needs the C library's exact float tanh (its quiet output is that rounding near
// tanh(0.25)). Where the library is glibc, whose tanhf is the classic algorithm, the vector form
// must give its bits for every float: every 127th one, every float across each of the algorithm's
// branch seams and around the curve's bias, and the special values; the run form must equal the
// one-float form for every remainder.
TEST(ClassicTanh, GivesTheLibraryBitsForEveryFloat)
{
#if defined(__GLIBC__)
    std::vector<float> xs;
    for (uint64_t bits = 0; bits <= 0xffffffffu; bits += 127)
        xs.push_back(bitsFloat(static_cast<uint32_t>(bits)));
    // |x| = 1 switches between expm1(2|x|) and expm1(-2|x|); 0.5 ln 2 / 2 and 1.5 ln 2 / 2 are the
    // reduction's seams below it, 2^-55 and 22 the ends.
    for (const float seam : { 1.0f, 0.1732868f, 0.5198603f, 0x1p-55f, 0x1p-26f, 22.0f, 0.25f })
        for (uint32_t bits = floatBits(seam) - 20000; bits <= floatBits(seam) + 20000; ++bits)
            for (const float sign : { 1.0f, -1.0f })
                xs.push_back(sign * bitsFloat(bits));
    const float inf = std::numeric_limits<float>::infinity();
    for (const float x :
         { 0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::max() })
        xs.push_back(x);

    std::vector<float> run(xs.size());
    classic::tanh(xs.data(), run.data(), static_cast<int>(xs.size()));
    size_t mismatches = 0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const float want = std::tanh(xs[i]);
        if (std::isnan(want))
        {
            ASSERT_TRUE(std::isnan(run[i])) << xs[i];
            continue;
        }
        if (floatBits(run[i]) != floatBits(want) && ++mismatches <= 10)
            ADD_FAILURE() << "tanh(" << xs[i] << ") = " << run[i] << ", the library gives " << want;
    }
    EXPECT_EQ(mismatches, 0u) << "of " << xs.size();

    for (int n = 0; n <= 9; ++n)
    {
        const float in[9] = { 0.25f, -0.3f, 1.0f, 7.5f, -0.1732868f, 3e-9f, -22.5f, 0.75f, -1.5f };
        float out[9] = {};
        classic::tanh(in, out, n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(floatBits(out[i]), floatBits(classic::tanh(in[i]))) << "run of " << n << " at " << i;
    }
#else
    GTEST_SKIP() << "the reference is glibc's tanhf";
#endif
}

// x^p: the envelope shape (t/decay)^1.6 and the drives' env^(0.55·drive) and env^(0.5·drive),
// from the smallest drive that clips to full drive: every 251st float from 0 to 2, every float
// around 1.
TEST(VecMath, PowStaysWithinTwoUlpOfTheLibrary)
{
    for (const float p : { 1.6f, 0.55f, 0.5f, 0.1375f, 0.00025f })
    {
        int64_t worst = 0;
        float worstAt = 0.0f;
        std::vector<float> xs;
        for (uint32_t bits = 0; bits < floatBits(2.0f); bits += 251)
            xs.push_back(bitsFloat(bits));
        for (uint32_t bits = floatBits(1.0f) - 20000; bits < floatBits(1.0f) + 20000; ++bits)
            xs.push_back(bitsFloat(bits));
        xs.push_back(2.0f);
        xs.push_back(std::numeric_limits<float>::min());
        std::vector<float> got(xs.size());
        vmath::pow(xs.data(), p, got.data(), static_cast<int>(xs.size()));
        for (size_t i = 0; i < xs.size(); ++i)
        {
            const float x = xs[i];
            const float one = vmath::pow(x, p);
            ASSERT_EQ(floatBits(got[i]), floatBits(one)) << "run and scalar differ at " << x << "^" << p;
            ASSERT_FALSE(std::isnan(one)) << x << "^" << p;
            ASSERT_NE(std::fpclassify(one), FP_SUBNORMAL) << x << "^" << p;
            const float want = std::pow(x, p);
            if (std::fpclassify(want) == FP_SUBNORMAL)
            {
                ASSERT_EQ(one, 0.0f) << x << "^" << p;
                continue;
            }
            const int64_t d = ulpDistance(one, want);
            if (d > worst)
            {
                worst = d;
                worstAt = x;
            }
        }
        EXPECT_LE(worst, 2) << "at " << worstAt << "^" << p;
    }
}

TEST(VecMath, KeepsTheEndsAndSpecialValues)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        float got;
        float want;
    };
    const Case cases[] = {
        { "exp(0)", vmath::exp(0.0f), 1.0f },
        { "exp(-0)", vmath::exp(-0.0f), 1.0f },
        { "exp(-inf)", vmath::exp(-kInf), 0.0f },
        { "exp(-87.4), subnormal from the library", vmath::exp(-87.4f), 0.0f },
        { "exp(88.8)", vmath::exp(88.8f), kInf },
        { "exp2(0)", vmath::exp2(0.0f), 1.0f },
        { "exp2(4)", vmath::exp2(4.0f), 16.0f },
        { "exp2(-3)", vmath::exp2(-3.0f), 0.125f },
        { "sin(0)", vmath::sin(0.0f), 0.0f },
        { "sin(-0)", vmath::sin(-0.0f), -0.0f },
        { "sin(1e-20)", vmath::sin(1e-20f), 1e-20f },
        { "pow(0, 1.6)", vmath::pow(0.0f, 1.6f), 0.0f },
        { "pow(1, 0.55)", vmath::pow(1.0f, 0.55f), 1.0f },
        { "pow(4, 0.5)", vmath::pow(4.0f, 0.5f), 2.0f },
        { "tanh(0)", vmath::tanh(0.0f), 0.0f },
        { "tanh(-0)", vmath::tanh(-0.0f), -0.0f },
        { "tanh(inf)", vmath::tanh(kInf), 1.0f },
        { "tanh(-20)", vmath::tanh(-20.0f), -1.0f },
        { "tanh(1e-20)", vmath::tanh(1e-20f), 1e-20f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(floatBits(c.got), floatBits(c.want)) << c.what << ": " << c.got;
    // The voice stops computing a pitch sweep once its exponent is below 2^-26 in magnitude.
    for (uint32_t bits = 0; bits <= floatBits(0x1p-26f); bits += 4099)
        for (const float x : { bitsFloat(bits), -bitsFloat(bits) })
            ASSERT_EQ(vmath::exp2(x), 1.0f) << x;
    EXPECT_EQ(vmath::exp2(0x1p-26f), 1.0f);
    EXPECT_EQ(vmath::exp2(-0x1p-26f), 1.0f);
    EXPECT_TRUE(std::isnan(vmath::exp(nan)));
    EXPECT_TRUE(std::isnan(vmath::sin(nan)));
    EXPECT_TRUE(std::isnan(vmath::tanh(nan)));
}

TEST(Dsp, DriveCurves)
{
    struct Case
    {
        int mode;
        float in, out;
    };
    const float e1 = 1.0f - std::exp(-1.0f);
    const Case cases[] = {
        { 0, 0.0f, 0.0f },
        { 0, 1.0f, std::tanh(1.25f) - std::tanh(0.25f) },
        { 1, 1.0f, e1 },
        { 1, -1.0f, -e1 },
        { 1, 0.0f, 0.0f },
        { 2, 0.5f, std::tanh(0.5f) },
        { 2, -0.5f, 0.75f * std::tanh(-0.8f) },
        { 3, 100.0f, 1.15f },
        { 3, -100.0f, -0.45f },
        { 3, 0.0f, 0.0f },
        { 7, 100.0f, 1.15f },
        { 7, -100.0f, -0.45f },
        { -1, -100.0f, -0.45f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(dsp::driveCurve(c.mode, c.in), c.out) << "mode " << c.mode << " in " << c.in;
    EXPECT_EQ(dsp::driveCurve(7, 0.3f), dsp::driveCurve(3, 0.3f));
}

TEST(Dsp, OnePoleCoefficient)
{
    EXPECT_FLOAT_EQ(dsp::onePoleCoef(1000.0f, 48000.0f), 1.0f - std::exp(-dsp::kTwoPi * 1000.0f / 48000.0f));
    // Cut-offs are capped at 0.49·fs.
    EXPECT_EQ(dsp::onePoleCoef(30000.0f, 48000.0f), dsp::onePoleCoef(23520.0f, 48000.0f));
    EXPECT_LT(dsp::onePoleCoef(23000.0f, 48000.0f), dsp::onePoleCoef(23520.0f, 48000.0f));

    // The low-pass step settles on DC; the high-pass output (x − z) goes to 0.
    const float c = dsp::onePoleCoef(170.0f, 48000.0f);
    float z = 0.0f;
    for (int i = 0; i < 48000; ++i)
        z = (1.0f - z) * c + z;
    EXPECT_NEAR(z, 1.0f, 1e-5f);
    EXPECT_NEAR(1.0f - z, 0.0f, 1e-5f);
}

TEST(Dsp, TimeConstant)
{
    // After T·fs samples the follower has covered 1 − 1/e of the way to its target.
    const float r = dsp::timeCoef(0.01f, 48000.0f);
    EXPECT_FLOAT_EQ(r, dsp::timeCoefSamples(480.0f));
    float y = 0.0f;
    for (int i = 0; i < 480; ++i)
        y = r * (y - 1.0f) + 1.0f;
    EXPECT_NEAR(y, 1.0f - std::exp(-1.0f), 1e-3f);
}

TEST(Dsp, NoiseStep)
{
    uint32_t zero = 0;
    EXPECT_EQ(dsp::noiseStep(zero), 0.0f);
    EXPECT_EQ(zero, 0u);

    uint32_t s = 1;
    EXPECT_FLOAT_EQ(dsp::noiseStep(s), 270369.0f * 4.656613e-10f);
    EXPECT_EQ(s, 270369u);

    // Signed reading: the top bit makes the value negative; the full range stays in [-1, 1).
    s = 0x9e3779b9u;
    double sum = 0.0;
    float lo = 1.0f, hi = -1.0f;
    for (int i = 0; i < 100000; ++i)
    {
        const float v = dsp::noiseStep(s);
        sum += v;
        lo = std::fmin(lo, v);
        hi = std::fmax(hi, v);
    }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LT(hi, 1.0f);
    EXPECT_LT(lo, -0.99f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_NEAR(sum / 100000.0, 0.0, 0.01);
}

TEST(Dsp, DelayLineWriteWraps)
{
    dsp::DelayLine d;
    d.resize(3);
    d.write(1.0f);
    d.write(2.0f);
    d.write(3.0f);
    EXPECT_EQ(d.pos, 0);
    d.write(4.0f);
    EXPECT_EQ(d.pos, 1);
    EXPECT_EQ(d.buf[0], 4.0f);
}

TEST(Dsp, DelayLineReads)
{
    struct Case
    {
        const char* what;
        int length;
        int writes; // values 1, 2, 3, ... written in order
        float delay;
        float expect;
    };
    const Case cases[] = {
        { "d = 1 is the newest", 10, 10, 1.0f, 10.0f },
        { "d < 1 is raised to 1", 10, 10, 0.5f, 10.0f },
        { "integer delay", 10, 10, 3.0f, 8.0f },
        { "beyond n − 2 reads n − 2 back", 10, 10, 100.0f, 3.0f },
        { "halfway between buf[2] and buf[3] (n = 4, pos 0)", 4, 4, 1.5f, 3.5f },
        { "wraps around the buffer end", 8, 3, 3.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        dsp::DelayLine d;
        d.resize(c.length);
        for (int i = 1; i <= c.writes; ++i)
            d.write(static_cast<float>(i));
        EXPECT_FLOAT_EQ(d.read(c.delay), c.expect) << c.what;
    }
}

TEST(Dsp, DelayReadJustBelowZeroStaysInside)
{
    // pos 1 and d just above 1: r = 1 − d is a tiny negative number, and r + n rounds to n.
    dsp::DelayLine d;
    d.resize(100);
    d.write(5.0f);
    d.buf[99] = -7.0f;
    const float dJustAbove1 = std::nextafter(1.0f, 2.0f);
    ASSERT_EQ((1.0f - dJustAbove1) + 100.0f, 100.0f);
    EXPECT_EQ(d.read(dJustAbove1), 5.0f);
}
