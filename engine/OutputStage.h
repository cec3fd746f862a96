#pragma once

#include "Dsp.h"
#include "EngineTypes.h"
#include "OutputRun.h"
#include "StageMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace karun
{
// Block figures the output section accumulates for the meter cells.
struct OutputBlockFigures
{
    float compReduction = 0.0f;    // dB, largest of the block
    float limiterReduction = 0.0f; // dB, largest of the block
    float limiterDrive = 0.0f;     // largest absolute limiter input
    float peakL = 0.0f;
    float peakR = 0.0f;
};

// Smallest of the last n values pushed: a monotonic deque over a fixed array, giving the
// same minimum as scanning a ring of the last n values, in amortised constant time.
struct WindowMinimum
{
    static constexpr int kCapacity = 256; // power of two, at least the largest window
    static constexpr uint32_t kMask = kCapacity - 1;

    float value[kCapacity] = {};
    uint32_t stamp[kCapacity] = {};
    uint32_t head = 0; // oldest kept entry
    uint32_t tail = 0; // one past the newest
    uint32_t clock = 0;

    void clear()
    {
        head = 0;
        tail = 0;
        clock = 0;
    }

    // Pushes v into a window of n (1..kCapacity) values and returns the window's minimum.
    float push(float v, uint32_t n)
    {
        while (head != tail && clock - stamp[head & kMask] >= n)
            ++head;
        while (head != tail && value[(tail - 1) & kMask] >= v)
            --tail;
        value[tail & kMask] = v;
        stamp[tail & kMask] = clock;
        ++tail;
        ++clock;
        return value[head & kMask];
    }
};

// EQ, Comp, limiter drive, look-ahead Limiter and Master.
struct OutputStage
{
    static constexpr int kMinLookahead = 8;
    static constexpr int kMaxLookahead = WindowMinimum::kCapacity;
    static constexpr int kLimiterLineLength = 260;
    static constexpr float kLookaheadSeconds = 0.0015f;

    static int lookaheadFor(float fs)
    {
        const int n = static_cast<int>(std::lround(fs * kLookaheadSeconds));
        return n < kMinLookahead ? kMinLookahead : (n > kMaxLookahead ? kMaxLookahead : n);
    }

    int lookahead = 64;
    OutputBlockFigures figures;

    dsp::EqBandSet eq[2];
    float designedGains[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    bool eqDesigned = false; // false forces a design at the next block

    float compReduction = 0.0f; // dB, smoothed
    dsp::DelayLine limiterLine[2];
    WindowMinimum requiredGain;
    float limiterGain = 1.0f;
    float masterGain = -1.0f; // negative takes the target at the next block
    float meanSquare[2] = { 0.0f, 0.0f };

    // Per-block values.
    float compAttack = 0.0f;
    float compRelease = 0.0f;
    float compThresh = 0.0f;
    float compSlope = 0.0f;
    float belowKneePeak = 0.0f; // detector peaks under this are certainly more than 3 dB under the threshold
    float makeupGain = 1.0f;
    float driveGain = 1.0f;
    float ceiling = 1.0f;
    float limiterAttackStep = 0.0f;  // 1 - attack coefficient
    float limiterReleaseStep = 0.0f; // 1 - release coefficient
    float masterTarget = 1.0f;
    float meterStep = 0.0f; // 1 - meter coefficient
    bool softClip = false;

    void prepare(float fs);
    void reset();
    // design takes what depends on the parameters and the rate alone (the engine keeps it for a
    // block with the same parameters); startBlock what every block starts anew.
    void beginBlock(const EngineParams& p, float fs)
    {
        design(p, fs);
        startBlock();
    }
    void design(const EngineParams& p, float fs);

    // The silence shortcut: the EQ states and the compressor's reduction within limit and the
    // meters' mean squares within meterLimit (statesBelow), the look-ahead lines within limit
    // (linesBelow, a scan); flushQuiet sets them to 0, and idleRun moves the look-ahead, the
    // limiter's release and the master's glide as n samples of silence would.
    bool statesBelow(float limit, float meterLimit) const;
    bool linesBelow(float limit) const;
    void flushQuiet();
    void idleRun(int n);

    void startBlock()
    {
        if (masterGain < 0.0f)
            masterGain = masterTarget;
        figures = {};
    }

    // One sample through the whole section.
    void process(float& L, float& R)
    {
        L = eq[0].process(L);
        R = eq[1].process(R);
        processDynamics(L, R);
    }

    // n samples, the same values as n calls of process: the EQ as a wavefront over the bands, both
    // channels' at once. The dynamics go in passes: what has no state between samples (the
    // detector's curve, the compressor's gain) runs over the whole run without branches, apart
    // from the recursions that carry a state.
    void processRun(float* L, float* R, int n)
    {
        outrun::eqRun(eq[0], eq[1], L, R, n);
        for (int at = 0; at < n; at += kDynamicsRun)
            dynamicsRun(L + at, R + at, std::min(kDynamicsRun, n - at));
    }

    float linearCeiling() const { return ceiling; }
    float rmsL() const { return std::sqrt(meanSquare[0]); }
    float rmsR() const { return std::sqrt(meanSquare[1]); }

private:
    static constexpr int kDynamicsRun = 256;

    // Comp, limiter drive and soft clip, Limiter, Master and the meters, after the EQ.
    void processDynamics(float& L, float& R)
    {
        compress(staticReduction(L, R));
        applyCompGain(L, R, dsp::exp10Gain(-compReduction * kDbToExponent));
        limiterDriveAndClip(L, R);
        limitAndMaster(L, R);
    }

    // The same steps as processDynamics, each over the run before the next (n <= kDynamicsRun).
    void dynamicsRun(float* L, float* R, int n);

    // The compressor's static curve at the detector level, in dB of reduction. Well below the
    // knee the curve is 0 whatever the exact level, so the log's value is not taken there.
    float staticReduction(float L, float R) const
    {
        const float detector = std::max(std::fabs(L), std::fabs(R));
        const float over = dsp::gainToDbFast(detector) - compThresh;
        const float knee = compSlope * ((over + kKneeHalfDb) * (over + kKneeHalfDb)) / kKneeDivisor;
        const float gr =
            dsp::selectBits(over > kKneeHalfDb, compSlope * over, dsp::selectBits(over > -kKneeHalfDb, knee, 0.0f));
        return dsp::selectBits(detector < belowKneePeak, 0.0f, gr);
    }

    void compress(float gr)
    {
        compReduction = (gr > compReduction ? compAttack : compRelease) * (compReduction - gr) + gr;
        figures.compReduction = std::max(figures.compReduction, compReduction);
    }

    void applyCompGain(float& L, float& R, float g) const
    {
        L = g * makeupGain * L * driveGain;
        R = g * makeupGain * R * driveGain;
    }

    void limiterDriveAndClip(float& L, float& R)
    {
        figures.limiterDrive = std::max(figures.limiterDrive, std::max(std::fabs(L), std::fabs(R)));
        if (softClip)
        {
            const float cL = clipToCeiling(L);
            R = sameBits(L, R) ? cL : clipToCeiling(R);
            L = cL;
        }
    }

    void limitAndMaster(float& L, float& R)
    {
        const float peak = std::max(std::fabs(L), std::fabs(R));
        const float need = peak > ceiling ? ceiling / peak : 1.0f;
        const float gmin = std::min(1.0f, requiredGain.push(need, static_cast<uint32_t>(lookahead)));
        if (limiterGain > gmin)
            limiterGain = limiterGain + limiterAttackStep * (gmin - limiterGain);
        else
            limiterGain = limiterGain + limiterReleaseStep * (gmin - limiterGain);

        limiterLine[0].write(L);
        const float yL = clampToCeiling(readLookahead(limiterLine[0]) * limiterGain);
        limiterLine[1].write(R);
        const float yR = clampToCeiling(readLookahead(limiterLine[1]) * limiterGain);
        // The gain never exceeds 1, where the reduction is 0 dB and the block figure stays put.
        if (!(limiterGain >= 1.0f))
            figures.limiterReduction = std::max(figures.limiterReduction, -dsp::gainToDb(limiterGain));

        masterGain = masterGain + (masterTarget - masterGain) * kMasterGlide;
        L = yL * masterGain;
        R = yR * masterGain;

        figures.peakL = std::max(figures.peakL, std::fabs(L));
        figures.peakR = std::max(figures.peakR, std::fabs(R));
        meanSquare[0] = meanSquare[0] + (L * L - meanSquare[0]) * meterStep;
        meanSquare[1] = meanSquare[1] + (R * R - meanSquare[1]) * meterStep;
    }

    static constexpr float kKneeHalfDb = 3.0f; // 6 dB soft knee
    static constexpr float kKneeDivisor = 12.0f;
    static constexpr float kDbToExponent = 0.05f;
    static constexpr float kClipKnee = 0.55f; // of the ceiling; linear below
    static constexpr float kClipSpan = 0.45f;
    static constexpr float kMasterGlide = 0.002f; // per sample

    // clipToCeiling on four samples of each channel.
    void clipToCeiling4(__m128& l, __m128& r) const;

    float clipToCeiling(float x) const
    {
        float u = x / ceiling;
        const float au = std::fabs(u);
        if (au > kClipKnee)
        {
            const float shaped = kClipKnee + kClipSpan * dsp::fastTanh((au - kClipKnee) / kClipSpan);
            u = u > 0.0f ? shaped : -shaped;
        }
        return u * ceiling;
    }

    // The fractional read at d = n, an exact integer position: frac is 0, kept in the sum so that
    // the result matches the general read bit for bit (signed zeros included).
    float readLookahead(const dsp::DelayLine& line) const
    {
        const int32_t len = static_cast<int32_t>(line.buf.size());
        int32_t i = line.pos - lookahead;
        if (i < 0)
            i += len;
        const int32_t j = i + 1 < len ? i + 1 : 0;
        const float a = line.buf[static_cast<size_t>(i)];
        return a + (line.buf[static_cast<size_t>(j)] - a) * 0.0f;
    }

    float clampToCeiling(float y) const { return y < -ceiling ? -ceiling : (y > ceiling ? ceiling : y); }
};
} // namespace karun
