#pragma once

#include <cmath>
#include <cstdint>

// How the velocity of a note shapes its kick. Full velocity always plays the kick as its parameters
// set it, and so does every velocity while both amounts are 0: the factors are then exactly 1.
namespace karun::velocity
{
constexpr int32_t kFull = 127;

// With p = velocity/127, the level is p^amount: at 100 % a straight amplitude-to-velocity line,
// -6 dB at half velocity and -42 dB at velocity 1, the response of most hardware drum voices.
// The attack loses more than the body: the click falls as p^(1.5·amount), the punch layer as
// p^(0.75·amount), and the pitch sweeps of body and punch lose up to half their depth.
constexpr float kClickExponent = 1.5f;
constexpr float kPunchExponent = 0.75f;
constexpr float kSweepLoss = 0.5f;

struct Shape
{
    float layerGain[3] = { 1.0f, 1.0f, 1.0f }; // L1, L2, L3 volume factors
    float sweepScale = 1.0f;                   // factor of the L1 and L2 pitch-envelope depths
};

inline float fraction(int32_t v)
{
    const int32_t clamped = v < 1 ? 1 : (v > kFull ? kFull : v);
    return static_cast<float>(clamped) / static_cast<float>(kFull);
}

// p^exponent, exactly 1 when either leaves nothing to do.
inline float power(float p, float exponent)
{
    return (p < 1.0f && exponent > 0.0f) ? std::pow(p, exponent) : 1.0f;
}

// The level factor alone: what `level` (0..1) makes of a note of velocity v.
inline float levelGain(int32_t v, float level)
{
    return power(fraction(v), level);
}

inline Shape shapeFor(int32_t v, float level, float punch)
{
    Shape s;
    const float p = fraction(v);
    if (!(p < 1.0f))
        return s;
    const float gain = power(p, level);
    s.layerGain[0] = gain;
    s.layerGain[1] = gain * power(p, kPunchExponent * punch);
    s.layerGain[2] = gain * power(p, kClickExponent * punch);
    if (punch > 0.0f)
        s.sweepScale = 1.0f - kSweepLoss * punch * (1.0f - p);
    return s;
}
} // namespace karun::velocity
