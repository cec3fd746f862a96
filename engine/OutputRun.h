#pragma once

#include "Dsp.h"
#include "VecMath.h"

#include <emmintrin.h>

#include <cstdint>

// SSE2 kernels for the output section's run form. Each lane does the scalar code's operations in
// the scalar code's order (no FMA on the baseline, no reassociation), so every lane holds the bits
// the one-sample path computes.
namespace karun::outrun
{
using vmath::select;

[[gnu::always_inline]] inline __m128 magnitude(__m128 x)
{
    return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
}

[[gnu::always_inline]] inline __m128 negate(__m128 x)
{
    return _mm_xor_ps(x, _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u))));
}

// dsp::exp2Kernel on two lanes.
[[gnu::always_inline]] inline __m128d exp2Kernel2(__m128d x)
{
    using S = dsp::Exp2Series;
    constexpr double kRoundShift = S::kRoundShift, kLimit = S::kLimit, kLn2 = S::kLn2;
    constexpr double c2 = S::c2, c3 = S::c3, c4 = S::c4, c5 = S::c5, c6 = S::c6, c7 = S::c7, c8 = S::c8, c9 = S::c9,
                     c10 = S::c10, c11 = S::c11, c12 = S::c12;
    const __m128d lo = _mm_set1_pd(-kLimit);
    const __m128d hi = _mm_set1_pd(kLimit);
    x = select(_mm_cmplt_pd(x, lo), lo, x);
    x = select(_mm_cmpgt_pd(x, hi), hi, x);
    const __m128d shift = _mm_set1_pd(kRoundShift);
    const __m128d t = _mm_add_pd(x, shift);
    const __m128d k = _mm_sub_pd(t, shift);
    const __m128d r = _mm_sub_pd(x, k);
    const __m128i scaleBits = _mm_slli_epi64(_mm_add_epi64(_mm_castpd_si128(t), _mm_set1_epi64x(1023)), 52);
    const __m128d scale = _mm_castsi128_pd(scaleBits);
    const auto mul = [](__m128d a, __m128d b) { return _mm_mul_pd(a, b); };
    const auto add = [](__m128d a, __m128d b) { return _mm_add_pd(a, b); };
    const auto c = [](double v) { return _mm_set1_pd(v); };
    const __m128d r2 = mul(r, r);
    const __m128d r4 = mul(r2, r2);
    const __m128d r8 = mul(r4, r4);
    const __m128d b0 = add(add(c(1.0), mul(c(kLn2), r)), mul(add(c(c2), mul(c(c3), r)), r2));
    const __m128d b1 = add(add(c(c4), mul(c(c5), r)), mul(add(c(c6), mul(c(c7), r)), r2));
    const __m128d b2 = add(add(c(c8), mul(c(c9), r)), mul(add(c(c10), mul(c(c11), r)), r2));
    const __m128d p = add(add(b0, mul(b1, r4)), mul(add(b2, mul(c(c12), r4)), r8));
    return mul(p, scale);
}

// dsp::exp10Gain on four lanes.
[[gnu::always_inline]] inline __m128 exp10Gain4(__m128 y)
{
    const __m128d log2Of10 = _mm_set1_pd(dsp::Exp10Gain::kLog2Of10);
    const __m128d lo = exp2Kernel2(_mm_mul_pd(_mm_cvtps_pd(y), log2Of10));
    const __m128d hi = exp2Kernel2(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(y, y)), log2Of10));
    const __m128 kernel = _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
    const __m128 unity = _mm_and_ps(_mm_cmpge_ps(y, _mm_set1_ps(dsp::Exp10Gain::kUnityFrom)),
                                    _mm_cmple_ps(y, _mm_set1_ps(dsp::Exp10Gain::kUnityTo)));
    return select(unity, _mm_set1_ps(1.0f), kernel);
}

