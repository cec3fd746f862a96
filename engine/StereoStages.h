#pragma once

#include "Dsp.h"
#include "EngineTypes.h"

#include <cmath>

namespace karun
{
// Keeps the lows mono and widens the highs: boosted side plus the difference of two
// slowly modulated taps of one short delay of the mid highs.
struct WidenerStage
{
    dsp::DelayLine line; // both modulated taps read the one line of the mid highs
    float splitState[2] = { 0.0f, 0.0f };
    static constexpr float kResetLfoPhase = 0.0f;
    float lfoPhase = kResetLfoPhase; // cycles

    // Per-block values.
    float splitCoef = 0.0f;
    float lfoStep = 0.0f;
    float width = 0.0f;
    float fs = 48000.0f;
    bool active = false;

    void prepare(float sampleRate);
    void reset();
    void beginBlock(const EngineParams& p, float sampleRate);

    static float lfoStepFor(float sampleRate);

    // The silence shortcut: the split states within limit (statesBelow), the line too (linesBelow,
    // a scan); flushQuiet sets them to 0, and idleRun moves the LFO and the line as n samples of
    // silence would.
    bool statesBelow(float limit) const;
    bool linesBelow(float limit) const;
    void flushQuiet();
    void idleRun(int n);

    // One sample of the LFO; LfoTimeline replays exactly this recurrence.
    static void advanceLfo(float& phase, float step)
    {
        phase = phase + step;
        if (phase >= 1.0f)
            phase = phase - 1.0f;
    }

    // The run form, the same bits as process() sample by sample.
    void processRun(float* L, float* R, int n);

    static constexpr int kMaxRun = 256; // the run form's scratch; longer runs go in pieces

    void process(float& L, float& R)
    {
        if (!active)
            return;
        advanceLfo(lfoPhase, lfoStep);

        float& zL = splitState[0];
        float& zR = splitState[1];
        zL = (L - zL) * splitCoef + zL;
        zR = (R - zR) * splitCoef + zR;
        const float hL = L - zL;
        const float hR = R - zR;

        const float v = 0.5f * (hL + hR);
        line.write(v);
        const float angle = dsp::kTwoPi * lfoPhase;
        const float dA = (kModDepthSeconds * std::sin(angle) + kDelayASeconds) * fs;
        const float dB = (kModDepthSeconds * std::cos(angle) + kDelayBSeconds) * fs;
        const float a = line.read(dA);
        const float b = line.read(dB);

        const float mid = 0.5f * (zL + zR) + v;
        const float side = 0.5f * (hL - hR) * (1.0f + width);
        const float k = kDelayMix * width;
        L = mid + side + (a - b) * k;
        R = mid - side + (b - a) * k;
    }

private:
    void processPiece(float* L, float* R, int n);

    static constexpr float kModDepthSeconds = 0.0018f;
    static constexpr float kDelayASeconds = 0.007f;
    static constexpr float kDelayBSeconds = 0.009f;
    static constexpr float kDelayMix = 0.6f;
};

// Ping-pong echo: the mono input feeds the left line, left feeds right, right feeds back
// into left; every pass is band-limited.
struct DelayStage
{
    struct Line
    {
        dsp::DelayLine line;
        float hpState = 0.0f;
        float lpState = 0.0f;
    };

    Line left;
    Line right;
    float smoothedTime = -1.0f; // samples; negative takes the target at the next block

    // Per-block values.
    float targetTime = 0.0f;
    float hpCoef = 0.0f;
    float lpCoef = 0.0f;
    float feedback = 0.0f;
    float wet = 0.0f;
    bool active = false;

    void prepare(float fs);
    void reset();
    // As in the output section: design is kept for a block with the same parameters.
    void beginBlock(const EngineParams& p, float fs)
    {
        design(p, fs);
        startBlock();
    }
    void design(const EngineParams& p, float fs);

    // The silence shortcut: the filter states within limit, and the `written` samples the last
    // run wrote into each line (statesBelow); flushQuiet sets states and lines to 0, and idleRun
    // moves the lines and the time's glide as n samples of silence would.
    bool statesBelow(float limit, int written) const;
    void flushQuiet();
    void idleRun(int n);

    void startBlock()
    {
        if (smoothedTime < 0.0f)
            smoothedTime = targetTime;
    }

    // The run form, the same bits as process() sample by sample.
    void processRun(float* L, float* R, int n);

    static constexpr int kMaxRun = 256; // the run form's scratch; longer runs go in pieces

    void process(float& L, float& R)
    {
        if (!active)
        {
            // Flush the lines while off so that switching on starts from silence.
            left.line.write(0.0f);
            right.line.write(0.0f);
            smoothedTime = targetTime;
            return;
        }
        smoothedTime = smoothedTime + (targetTime - smoothedTime) * kTimeGlide;
        const float a = left.line.read(smoothedTime);
        const float e = right.line.read(smoothedTime);
        feed(left, 0.5f * (L + R) + e * feedback);
        feed(right, a * feedback);
        L = L + a * wet;
        R = R + e * wet;
    }

private:
    static constexpr float kTimeGlide = 0.0005f; // per sample

    void processPiece(float* L, float* R, int n);

    void feed(Line& ln, float x)
    {
        ln.hpState = (x - ln.hpState) * hpCoef + ln.hpState;
        x = x - ln.hpState;
        ln.lpState = (x - ln.lpState) * lpCoef + ln.lpState;
        ln.line.write(ln.lpState);
    }
};
} // namespace karun
