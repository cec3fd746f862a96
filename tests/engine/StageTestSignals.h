#pragma once

#include "engine/Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Runs a stage over a stereo signal through its run form, in runs of the given lengths in turn.
template <typename Stage>
Stereo runInPieces(Stage& s, const std::vector<float>& l, const std::vector<float>& r, const std::vector<int>& lengths)
{
    Stereo out { l, r };
    size_t k = 0;
    for (size_t i = 0; i < l.size(); k = (k + 1) % lengths.size())
    {
        const int n = std::min(lengths[k], static_cast<int>(l.size() - i));
        s.processRun(out.l.data() + i, out.r.data() + i, n);
        i += static_cast<size_t>(n);
    }
    return out;
}

// Run lengths 1, 2, ..., longest in turn: every remainder of four and of any piece size below it.
inline std::vector<int> everyRunLength(int longest = 256)
{
    std::vector<int> v(static_cast<size_t>(longest));
    for (int k = 0; k < longest; ++k)
        v[static_cast<size_t>(k)] = k + 1;
    return v;
}

// Bit-for-bit equality of two signals; the first differing sample is reported.
inline ::testing::AssertionResult sameSamples(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "lengths " << a.size() << " and " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "sample " << i << ": " << a[i] << " against " << b[i];
    return ::testing::AssertionSuccess();
}
