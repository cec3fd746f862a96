#pragma once

#include "ClassicTanh.h"
#include "VecMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

// Numerical building blocks shared by the voice and the effect stages.
// Single precision throughout, except the biquad designs (double, stored as float).
namespace karun::dsp
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr double kTwoPiD = 6.283185307179586;

inline float gainToDb(float x)
{
    return x > 1e-9f ? 20.0f * std::log10(x) : -180.0f;
}

// c ? a : b through the bits, both operands computed: a select the compiler vectorises, where a
// conditional float expression would be moved into a branch it cannot speculate.
template <typename F>
inline F selectBits(bool c, F a, F b)
{
    using Bits = std::conditional_t<sizeof(F) == sizeof(uint32_t), uint32_t, uint64_t>;
    static_assert(sizeof(F) == sizeof(Bits), "a float or a double");
    Bits x = 0;
    Bits y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    const Bits mask = Bits { 0 } - static_cast<Bits>(c);
    const Bits r = (x & mask) | (y & ~mask);
    F out = 0;
    std::memcpy(&out, &r, sizeof out);
    return out;
}

// The constants of exp2Kernel below, shared with its vector forms.
struct Exp2Series
{
    static constexpr double kRoundShift = 6755399441055744.0; // 1.5 · 2^52
    static constexpr double kLimit = 1000.0;
    // ln(2)^i / i!
    static constexpr double c2 = 0.24022650695910069, c3 = 0.055504108664821576, c4 = 0.0096181291076284769,
                            c5 = 0.0013333558146428441, c6 = 0.00015403530393381606;
    static constexpr double c7 = 1.5252733804059838e-05, c8 = 1.3215486790144305e-06, c9 = 1.0178086009239696e-07,
                            c10 = 7.0549116208011209e-09, c11 = 4.4455382718708101e-10;
    static constexpr double c12 = 2.5678435993488196e-11;
    static constexpr double kLn2 = 0.69314718055994531;
};

// 2^x in double, relative error under 1e-14, without a library call and without branches, so that
// loops of it vectorise. x is clamped to ±1000, where 2^x over- or underflows any float already;
// a NaN propagates. The integer part k is rounded into the low bits of x + 1.5·2^52, whose bit
// pattern then gives 2^k; 2^r for r = x − k in [−0.5, 0.5] is its Taylor series to r^12 (the
// next term is under 2e-16).
inline double exp2Kernel(double x)
{
    using S = Exp2Series;
    constexpr double kRoundShift = S::kRoundShift, kLimit = S::kLimit, kLn2 = S::kLn2;
    constexpr double c2 = S::c2, c3 = S::c3, c4 = S::c4, c5 = S::c5, c6 = S::c6, c7 = S::c7, c8 = S::c8, c9 = S::c9,
                     c10 = S::c10, c11 = S::c11, c12 = S::c12;
    // Two selects, each comparison made every time: a NaN passes both.
    x = selectBits(x < -kLimit, -kLimit, x);
    x = selectBits(x > kLimit, kLimit, x);
    const double t = x + kRoundShift;
    const double k = t - kRoundShift;
    const double r = x - k; // exact
    uint64_t bits = 0;
    std::memcpy(&bits, &t, sizeof bits);
    const uint64_t scaleBits = (bits + 1023u) << 52; // k + 1023 in the exponent field
    double scale = 0.0;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    // Estrin's scheme: a third of Horner's latency, for callers that need one value at a time.
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double r8 = r4 * r4;
    const double b0 = (1.0 + kLn2 * r) + (c2 + c3 * r) * r2;
    const double b1 = (c4 + c5 * r) + (c6 + c7 * r) * r2;
    const double b2 = (c8 + c9 * r) + (c10 + c11 * r) * r2;
    const double p = (b0 + b1 * r4) + (b2 + c12 * r4) * r8;
    return p * scale;
}

