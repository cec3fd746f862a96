#pragma once

#include <emmintrin.h>

#include <cstdint>

// exp, exp2, sin, pow and tanh of four floats at a time, for the voice's passes over a run of
// samples. Each is computed in double (two lanes of SSE2, the x86-64 baseline) with a
// polynomial whose error stays below 1e-10 of the result, then rounded once to float: within
// 2 ulp of the library's float function over the ranges the voice uses them in (the tests sweep
// those ranges). No branches, no tables, no library calls. Results that would be subnormal floats
// are flushed to +0 before rounding, so none is ever produced.
//
// Every function has three forms with the same bits: the four-lane kernel (exp4), one float
// (exp) and a run of floats (exp over x[0..n) into y, which may be x itself).
namespace karun::vmath
{
// mask ? a : b lane by lane, for masks of whole lanes (comparison results).
[[gnu::always_inline]] inline __m128 select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

[[gnu::always_inline]] inline __m128d select(__m128d mask, __m128d a, __m128d b)
{
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

namespace detail
{
// Adding 1.5·2^52 to a double below 2^51 in magnitude rounds it to an integer (nearest, ties
// even), which then sits in the low bits of the sum.
constexpr double kRoundShifter = 6755399441055744.0;
constexpr int64_t kShifterBits = 0x4338000000000000;
constexpr double kLog2E = 1.4426950408889634;
// Below this a result rounds to a subnormal float; at it and above, to FLT_MIN or more.
constexpr double kSmallestKept = 1.1754942106924411e-38; // 2^-126 − 2^-150

[[gnu::always_inline]] inline __m128d mulAdd(__m128d a, __m128d b, __m128d c)
{
    return _mm_add_pd(_mm_mul_pd(a, b), c);
}

// 2^y for y in [−1022, 1023]: y = k + r with k an integer and |r| ≤ 0.5 (both exact), 2^r from
// its Taylor series to r^9 (error below 1.2e-11 relative), 2^k put straight into the exponent.
[[gnu::always_inline]] inline __m128d exp2d(__m128d y)
{
    const __m128d kd = _mm_add_pd(y, _mm_set1_pd(kRoundShifter));
    const __m128d r = _mm_sub_pd(y, _mm_sub_pd(kd, _mm_set1_pd(kRoundShifter)));
    __m128d p = _mm_set1_pd(1.01780860092397e-07);
    p = mulAdd(p, r, _mm_set1_pd(1.321548679014431e-06));
    p = mulAdd(p, r, _mm_set1_pd(1.5252733804059841e-05));
    p = mulAdd(p, r, _mm_set1_pd(0.0001540353039338161));
    p = mulAdd(p, r, _mm_set1_pd(0.0013333558146428443));
    p = mulAdd(p, r, _mm_set1_pd(0.009618129107628477));
    p = mulAdd(p, r, _mm_set1_pd(0.05550410866482158));
    p = mulAdd(p, r, _mm_set1_pd(0.24022650695910072));
    p = mulAdd(p, r, _mm_set1_pd(0.6931471805599453));
    p = mulAdd(p, r, _mm_set1_pd(1.0));
    const __m128i biased = _mm_sub_epi64(_mm_castpd_si128(kd), _mm_set1_epi64x(kShifterBits - 1023));
    return _mm_mul_pd(p, _mm_castsi128_pd(_mm_slli_epi64(biased, 52)));
}

// 2^y for a float result: y clamped to [−150, 128] (beyond, the float is 0 or inf either way; a
// NaN passes), subnormal results flushed.
[[gnu::always_inline]] inline __m128d exp2ForFloat(__m128d y)
{
    y = _mm_max_pd(_mm_set1_pd(-150.0), _mm_min_pd(_mm_set1_pd(128.0), y));
    const __m128d e = exp2d(y);
    return _mm_andnot_pd(_mm_cmplt_pd(e, _mm_set1_pd(kSmallestKept)), e);
}

[[gnu::always_inline]] inline __m128d lowHalf(__m128 x)
{
    return _mm_cvtps_pd(x);
}

[[gnu::always_inline]] inline __m128d highHalf(__m128 x)
{
    return _mm_cvtps_pd(_mm_movehl_ps(x, x));
}

[[gnu::always_inline]] inline __m128 toFloats(__m128d lo, __m128d hi)
{
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

// sin of a double of magnitude below 2^20: x = q·π + r with |r| ≤ π/2 (π in two parts, the first
// of 33 bits so that q·π₁ and x − q·π₁ are exact), sin r from its Taylor series to r^15 (error
// below 7e-12 relative), the sign flipped for odd q.
[[gnu::always_inline]] inline __m128d sind(__m128d x)
{
    constexpr double kInvPi = 0.3183098861837907;
    constexpr double kPi1 = 3.14159265346825122833;
    constexpr double kPi2 = 1.21542010130123844986e-10;
    const __m128d qd = mulAdd(x, _mm_set1_pd(kInvPi), _mm_set1_pd(kRoundShifter));
    const __m128d q = _mm_sub_pd(qd, _mm_set1_pd(kRoundShifter));
    const __m128d r = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(q, _mm_set1_pd(kPi1))), _mm_mul_pd(q, _mm_set1_pd(kPi2)));
    const __m128d r2 = _mm_mul_pd(r, r);
    __m128d p = _mm_set1_pd(-7.647163731819816e-13);
    p = mulAdd(p, r2, _mm_set1_pd(1.6059043836821613e-10));
    p = mulAdd(p, r2, _mm_set1_pd(-2.505210838544172e-08));
    p = mulAdd(p, r2, _mm_set1_pd(2.7557319223985893e-06));
    p = mulAdd(p, r2, _mm_set1_pd(-0.0001984126984126984));
    p = mulAdd(p, r2, _mm_set1_pd(0.008333333333333333));
    p = mulAdd(p, r2, _mm_set1_pd(-0.16666666666666666));
    const __m128d s = mulAdd(_mm_mul_pd(r, r2), p, r);
    return _mm_xor_pd(s, _mm_castsi128_pd(_mm_slli_epi64(_mm_castpd_si128(qd), 63)));
}

// log2 of floats in [FLT_MIN, FLT_MAX], in double: x = 2^e·m with m in [√½, √2) split off in the
// integer bits, log m = 2·atanh(s) with s = (m − 1)/(m + 1), |s| ≤ 0.172, from its series to s^13
// (error below 5e-13).
[[gnu::always_inline]] inline void log2d(__m128 x, __m128d& lo, __m128d& hi)
{
    const __m128i u = _mm_castps_si128(x);
    const __m128i e = _mm_srai_epi32(_mm_sub_epi32(u, _mm_set1_epi32(0x3f3504f3)), 23);
    const __m128 m = _mm_castsi128_ps(_mm_sub_epi32(u, _mm_slli_epi32(e, 23)));
    const auto half = [](__m128d md, __m128d ed)
    {
        const __m128d one = _mm_set1_pd(1.0);
        const __m128d s = _mm_div_pd(_mm_sub_pd(md, one), _mm_add_pd(md, one));
        const __m128d s2 = _mm_mul_pd(s, s);
        __m128d p = _mm_set1_pd(2.0 / 13.0);
        p = mulAdd(p, s2, _mm_set1_pd(2.0 / 11.0));
        p = mulAdd(p, s2, _mm_set1_pd(2.0 / 9.0));
        p = mulAdd(p, s2, _mm_set1_pd(2.0 / 7.0));
        p = mulAdd(p, s2, _mm_set1_pd(2.0 / 5.0));
        p = mulAdd(p, s2, _mm_set1_pd(2.0 / 3.0));
        const __m128d ln = mulAdd(_mm_mul_pd(s, s2), p, _mm_add_pd(s, s));
        return mulAdd(ln, _mm_set1_pd(kLog2E), ed);
    };
    lo = half(lowHalf(m), _mm_cvtepi32_pd(e));
    hi = half(highHalf(m), _mm_cvtepi32_pd(_mm_shuffle_epi32(e, _MM_SHUFFLE(3, 2, 3, 2))));
}
} // namespace detail

// e^x for any float: 2^(x·log2 e), the product in double.
[[gnu::always_inline]] inline __m128 exp4(__m128 x)
{
    const __m128d k = _mm_set1_pd(detail::kLog2E);
    return detail::toFloats(detail::exp2ForFloat(_mm_mul_pd(detail::lowHalf(x), k)),
                            detail::exp2ForFloat(_mm_mul_pd(detail::highHalf(x), k)));
}

// 2^x for any float.
[[gnu::always_inline]] inline __m128 exp2_4(__m128 x)
{
    return detail::toFloats(detail::exp2ForFloat(detail::lowHalf(x)), detail::exp2ForFloat(detail::highHalf(x)));
}

// sin x for |x| < 2^20 (the voice passes phases of at most a few turns). ±0 are given back as
// they are: the polynomial alone would turn −0 into +0.
[[gnu::always_inline]] inline __m128 sin4(__m128 x)
{
    const __m128 s = detail::toFloats(detail::sind(detail::lowHalf(x)), detail::sind(detail::highHalf(x)));
    const __m128 zero = _mm_cmpeq_ps(x, _mm_setzero_ps());
    return select(zero, x, s);
}

// x^p for x in [0, FLT_MAX] and p > 0: 2^(p·log2 x), both in double; 0^p = 0. Subnormal x are
// scaled by 2^24 first.
[[gnu::always_inline]] inline __m128 pow4(__m128 x, float p)
{
    const __m128 tiny = _mm_cmplt_ps(x, _mm_set1_ps(1.17549435e-38f));
    const __m128 xs = select(tiny, _mm_mul_ps(x, _mm_set1_ps(16777216.0f)), x);
    __m128d lo, hi;
    detail::log2d(xs, lo, hi);
    const __m128d pd = _mm_set1_pd(static_cast<double>(p));
    const __m128d shift = _mm_set1_pd(24.0);
    const __m128d tinyLo = _mm_castps_pd(_mm_unpacklo_ps(tiny, tiny));
    const __m128d tinyHi = _mm_castps_pd(_mm_unpackhi_ps(tiny, tiny));
    lo = _mm_sub_pd(lo, _mm_and_pd(tinyLo, shift));
    hi = _mm_sub_pd(hi, _mm_and_pd(tinyHi, shift));
    const __m128 y =
        detail::toFloats(detail::exp2ForFloat(_mm_mul_pd(pd, lo)), detail::exp2ForFloat(_mm_mul_pd(pd, hi)));
    return _mm_andnot_ps(_mm_cmpeq_ps(x, _mm_setzero_ps()), y);
}

// tanh as dsp::fastTanh computes it, with exp(2|x|) from exp2d: below 0.125 the odd Taylor
// polynomial, up to 9.1 (e − 1)/(e + 1), above it ±1. Odd, −0 stays −0, a NaN passes. When all
// four lanes fall on one side of 0.125 only that side is computed: the same bits, and a quiet
// drive input is mostly below it.
namespace detail
{
[[gnu::always_inline]] inline __m128d tanhSeries(__m128d a)
{
    const __m128d a2 = _mm_mul_pd(a, a);
    __m128d p = _mm_set1_pd(62.0 / 2835.0);
    p = mulAdd(p, a2, _mm_set1_pd(-17.0 / 315.0));
    p = mulAdd(p, a2, _mm_set1_pd(2.0 / 15.0));
    p = mulAdd(p, a2, _mm_set1_pd(-1.0 / 3.0));
    return mulAdd(_mm_mul_pd(a, a2), p, a);
}

[[gnu::always_inline]] inline __m128d tanhRatio(__m128d a)
{
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d clamped = _mm_min_pd(_mm_set1_pd(9.1), a);
    const __m128d e = exp2d(_mm_mul_pd(clamped, _mm_set1_pd(2.0 * kLog2E)));
    return _mm_div_pd(_mm_sub_pd(e, one), _mm_add_pd(e, one));
}

[[gnu::always_inline]] inline __m128d tanhEither(__m128d a)
{
    const __m128d small = _mm_cmplt_pd(a, _mm_set1_pd(0.125));
    return _mm_or_pd(_mm_and_pd(small, tanhSeries(a)), _mm_andnot_pd(small, tanhRatio(a)));
}
} // namespace detail

[[gnu::always_inline]] inline __m128 tanh4(__m128 x)
{
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 ax = _mm_andnot_ps(signBit, x);
    const __m128d lo = detail::lowHalf(ax);
    const __m128d hi = detail::highHalf(ax);
    const int smallLanes = _mm_movemask_ps(_mm_cmplt_ps(ax, _mm_set1_ps(0.125f)));
    __m128 r;
    if (smallLanes == 0xf)
        r = detail::toFloats(detail::tanhSeries(lo), detail::tanhSeries(hi));
    else if (smallLanes == 0)
        r = detail::toFloats(detail::tanhRatio(lo), detail::tanhRatio(hi));
    else
        r = detail::toFloats(detail::tanhEither(lo), detail::tanhEither(hi));
    const __m128 saturated = _mm_cmpgt_ps(ax, _mm_set1_ps(9.1f));
    r = select(saturated, _mm_set1_ps(1.0f), r);
    return _mm_or_ps(r, _mm_and_ps(signBit, x));
}

namespace detail
{
// kernel over x[0..n) into y: whole groups of four, then the rest padded with zeros.
template <typename Kernel>
[[gnu::always_inline]] inline void overRun(const float* x, float* y, int n, Kernel kernel)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(y + i, kernel(_mm_loadu_ps(x + i)));
    if (i < n)
    {
        alignas(16) float rest[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        for (int j = 0; i + j < n; ++j)
            rest[j] = x[i + j];
        _mm_store_ps(rest, kernel(_mm_load_ps(rest)));
        for (int j = 0; i + j < n; ++j)
            y[i + j] = rest[j];
    }
}
} // namespace detail

inline float exp(float x)
{
    return _mm_cvtss_f32(exp4(_mm_set1_ps(x)));
}

inline float exp2(float x)
{
    return _mm_cvtss_f32(exp2_4(_mm_set1_ps(x)));
}

inline float sin(float x)
{
    return _mm_cvtss_f32(sin4(_mm_set1_ps(x)));
}

inline float pow(float x, float p)
{
    return _mm_cvtss_f32(pow4(_mm_set1_ps(x), p));
}

inline float tanh(float x)
{
    return _mm_cvtss_f32(tanh4(_mm_set1_ps(x)));
}

inline void exp(const float* x, float* y, int n)
{
    detail::overRun(x, y, n, [](__m128 v) { return exp4(v); });
}

inline void exp2(const float* x, float* y, int n)
{
    detail::overRun(x, y, n, [](__m128 v) { return exp2_4(v); });
}

inline void sin(const float* x, float* y, int n)
{
    detail::overRun(x, y, n, [](__m128 v) { return sin4(v); });
}

inline void pow(const float* x, float p, float* y, int n)
{
    detail::overRun(x, y, n, [p](__m128 v) { return pow4(v, p); });
}

inline void tanh(const float* x, float* y, int n)
{
    detail::overRun(x, y, n, [](__m128 v) { return tanh4(v); });
}
} // namespace karun::vmath
