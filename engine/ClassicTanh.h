#pragma once

#include "VecMath.h"

#include <emmintrin.h>

#include <cstdint>

// The float tanh of the classic freely distributable math library (fdlibm, through expm1), the
// algorithm glibc's tanhf uses on x86-64: the same bits as that tanhf for every float, four at a
// time and without a call. The overdrive's TUBE curve takes its quiet output from this function's
// rounding near tanh(0.25), so it needs these exact bits rather than merely close ones; computed
// here, they are also the same on every system, whatever its C library.
//
// Every operation is one rounded float operation in the classic order (SSE2 has no fused
// multiply-add), and each branch of the classic code becomes a lane mask, so the four-lane kernel,
// the one-float form and the run form agree bit for bit.
namespace karun::classic
{
namespace detail
{
inline __m128 bitsToFloats(__m128i v)
{
    return _mm_castsi128_ps(v);
}
inline __m128i floatsToBits(__m128 v)
{
    return _mm_castps_si128(v);
}
using vmath::select;
inline __m128i selectInt(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
inline __m128 set(float v)
{
    return _mm_set1_ps(v);
}
inline __m128i setInt(int32_t v)
{
    return _mm_set1_epi32(v);
}

// expm1 of a finite x with |x| in [2^-25, 27 ln 2), the range tanh passes (|x| < 44 there is
// handled by the caller's saturation): the classic argument reduction x = k ln 2 + r, a rational
// approximation of expm1(r), and the reconstruction for every k. Lanes outside that range get a
// value the caller discards.
[[gnu::always_inline]] inline __m128 expm1Core(__m128 x)
{
    const __m128 ln2Hi = bitsToFloats(setInt(0x3f317180));
    const __m128 ln2Lo = bitsToFloats(setInt(0x3717f7d1));
    const __m128 invLn2 = bitsToFloats(setInt(0x3fb8aa3b));
    const __m128 one = set(1.0f);

    const __m128i hx = _mm_and_si128(floatsToBits(x), setInt(0x7fffffff));
    const __m128i negative = _mm_srai_epi32(floatsToBits(x), 31); // all ones where x < 0
    const __m128 negMask = _mm_castsi128_ps(negative);

    // k = ±1 for 0.5 ln 2 < |x| < 1.5 ln 2, else the rounded quotient; k = 0 for |x| <= 0.5 ln 2.
    const __m128i reduce = _mm_cmpgt_epi32(hx, setInt(0x3eb17218));
    const __m128i nearOne = _mm_cmplt_epi32(hx, setInt(0x3F851592));
    const __m128 half = select(negMask, set(-0.5f), set(0.5f));
    const __m128i kFar = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(invLn2, x), half));
    const __m128i kOne = _mm_or_si128(negative, setInt(1)); // +1 or -1
    __m128i k = selectInt(nearOne, kOne, kFar);
    k = _mm_and_si128(reduce, k);

    // hi - lo = r: exact in the ±1 case (x ∓ ln2_hi), else x - t ln2_hi with t = k.
    const __m128 t = _mm_cvtepi32_ps(k);
    const __m128 hiNear = select(negMask, _mm_add_ps(x, ln2Hi), _mm_sub_ps(x, ln2Hi));
    const __m128 loNear = select(negMask, _mm_sub_ps(_mm_setzero_ps(), ln2Lo), ln2Lo);
    const __m128 hiFar = _mm_sub_ps(x, _mm_mul_ps(t, ln2Hi));
    const __m128 loFar = _mm_mul_ps(t, ln2Lo);
    const __m128 nearMask = _mm_castsi128_ps(nearOne);
    const __m128 hi = select(nearMask, hiNear, hiFar);
    const __m128 lo = select(nearMask, loNear, loFar);
    const __m128 reduceMask = _mm_castsi128_ps(reduce);
    const __m128 r = select(reduceMask, _mm_sub_ps(hi, lo), x);
    const __m128 c = _mm_and_ps(reduceMask, _mm_sub_ps(_mm_sub_ps(hi, r), lo));

    // The rational approximation on the primary range.
    const __m128 hfx = _mm_mul_ps(set(0.5f), r);
    const __m128 hxs = _mm_mul_ps(r, hfx);
    __m128 p = _mm_mul_ps(hxs, bitsToFloats(setInt(static_cast<int32_t>(0xb457edbbu))));
    p = _mm_mul_ps(hxs, _mm_add_ps(bitsToFloats(setInt(0x36867e54)), p));
    p = _mm_mul_ps(hxs, _mm_add_ps(bitsToFloats(setInt(static_cast<int32_t>(0xb8a670cdu))), p));
    p = _mm_mul_ps(hxs, _mm_add_ps(bitsToFloats(setInt(0x3ad00d01)), p));
    p = _mm_mul_ps(hxs, _mm_add_ps(bitsToFloats(setInt(static_cast<int32_t>(0xbd088889u))), p));
    const __m128 r1 = _mm_add_ps(one, p);
    const __m128 t3 = _mm_sub_ps(set(3.0f), _mm_mul_ps(r1, hfx));
    __m128 e = _mm_mul_ps(hxs, _mm_div_ps(_mm_sub_ps(r1, t3), _mm_sub_ps(set(6.0f), _mm_mul_ps(r, t3))));

    // k == 0: no reconstruction.
    const __m128 y0 = _mm_sub_ps(r, _mm_sub_ps(_mm_mul_ps(r, e), hxs));