// dsp::gainToDbFast on four lanes.
[[gnu::always_inline]] inline __m128 gainToDbFast4(__m128 x)
{
    constexpr double kDbPerOctave = 6.020599913279624;
    constexpr double kTwoOverLn2 = 2.8853900817779268;
    constexpr int32_t kMantissa = 0x007fffff;
    constexpr int32_t kOne = 0x3f800000;
    constexpr int32_t kSqrtTwoMantissa = 0x003504f3;
    const __m128i b = _mm_castps_si128(x);
    const __m128i mantissa = _mm_and_si128(b, _mm_set1_epi32(kMantissa));
    // Both sides under 2^23: the signed comparison is the unsigned one.
    const __m128i upper = _mm_cmpgt_epi32(mantissa, _mm_set1_epi32(kSqrtTwoMantissa - 1));
    const __m128i exponent = _mm_sub_epi32(
        _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(b, 23), _mm_set1_epi32(0xff)), _mm_set1_epi32(127)), upper);
    const __m128i mb = _mm_or_si128(mantissa, _mm_or_si128(_mm_and_si128(upper, _mm_set1_epi32(kOne - 0x00800000)),
                                                           _mm_andnot_si128(upper, _mm_set1_epi32(kOne))));
    const __m128 m = _mm_castsi128_ps(mb);
    const auto half = [](__m128d md, __m128d e)
    {
        const auto c = [](double v) { return _mm_set1_pd(v); };
        const __m128d s = _mm_div_pd(_mm_sub_pd(md, c(1.0)), _mm_add_pd(md, c(1.0)));
        const __m128d s2 = _mm_mul_pd(s, s);
        const __m128d q2 = _mm_mul_pd(s2, s2);
        const __m128d q4 = _mm_mul_pd(q2, q2);
        const __m128d b0 = _mm_add_pd(_mm_add_pd(c(1.0), _mm_div_pd(s2, c(3.0))),
                                      _mm_mul_pd(_mm_add_pd(c(1.0 / 5.0), _mm_div_pd(s2, c(7.0))), q2));
        const __m128d b1 = _mm_add_pd(_mm_add_pd(c(1.0 / 9.0), _mm_div_pd(s2, c(11.0))),
                                      _mm_mul_pd(_mm_add_pd(c(1.0 / 13.0), _mm_div_pd(s2, c(15.0))), q2));
        const __m128d series =
            _mm_add_pd(_mm_add_pd(b0, _mm_mul_pd(b1, q4)), _mm_mul_pd(c(1.0 / 17.0), _mm_mul_pd(q4, q4)));
        const __m128d log2x = _mm_add_pd(e, _mm_mul_pd(_mm_mul_pd(s, series), c(kTwoOverLn2)));
        return _mm_cvtpd_ps(_mm_mul_pd(log2x, c(kDbPerOctave)));
    };
    const __m128 lo = half(_mm_cvtps_pd(m), _mm_cvtepi32_pd(exponent));
    const __m128 hi =
        half(_mm_cvtps_pd(_mm_movehl_ps(m, m)), _mm_cvtepi32_pd(_mm_shuffle_epi32(exponent, _MM_SHUFFLE(1, 0, 3, 2))));
    const __m128 db = _mm_movelh_ps(lo, hi);
    const __m128 kept = select(_mm_cmple_ps(x, _mm_set1_ps(3.40282347e38f)), db, x);
    return select(_mm_cmpgt_ps(x, _mm_set1_ps(1e-9f)), kept, _mm_set1_ps(-180.0f));
}

// The four bands of one channel's EQ as a wavefront: lane k holds band k, and at step t it takes
// sample t - k, the output band k - 1 gave it one step earlier. The bands' recursions then overlap
// instead of each waiting for the previous band's whole run, and one step serves all four bands.
struct EqWave
{
    __m128 b0, b1, b2, a1, a2, s1, s2;
    __m128 y = _mm_setzero_ps();

