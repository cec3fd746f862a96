#pragma once

#include "Dsp.h"
#include "VecMath.h"

#include <emmintrin.h>

#include <cstdint>

namespace karun
{
// dsp::DelayLine::read over the line's raw buffer, in two steps, so that lines written in step
// share the position and weight of a tap, and a run's taps can be found before its samples: the
// same bits. The clamped delay lies in [1, n - 2] and the write position in [0, n), so the read
// point r lies in (-n, n - 2]: one add of n brings a negative r into [2, n], and n itself (a tiny
// negative r rounded up) drops to 0. Elsewhere both corrections add 0, which leaves r as it is;
// so they need no branch.
struct LineTap
{
    int32_t i;
    int32_t j;
    float frac;

    // For a line of n > 2 samples; longest = n - 2.
    static LineTap at(int32_t n, float longest, int32_t pos, float d)
    {
        const float nf = static_cast<float>(n);
        const float dc = d < 1.0f ? 1.0f : (d < longest ? d : longest);
        float r = static_cast<float>(pos) - dc;
        r = r + dsp::selectBits(r < 0.0f, nf, 0.0f);
        r = r - dsp::selectBits(r >= nf, nf, 0.0f);
        const int32_t i = static_cast<int32_t>(r);
        return { i, i + 1 < n ? i + 1 : 0, r - static_cast<float>(i) };
    }

    static float read(const float* buf, int32_t i, int32_t j, float frac) { return buf[i] + (buf[j] - buf[i]) * frac; }
    float read(const float* buf) const { return read(buf, i, j, frac); }
};

// The taps of up to kMax read points, LineTap::at four at a time: lane by lane the same
// operations, the comparisons and selects as bit masks.
struct LineTapRun
{
    static constexpr int kMax = 256;
    int32_t i[kMax];
    int32_t j[kMax];
    float frac[kMax];

    // pos[k] and d[k] for k < count <= kMax, for a line of n > 2 samples.
    void set(int32_t n, const int32_t* pos, const float* d, int count)
    {
        const float longest = static_cast<float>(n - 2);
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 most = _mm_set1_ps(longest);
        const __m128 nf = _mm_set1_ps(static_cast<float>(n));
        const __m128i ni = _mm_set1_epi32(n);
        const __m128i onei = _mm_set1_epi32(1);
        int k = 0;
        for (; k + 4 <= count; k += 4)
        {
            const __m128 d4 = _mm_loadu_ps(d + k);
            const __m128 inner = vmath::select(_mm_cmplt_ps(d4, most), d4, most);
            const __m128 dc = vmath::select(_mm_cmplt_ps(d4, one), one, inner);
            const __m128i p4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos + k));
            __m128 r = _mm_sub_ps(_mm_cvtepi32_ps(p4), dc);
            r = _mm_add_ps(r, _mm_and_ps(_mm_cmplt_ps(r, _mm_setzero_ps()), nf));
            r = _mm_sub_ps(r, _mm_and_ps(_mm_cmpge_ps(r, nf), nf));
            const __m128i i4 = _mm_cvttps_epi32(r);
            const __m128i next = _mm_add_epi32(i4, onei);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(i + k), i4);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(j + k), _mm_and_si128(next, _mm_cmplt_epi32(next, ni)));
            _mm_storeu_ps(frac + k, _mm_sub_ps(r, _mm_cvtepi32_ps(i4)));
        }
        for (; k < count; ++k)
        {
            const LineTap t = LineTap::at(n, longest, pos[k], d[k]);
            i[k] = t.i;
            j[k] = t.j;
            frac[k] = t.frac;
        }
    }

    float read(const float* buf, int k) const { return LineTap::read(buf, i[k], j[k], frac[k]); }
};
} // namespace karun
