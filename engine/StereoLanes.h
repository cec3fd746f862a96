#pragma once

#include <emmintrin.h>

// A left/right pair in the low two lanes of an SSE register, for the recurrences that both
// channels run with the same settings: every operation on a pair is the scalar one on each lane,
// so each channel keeps its bits, and the pair costs the instructions of one channel.
namespace karun::lanes
{
inline __m128 load(const float* L, const float* R)
{
    return _mm_unpacklo_ps(_mm_load_ss(L), _mm_load_ss(R));
}

inline __m128 pair(float l, float r)
{
    return _mm_unpacklo_ps(_mm_set_ss(l), _mm_set_ss(r));
}

inline float left(__m128 v)
{
    return _mm_cvtss_f32(v);
}

inline float right(__m128 v)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}

inline void store(float* L, float* R, __m128 v)
{
    _mm_store_ss(L, v);
    _mm_store_ss(R, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}
} // namespace karun::lanes