// gainToDb through log2 in double, rounded once: within 2 ulp of it, for the compressor's
// detector, which needs it every sample while the level is near or over the threshold. The log is
// the exponent of x plus the series 2·atanh(s) of its mantissa m in [√½, √2), s = (m − 1)/(m + 1),
// to s^17 (|s| ≤ 0.172, so the next term is under 1e-15 relative); no call, no branch.
inline float gainToDbFast(float x)
{
    constexpr double kDbPerOctave = 6.020599913279624; // 20·log10(2)
    constexpr double kTwoOverLn2 = 2.8853900817779268; // 2 / ln(2)
    constexpr uint32_t kMantissa = 0x007fffffu;
    constexpr uint32_t kOne = 0x3f800000u;
    constexpr uint32_t kSqrtTwoMantissa = 0x003504f3u; // 1.4142135 = √2 rounded up
    constexpr float kFloorDb = -180.0f;
    constexpr float kLargest = 3.40282347e38f;
    uint32_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    const bool upper = (b & kMantissa) >= kSqrtTwoMantissa;
    const int32_t e = static_cast<int32_t>((b >> 23) & 0xffu) - 127 + (upper ? 1 : 0);
    const uint32_t mb = (b & kMantissa) | (upper ? kOne - 0x00800000u : kOne); // m or m/2
    float m = 0.0f;
    std::memcpy(&m, &mb, sizeof m);
    const double md = static_cast<double>(m);
    const double s = (md - 1.0) / (md + 1.0);
    const double s2 = s * s;
    // Σ s2^i / (2i + 1) for i = 0..8, in Estrin's scheme.
    const double q2 = s2 * s2;
    const double q4 = q2 * q2;
    const double b0 = (1.0 + s2 / 3.0) + (1.0 / 5.0 + s2 / 7.0) * q2;
    const double b1 = (1.0 / 9.0 + s2 / 11.0) + (1.0 / 13.0 + s2 / 15.0) * q2;
    const double series = (b0 + b1 * q4) + (1.0 / 17.0) * (q4 * q4);
    const double log2x = static_cast<double>(e) + s * series * kTwoOverLn2;
    const float db = static_cast<float>(log2x * kDbPerOctave);
    return selectBits(x > 1e-9f, selectBits(x <= kLargest, db, x), kFloorDb);
}

struct SvfCoeffs
{
    float g = 0.0f;
    float k = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
};

// Topology-preserving state-variable filter; only the low and band outputs are used.
struct Svf
{
    SvfCoeffs c;
    float ic1eq = 0.0f;
    float ic2eq = 0.0f;

    void clear()
    {
        ic1eq = 0.0f;
        ic2eq = 0.0f;
    }
};

struct SvfOut
{
    float low;
    float band;
};

inline float designSvf(SvfCoeffs& c, float cutoff, float q, float fs)
{
    constexpr float kMinCutoffHz = 10.0f;
    // Comparisons rather than fmin/fmax, which are library calls here; the same results,
    // a NaN included (it loses either way).
    const float maxCutoff = 0.45f * fs;
    const float f = cutoff < kMinCutoffHz ? kMinCutoffHz : (cutoff < maxCutoff ? cutoff : maxCutoff);
    const float g = std::tan(kPi * f / fs);
    const float k = 1.0f / (q > 0.05f ? q : 0.05f);
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    c.g = g;
    c.k = k;
    c.a1 = a1;
    c.a2 = a2;
    c.a3 = a3;
    return g;
}

inline float designSvf(Svf& s, float cutoff, float q, float fs)
{
    return designSvf(s.c, cutoff, q, fs);
}

inline SvfOut svfStep(Svf& s, float x)
{
    const float v3 = x - s.ic2eq;
    const float band = s.c.a1 * s.ic1eq + s.c.a2 * v3;
    const float low = s.ic2eq + s.c.a2 * s.ic1eq + s.c.a3 * v3;
    s.ic1eq = 2.0f * band - s.ic1eq;
    s.ic2eq = 2.0f * low - s.ic2eq;
    return { low, band };
}

// Transposed direct form II section, a0 divided out.
struct Biquad
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float s1 = 0.0f;
    float s2 = 0.0f;

    void clear()
    {
        s1 = 0.0f;
        s2 = 0.0f;
    }
};

inline float biquadStep(Biquad& q, float x)
{
    const float y = q.b0 * x + q.s1;
    q.s1 = q.b1 * x - q.a1 * y + q.s2;
    q.s2 = q.b2 * x - q.a2 * y;
    return y;
}

// Low shelf, low-mid peak, high-mid peak, high shelf, applied in that order.
struct EqBandSet
{
    static constexpr int kNumBands = 4;
    Biquad bands[kNumBands];

    float process(float x)
    {
        x = biquadStep(bands[0], x);
        x = biquadStep(bands[1], x);
        x = biquadStep(bands[2], x);
        return biquadStep(bands[3], x);
    }

    void clear()
    {
        for (auto& b : bands)
            b.clear();
    }
};

