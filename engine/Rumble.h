#pragma once

#include "Dsp.h"
#include "EngineTypes.h"
#include "LineLanes.h"
#include "VecMath.h"

#include <cmath>

namespace karun
{
// Ducked low-frequency tail: a mono comb/all-pass reverb of the kick, saturated,
// low-passed with four poles, high-passed against sub-sonic build-up and added to both channels.
struct RumbleStage
{
    static constexpr int kNumCombs = 6;
    static constexpr int kNumAllPasses = 3;
    static constexpr int kMaxRun = 256; // the longest run the engine passes

    struct Comb
    {
        dsp::DelayLine line;
        float damp = 0.0f;
    };

    Comb combs[kNumCombs];
    dsp::DelayLine allPasses[kNumAllPasses];
    dsp::Svf lowpass[2];
    float hpState = 0.0f;
    float duckEnv = 0.0f;

    // Per-block values.
    float feedback = 0.7f;
    float hpCoef = 0.0f;
    float duckAttack = 0.0f;
    float duckRelease = 0.0f;
    float amount = 0.0f;
    float duck = 0.0f;
    bool active = false;

    void prepare(float fs);
    void reset();
    void beginBlock(const EngineParams& p, float fs);

    // The silence shortcut: the filter, follower and damping states within limit (statesBelow),
    // every comb and all-pass sample too (linesBelow, a scan of the lines); flushQuiet sets them
    // to 0, and idleRun moves the line positions as n samples of silence would.
    bool statesBelow(float limit) const;
    bool linesBelow(float limit) const;
    void flushQuiet();
    void idleRun(int n);

    // The run form, in pieces no longer than the shortest comb: then no comb reads what the piece
    // writes, so each line goes over the piece at once, four samples at a time, and only the
    // recursions (follower, comb damping, filters) stay serial. Each sample sees the same values
    // as through process().
    void processRun(float* L, float* R, int n);

    void process(float& L, float& R)
    {
        const float m = 0.5f * (L + R);
        duckEnv = follow(duckEnv, std::fabs(m), duckAttack, duckRelease);
        if (!active)
            return;
        const float y = tailFilter(vmath::tanh(kSaturation * reverb(kInputGain * m)), lowpass[0], lowpass[1], hpState);
        const float out = duckGain(lanes::One {}, y, duckEnv);
        L = L + out;
        R = R + out;
    }

private:
    void processPiece(float* L, float* R, int n);

    // The follower tracks the kick even while the tail is off, so ducking is right on switch-on.
    static float follow(float env, float a, float attack, float release)
    {
        return (a > env ? attack : release) * (env - a) + a;
    }

    // The combs in parallel, then the all-passes in series.
    float reverb(float in)
    {
        float sum = 0.0f;
        for (auto& c : combs)
        {
            const float v = c.line.buf[static_cast<size_t>(c.line.pos)];
            const float damp = kDampKeep * c.damp + kDampTake * v;
            c.damp = damp;
            replaceOldest(c.line, damp * feedback + in);
            sum = sum + v;
        }
        float x = sum;
        for (auto& ap : allPasses)
        {
            const float b = ap.buf[static_cast<size_t>(ap.pos)];
            replaceOldest(ap, kAllPassGain * b + x);
            x = b - x;
        }
        return x;
    }

    // The saturated tail through the low-pass and high-pass; the state is passed in so that the
    // run form can keep it in locals.
    float tailFilter(float saturated, dsp::Svf& first, dsp::Svf& second, float& hp) const
    {
        float y = dsp::svfStep(first, saturated).low;
        y = dsp::svfStep(second, y).low;
        hp = (y - hp) * hpCoef + hp;
        return y - hp;
    }

    // The filtered tail ducked by the follower's value env, on one sample or four.
    template <typename V>
    typename V::T duckGain(V, typename V::T y, typename V::T env) const
    {
        auto d = V::mul(V::set(kDuckDepth), env);
        d = V::min(V::set(1.0f), V::max(V::set(0.0f), d)); // 0 below 0, 1 above 1, else d
        d = V::mul(d, V::set(duck));
        return V::mul(V::mul(V::mul(y, V::set(amount)), V::set(kOutputGain)), V::sub(V::set(1.0f), d));
    }

    // The delay-line write, with the position kept in a register across the store.
    static void replaceOldest(dsp::DelayLine& line, float v)
    {
        float* data = line.buf.data();
        const int32_t n = static_cast<int32_t>(line.buf.size());
        int32_t pos = line.pos;
        data[pos] = v;
        pos = pos + 1 >= n ? 0 : pos + 1;
        line.pos = pos;
    }

    static constexpr float kInputGain = 0.06f;
    static constexpr float kDampKeep = 0.25f;
    static constexpr float kDampTake = 0.75f;
    static constexpr float kAllPassGain = 0.5f;
    static constexpr float kSaturation = 2.2f;
    static constexpr float kDuckDepth = 2.2f; // full duck from a follower level of 1/2.2
    static constexpr float kOutputGain = 1.1f;
};
} // namespace karun
