#pragma once

#include "Dsp.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

// What the engine's silence shortcut asks of a stage: whether what it holds is below a limit, and
// how its delay lines move while it runs on silence.
namespace karun::quiet
{
// |v| <= limit; a NaN is never quiet.
inline bool below(float v, float limit)
{
    return std::fabs(v) <= limit;
}

// Every |x[j]| <= limit over x[0..n), a NaN included as loud.
inline bool allBelow(const float* x, int n, float limit)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 bound = _mm_set1_ps(limit);
    __m128 ok = _mm_castsi128_ps(_mm_set1_epi32(-1));
    int j = 0;
    for (; j + 4 <= n; j += 4)
        ok = _mm_and_ps(ok, _mm_cmple_ps(_mm_and_ps(_mm_loadu_ps(x + j), magnitude), bound));
    bool quiet = _mm_movemask_ps(ok) == 0xf;
    for (; j < n; ++j)
        quiet = quiet && below(x[j], limit);
    return quiet;
}

inline bool allBelow(const dsp::DelayLine& line, float limit)
{
    return allBelow(line.buf.data(), line.size(), limit);
}

// The last count values written to the line (all of it when count reaches its length).
inline bool recentBelow(const dsp::DelayLine& line, int count, float limit)
{
    const int len = line.size();
    if (count >= len)
        return allBelow(line, limit);
    if (count <= 0)
        return true;
    const int from = line.pos - count;
    if (from >= 0)
        return allBelow(line.buf.data() + from, count, limit);
    return allBelow(line.buf.data() + len + from, -from, limit) && allBelow(line.buf.data(), line.pos, limit);
}

// The write position after n writes.
inline void advance(dsp::DelayLine& line, int64_t n)
{
    const int64_t len = line.size();
    if (len <= 0 || n <= 0)
        return;
    // A block is mostly shorter than the line: no division then.
    int64_t p = line.pos + (n < len ? n : n % len);
    if (p >= len)
        p -= len;
    line.pos = static_cast<int32_t>(p);
}

// Sets every sample to +0, the position kept.
inline void clear(dsp::DelayLine& line)
{
    line.clear();
}
} // namespace karun::quiet