    e = _mm_sub_ps(_mm_mul_ps(r, _mm_sub_ps(e, c)), c);
    e = _mm_sub_ps(e, hxs);
    // k == -1 and k == 1.
    const __m128 yMinus1 = _mm_sub_ps(_mm_mul_ps(set(0.5f), _mm_sub_ps(r, e)), set(0.5f));
    const __m128 yPlus1Low = _mm_mul_ps(set(-2.0f), _mm_sub_ps(e, _mm_add_ps(r, set(0.5f))));
    const __m128 yPlus1High = _mm_add_ps(one, _mm_mul_ps(set(2.0f), _mm_sub_ps(r, e)));
    const __m128 yPlus1 = select(_mm_cmplt_ps(r, set(-0.25f)), yPlus1Low, yPlus1High);

    // Otherwise y · 2^k - 1 (k <= -2 or k > 56), or y built with 1 - 2^-k (k < 23) or 2^-k, then
    // scaled: k added straight to the exponent.
    const __m128i kShift = _mm_slli_epi32(k, 23);
    const __m128 yWide =
        _mm_sub_ps(bitsToFloats(_mm_add_epi32(floatsToBits(_mm_sub_ps(one, _mm_sub_ps(e, r))), kShift)), one);
    // 1 - 2^-k (k < 23) and 2^-k from the exponent bits; the difference is exact.
    const __m128 tLarge = bitsToFloats(_mm_slli_epi32(_mm_sub_epi32(setInt(0x7f), k), 23));
    const __m128 tSmall = _mm_sub_ps(one, tLarge);
    const __m128 ySmall = bitsToFloats(_mm_add_epi32(floatsToBits(_mm_sub_ps(tSmall, _mm_sub_ps(e, r))), kShift));
    const __m128 yLarge =
        bitsToFloats(_mm_add_epi32(floatsToBits(_mm_add_ps(_mm_sub_ps(r, _mm_add_ps(e, tLarge)), one)), kShift));

    const __m128i isZero = _mm_cmpeq_epi32(k, _mm_setzero_si128());
    const __m128i isMinus1 = _mm_cmpeq_epi32(k, setInt(-1));
    const __m128i isPlus1 = _mm_cmpeq_epi32(k, setInt(1));
    const __m128i wide = _mm_or_si128(_mm_cmplt_epi32(k, setInt(-1)), _mm_cmpgt_epi32(k, setInt(56)));
    const __m128i small = _mm_cmplt_epi32(k, setInt(23));
    __m128 y = select(_mm_castsi128_ps(small), ySmall, yLarge);
    y = select(_mm_castsi128_ps(wide), yWide, y);
    y = select(_mm_castsi128_ps(isPlus1), yPlus1, y);
    y = select(_mm_castsi128_ps(isMinus1), yMinus1, y);
    y = select(_mm_castsi128_ps(isZero), y0, y);
    // |x| < 2^-25: x itself.
    return select(_mm_castsi128_ps(_mm_cmplt_epi32(hx, setInt(0x33000000))), x, y);
}
} // namespace detail

// tanh of four floats.
[[gnu::always_inline]] inline __m128 tanh4(__m128 x)
{
    using namespace detail;
    const __m128i jx = floatsToBits(x);
    const __m128i ix = _mm_and_si128(jx, setInt(0x7fffffff));
    const __m128 signBit = bitsToFloats(_mm_andnot_si128(setInt(0x7fffffff), jx));
    const __m128 ax = bitsToFloats(ix);

    // |x| >= 1: 1 - 2/(expm1(2|x|) + 2); below: -t/(t + 2) with t = expm1(-2|x|).
    const __m128i atLeastOne = _mm_cmpgt_epi32(ix, setInt(0x3f7fffff));
    const __m128 aboveMask = _mm_castsi128_ps(atLeastOne);
    const __m128 twoAx = _mm_mul_ps(set(2.0f), ax);
    const __m128 arg = select(aboveMask, twoAx, _mm_sub_ps(_mm_setzero_ps(), twoAx));
    const __m128 t = expm1Core(arg);
    const __m128 two = set(2.0f);
    const __m128 zAbove = _mm_sub_ps(set(1.0f), _mm_div_ps(two, _mm_add_ps(t, two)));
    const __m128 zBelow = _mm_div_ps(_mm_sub_ps(_mm_setzero_ps(), t), _mm_add_ps(t, two));
    __m128 z = select(aboveMask, zAbove, zBelow);

    // |x| >= 22 rounds to 1; |x| < 2^-55 gives x (1 + x), ±0 itself.
    z = select(_mm_castsi128_ps(_mm_cmpgt_epi32(ix, setInt(0x41afffff))), set(1.0f), z);
    z = _mm_or_ps(z, signBit); // z >= 0 in every kept lane, so the sign goes on by its bit
    const __m128i tiny = _mm_cmplt_epi32(ix, setInt(0x24000000));
    z = select(_mm_castsi128_ps(tiny), _mm_mul_ps(x, _mm_add_ps(set(1.0f), x)), z);
    // Infinities give ±1 above; a NaN passes, quieted.
    const __m128i nan = _mm_cmpgt_epi32(ix, setInt(0x7f800000));
    return select(_mm_castsi128_ps(nan), _mm_add_ps(x, x), z);
}

inline float tanh(float x)
{
    alignas(16) float lanes[4] = { x, x, x, x };
    _mm_store_ps(lanes, tanh4(_mm_load_ps(lanes)));
    return lanes[0];
}

// tanh over x[0..n) into y, which may be x.
inline void tanh(const float* x, float* y, int n)
{
    int j = 0;
    for (; j + 4 <= n; j += 4)
        _mm_storeu_ps(y + j, tanh4(_mm_loadu_ps(x + j)));
    if (j < n)
    {
        alignas(16) float lanes[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        for (int i = 0; i < n - j; ++i)
            lanes[i] = x[j + i];
        _mm_store_ps(lanes, tanh4(_mm_load_ps(lanes)));
        for (int i = 0; i < n - j; ++i)
            y[j + i] = lanes[i];
    }
}
} // namespace karun::classic
