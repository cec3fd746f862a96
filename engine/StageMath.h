#pragma once

#include <cstdint>
#include <cstring>

namespace karun
{
// True when both floats have the same bit pattern (so -0 and +0 differ, and a NaN matches only
// itself). A pure function of equal bits gives equal results, which lets a centred (L == R)
// signal pay for one transcendental call instead of two.
inline bool sameBits(float a, float b)
{
    uint32_t x = 0;
    uint32_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}
} // namespace karun