constexpr double kLowShelfHz = 80.0;
constexpr double kLowMidHz = 320.0;
constexpr double kHighMidHz = 2800.0;
constexpr double kHighShelfHz = 9000.0;
constexpr double kPeakQ = 0.9;

void designPeak(Biquad& q, double f, double quality, double gainDb, double fs);

// Designs all four bands; filter states are left alone.
void designEqBands(EqBandSet& set, float gLow, float gLowMid, float gHighMid, float gHigh, double fs);

// Frequency the high shelf is designed at: 9 kHz, kept below Nyquist at low sample rates.
double highShelfFrequency(double fs);

// tanh within 2 ulp of std::tanh over every float (glibc's tanhf goes through expm1f and costs
// several expf). Below 0.125 an odd Taylor polynomial to x^9 in double (the first term left out is
// under 1e-11 relative), above it (e - 1)/(e + 1) with e = exp(2|x|) in double, where e - 1 is at
// least 0.28 and loses nothing to cancellation; past 9.1 the result rounds to 1 in float. Odd by
// construction, -0 stays -0, a NaN propagates.
// The library's exp stays: on the per-sample paths tanh serves, its latency is below exp2Kernel's
// without FMA.
inline float fastTanh(float x)
{
    constexpr float kSaturatesAbove = 9.1f;
    constexpr float kSeriesBelow = 0.125f;
    const float ax = std::fabs(x);
    if (ax > kSaturatesAbove)
        return std::copysign(1.0f, x);
    const double a = static_cast<double>(ax);
    double r;
    if (ax < kSeriesBelow)
    {
        const double a2 = a * a;
        r = a + a * a2 * (-1.0 / 3.0 + a2 * (2.0 / 15.0 + a2 * (-17.0 / 315.0 + a2 * (62.0 / 2835.0))));
    }
    else
    {
        const double e = std::exp(2.0 * a);
        r = (e - 1.0) / (e + 1.0);
    }
    return std::copysign(static_cast<float>(r), x);
}

// std::round (halves away from zero) without the library call the baseline instruction set needs:
// the same result for every float, -0 and NaN included. From 2^23 up every float is an integer.
inline float roundHalfAway(float x)
{
    constexpr float kAllIntegral = 8388608.0f;
    if (!(std::fabs(x) < kAllIntegral))
        return x;
    float t = static_cast<float>(static_cast<int32_t>(x)); // toward zero, exact here
    if (std::fabs(x - t) >= 0.5f)
        t += x < 0.0f ? -1.0f : 1.0f;
    return std::copysign(t, x);
}

// 10^y for the gain of a reduction in dB (y = -dB/20). Where pow(10, y) rounds to exactly 1 it
// returns 1: that is every y in [kUnityFrom, kUnityTo], which holds the long release tail of a
// compressor. Elsewhere 2^(y·log2 10) in double, rounded once to float: within 1 ulp of pow over
// the range a gain reduction uses, without a call or a branch. In two steps, so that a loop can run
// the kernel over a whole array first (a select after it would move the kernel into a branch).
struct Exp10Gain
{
    static constexpr float kUnityFrom = -1.29e-8f;
    static constexpr float kUnityTo = 2.58e-8f;
    static constexpr double kLog2Of10 = 3.321928094887362;

    static float kernel(float y) { return static_cast<float>(exp2Kernel(static_cast<double>(y) * kLog2Of10)); }
    static float finish(float y, float kernelValue)
    {
        return selectBits((y >= kUnityFrom) & (y <= kUnityTo), 1.0f, kernelValue);
    }
};

inline float exp10Gain(float y)
{
    return Exp10Gain::finish(y, Exp10Gain::kernel(y));
}

inline float softClip(float x, float amount)
{
    if (amount <= 0.0005f)
        return x;
    const float k = 1.0f + 9.0f * amount * amount;
    return fastTanh(k * x) / fastTanh(k);
}

// The overdrive's curves. DIODE's exp(-x) and exp(x) on either side of 0 are both exp(-|x|).
inline float driveCurve(int mode, float x)
{
    switch (mode)
    {
        case 0: // TUBE
            // The classic tanh's exact bits: near x = 0 the difference cancels to a few ulp of
            // tanh(0.25), so the curve's quiet output is that rounding, and the recorded sound keeps it.
            return classic::tanh(x + 0.25f) - classic::tanh(0.25f);
        case 1: // DIODE
        {
            const float e = vmath::exp(-std::fabs(x));
            return x >= 0.0f ? 1.0f - e : -(1.0f - e);
        }
        case 2: // GERMANIUM
        {
            const float t = vmath::tanh(x >= 0.0f ? x : 1.6f * x);
            return x >= 0.0f ? t : 0.75f * t;
        }
        default: // FUZZ
        {
            float y = 1.4f * vmath::tanh(x);
            y = y < -1.0f ? -1.0f : (y > 1.0f ? 1.0f : y);
            return 0.35f * std::fabs(y) + 0.8f * y;
        }
    }
}

