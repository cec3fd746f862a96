#pragma once

#include "Dsp.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

// Passes over a run through delay lines, four samples at a time: a body written once against a
// lane type (Four or One) runs on SSE for whole groups and on one float for the rest, with the
// same operations in the same order, so both give the bits of the scalar code.
namespace karun::lanes
{
struct Four
{
    using T = __m128;
    static T load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, T v) { _mm_storeu_ps(p, v); }
    static T set(float x) { return _mm_set1_ps(x); }
    static T add(T a, T b) { return _mm_add_ps(a, b); }
    static T sub(T a, T b) { return _mm_sub_ps(a, b); }
    static T mul(T a, T b) { return _mm_mul_ps(a, b); }
    static T max(T a, T b) { return _mm_max_ps(a, b); }
    static T min(T a, T b) { return _mm_min_ps(a, b); }
};

struct One
{
    using T = float;
    static T load(const float* p) { return *p; }
    static void store(float* p, T v) { *p = v; }
    static T set(float x) { return x; }
    static T add(T a, T b) { return a + b; }
    static T sub(T a, T b) { return a - b; }
    static T mul(T a, T b) { return a * b; }
    // As maxps and minps: b unless a is strictly beyond it, so a NaN b passes.
    static T max(T a, T b) { return a > b ? a : b; }
    static T min(T a, T b) { return a < b ? a : b; }
};

// body(Four{}, i) for i = 0, 4, ... while four remain, then body(One{}, i) for the rest.
template <typename Body>
[[gnu::always_inline]] inline void overLanes(int count, Body body)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        body(Four {}, i);
    for (; i < count; ++i)
        body(One {}, i);
}

// N delay lines walked together: each stretch is the longest in which none of them wraps, so
// within it every line's slots are contiguous and distinct.
template <size_t N>
struct LineCursor
{
    float* data[N];
    int32_t size[N];
    int32_t pos[N];

    explicit LineCursor(dsp::DelayLine* const (&lines)[N])
    {
        for (size_t k = 0; k < N; ++k)
        {
            data[k] = lines[k]->buf.data();
            size[k] = static_cast<int32_t>(lines[k]->buf.size());
            pos[k] = lines[k]->pos;
        }
    }

    // The length of the next stretch, at most left.
    int stretch(int left) const
    {
        int count = left;
        for (size_t k = 0; k < N; ++k)
            count = size[k] - pos[k] < count ? size[k] - pos[k] : count;
        return count;
    }

    float* slots(int k) const { return data[static_cast<size_t>(k)] + pos[static_cast<size_t>(k)]; }

    void advance(int count)
    {
        for (size_t k = 0; k < N; ++k)
        {
            pos[k] += count;
            if (pos[k] == size[k])
                pos[k] = 0;
        }
    }

    // Walks the next n slots: body(at, count) per stretch, at the offset in the run; slots(k)
    // points at the stretch's first slot of line k.
    template <typename Body>
    [[gnu::always_inline]] void walk(int n, Body body)
    {
        for (int at = 0; at < n;)
        {
            const int count = stretch(n - at);
            body(at, count);
            advance(count);
            at += count;
        }
    }
};
} // namespace karun::lanes