    explicit EqWave(const dsp::EqBandSet& set)
    {
        const dsp::Biquad* q = set.bands;
        b0 = _mm_setr_ps(q[0].b0, q[1].b0, q[2].b0, q[3].b0);
        b1 = _mm_setr_ps(q[0].b1, q[1].b1, q[2].b1, q[3].b1);
        b2 = _mm_setr_ps(q[0].b2, q[1].b2, q[2].b2, q[3].b2);
        a1 = _mm_setr_ps(q[0].a1, q[1].a1, q[2].a1, q[3].a1);
        a2 = _mm_setr_ps(q[0].a2, q[1].a2, q[2].a2, q[3].a2);
        s1 = _mm_setr_ps(q[0].s1, q[1].s1, q[2].s1, q[3].s1);
        s2 = _mm_setr_ps(q[0].s2, q[1].s2, q[2].s2, q[3].s2);
    }

    void storeState(dsp::EqBandSet& set) const
    {
        alignas(16) float v1[4];
        alignas(16) float v2[4];
        _mm_store_ps(v1, s1);
        _mm_store_ps(v2, s2);
        for (int k = 0; k < dsp::EqBandSet::kNumBands; ++k)
        {
            set.bands[k].s1 = v1[k];
            set.bands[k].s2 = v2[k];
        }
    }

    // The bands' inputs: the new sample into band 0, each band's last output into the next.
    [[gnu::always_inline]] __m128 inputs(float in) const
    {
        return _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(y), 4)), _mm_set_ss(in));
    }

    // dsp::biquadStep on every lane.
    [[gnu::always_inline]] void step(float in)
    {
        const __m128 x = inputs(in);
        y = _mm_add_ps(_mm_mul_ps(b0, x), s1);
        s1 = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(b1, x), _mm_mul_ps(a1, y)), s2);
        s2 = _mm_sub_ps(_mm_mul_ps(b2, x), _mm_mul_ps(a2, y));
    }

    // The same, where only the lanes in `active` hold a sample: the others keep their state and
    // pass on 0.
    [[gnu::always_inline]] void step(float in, __m128 active)
    {
        const __m128 x = inputs(in);
        const __m128 yn = _mm_add_ps(_mm_mul_ps(b0, x), s1);
        s1 = select(active, _mm_add_ps(_mm_sub_ps(_mm_mul_ps(b1, x), _mm_mul_ps(a1, yn)), s2), s1);
        s2 = select(active, _mm_sub_ps(_mm_mul_ps(b2, x), _mm_mul_ps(a2, yn)), s2);
        y = _mm_and_ps(active, yn);
    }

    // The last band's output.
    [[gnu::always_inline]] float out() const { return _mm_cvtss_f32(_mm_shuffle_ps(y, y, _MM_SHUFFLE(3, 3, 3, 3))); }
};

// Both channels' EQ over n samples in place, the values of n calls of EqBandSet::process each.
inline void eqRun(dsp::EqBandSet& setL, dsp::EqBandSet& setR, float* L, float* R, int n)
{
    if (n <= 0)
        return;
    constexpr int kLag = dsp::EqBandSet::kNumBands - 1; // steps from a sample's entry to its output
    EqWave l(setL);
    EqWave r(setR);
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    // Step t fills and drains the wavefront where lane k holds sample t - k only if 0 <= t - k < n.
    const auto edgeStep = [&](int t)
    {
        const __m128 active = _mm_castsi128_ps(
            _mm_and_si128(_mm_cmpgt_epi32(_mm_set1_epi32(t + 1), lane), _mm_cmpgt_epi32(lane, _mm_set1_epi32(t - n))));
        l.step(t < n ? L[t] : 0.0f, active);
        r.step(t < n ? R[t] : 0.0f, active);
        if (t >= kLag)
        {
            L[t - kLag] = l.out();
            R[t - kLag] = r.out();
        }
    };
    int t = 0;
    for (; t < kLag; ++t)
        edgeStep(t);
    // Every lane busy; sample t goes in after sample t - kLag has come out of the same array.
    for (; t < n; ++t)
    {
        l.step(L[t]);
        r.step(R[t]);
        L[t - kLag] = l.out();
        R[t - kLag] = r.out();
    }
    for (; t < n + kLag; ++t)
        edgeStep(t);
    l.storeState(setL);
    r.storeState(setR);
}
} // namespace karun::outrun