// driveCurve over x[0..n) into y (which may be x), the same bits as one value at a time: the
// exp and tanh of the run four at a time.
inline void driveCurveRun(int mode, const float* x, float* y, int n)
{
    constexpr int kPiece = 64;
    float t[kPiece];
    if (mode == 0)
    {
        const float bias = classic::tanh(0.25f);
        for (int at = 0; at < n; at += kPiece)
        {
            const int m = n - at < kPiece ? n - at : kPiece;
            for (int j = 0; j < m; ++j)
                t[j] = x[at + j] + 0.25f;
            classic::tanh(t, t, m);
            for (int j = 0; j < m; ++j)
                y[at + j] = t[j] - bias;
        }
        return;
    }
    for (int at = 0; at < n; at += kPiece)
    {
        const int m = n - at < kPiece ? n - at : kPiece;
        const float* xs = x + at;
        if (mode == 1)
        {
            for (int j = 0; j < m; ++j)
                t[j] = -std::fabs(xs[j]);
            vmath::exp(t, t, m);
            for (int j = 0; j < m; ++j)
                y[at + j] = xs[j] >= 0.0f ? 1.0f - t[j] : -(1.0f - t[j]);
        }
        else if (mode == 2)
        {
            for (int j = 0; j < m; ++j)
                t[j] = xs[j] >= 0.0f ? xs[j] : 1.6f * xs[j];
            vmath::tanh(t, t, m);
            for (int j = 0; j < m; ++j)
                y[at + j] = xs[j] >= 0.0f ? t[j] : 0.75f * t[j];
        }
        else
        {
            vmath::tanh(xs, t, m);
            for (int j = 0; j < m; ++j)
            {
                float v = 1.4f * t[j];
                v = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
                y[at + j] = 0.35f * std::fabs(v) + 0.8f * v;
            }
        }
    }
}

inline float onePoleCoef(float f, float fs)
{
    return 1.0f - std::exp(-kTwoPi * std::fmin(f, 0.49f * fs) / fs);
}

// r = exp(-1 / (T * fs)) for a time constant T in seconds.
inline float timeCoef(float seconds, float fs)
{
    return std::exp(-1.0f / (seconds * fs));
}

// r = exp(-1 / n) for a time constant of n samples.
inline float timeCoefSamples(float n)
{
    return std::exp(-1.0f / n);
}

// 32-bit xorshift (13, 17, 5); returns a value in [-1, 1).
inline float noiseStep(uint32_t& state)
{
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return static_cast<float>(static_cast<int32_t>(x)) * 4.656613e-10f;
}

struct DelayLine
{
    std::vector<float> buf;
    int32_t pos = 0;

    void resize(int n)
    {
        buf.assign(static_cast<size_t>(n), 0.0f);
        pos = 0;
    }

    void clear()
    {
        for (auto& v : buf)
            v = 0.0f;
    }

    int size() const { return static_cast<int>(buf.size()); }

    void write(float v)
    {
        buf[static_cast<size_t>(pos)] = v;
        if (++pos >= static_cast<int32_t>(buf.size()))
            pos = 0;
    }

    // Reads d samples back from the next write slot (d = 1 is the newest sample).
    float read(float d) const
    {
        const int n = static_cast<int>(buf.size());
        const float longest = static_cast<float>(n - 2);
        const float dc = d < 1.0f ? 1.0f : (d < longest ? d : longest);
        float r = static_cast<float>(pos) - dc;
        while (r < 0.0f)
            r += static_cast<float>(n);
        // A tiny negative r can round up to exactly n when wrapped.
        while (r >= static_cast<float>(n))
            r -= static_cast<float>(n);
        const int i = static_cast<int>(r);
        const float frac = r - static_cast<float>(i);
        const int j = i + 1 < n ? i + 1 : 0;
        return buf[static_cast<size_t>(i)] + (buf[static_cast<size_t>(j)] - buf[static_cast<size_t>(i)]) * frac;
    }
};
} // namespace karun::dsp
