#pragma once

#include "engine/Dsp.h"

#include <cstdint>
#include <vector>

using namespace karun;

// Signals and a driver shared by the stage tests.
struct Stereo
{
    std::vector<float> l;
    std::vector<float> r;
};

// Deterministic test noise in [-amp, amp).
inline std::vector<float> noise(int n, float amp, uint32_t seed = 12345u)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (auto& x : v)
        x = amp * dsp::noiseStep(seed);
    return v;
}

// Runs a stage over a stereo signal, one sample at a time.
template <typename Stage>
Stereo run(Stage& s, const std::vector<float>& l, const std::vector<float>& r)
{
    Stereo out { l, r };
    for (size_t i = 0; i < l.size(); ++i)
        s.process(out.l[i], out.r[i]);
    return out;
}
