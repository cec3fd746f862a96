#pragma once

#include "Dsp.h"
#include "EngineTypes.h"
#include "StageMath.h"

#include <cmath>

namespace karun
{
// Overdrive: drive curve, tone low-pass and dry/wet mix, with an optional hard clip.
// Both channels share the settings; each keeps its own filter states.
struct OdStage
{
    static constexpr int kFuzzMode = 3;

    float toneState[2] = { 0.0f, 0.0f };
    float dcState[2] = { 0.0f, 0.0f };
    float toneCoef = 0.0f;
    float dcCoef = 0.0f;

    // Per-block values.
    int mode = 0;
    float driveGain = 1.0f;
    float norm = 1.0f;
    float mix = 0.0f;
    bool clip = false;
    bool active = false;

    void reset();
    void beginBlock(const EngineParams& p, float fs);

    // The silence shortcut (KickEngine::IdleMode): whether every state is within limit, and the
    // states set to 0. At 0, silence in gives silence out, with no state to move.
    bool statesBelow(float limit) const;
    void flushQuiet();

    // The run form: both channels' curves over the run, then the filters sample by sample; the
    // same bits as process().
    void processRun(float* L, float* R, int n);

    void process(float& L, float& R)
    {
        // Skipped entirely when dry and unclipped, so the filters hold their states.
        if (!active)
            return;
        const float wL = curve(L);
        const float wR = sameBits(L, R) ? wL : curve(R);
        L = processChannel(L, wL, 0);
        R = processChannel(R, wR, 1);
    }

    static constexpr int kMaxRun = 256; // the longest run the engine passes

    // The curves of one run; a member, so that no run pays for clearing it.
    float curveRun[2][kMaxRun] = {};

private:
    template <bool fuzz, bool hardClip>
    void filterRun(float* L, float* R, const float* wL, const float* wR, int n);

    float curve(float x) const { return norm * dsp::driveCurve(mode, x * driveGain); }

    // x is the dry input, w its curve value.
    float processChannel(float x, float w, int ch)
    {
        if (mode == kFuzzMode)
        {
            float& z = dcState[ch];
            z = (w - z) * dcCoef + z;
            w = w - z;
        }
        float& y = toneState[ch];
        y = (w - y) * toneCoef + y;
        float out = x + (y - x) * mix;
        if (clip)
            out = out < -1.0f ? -1.0f : (out > 1.0f ? 1.0f : out);
        return out;
    }
};

// Lo-fi: sample-and-hold rate reduction, word-length crush, resonant low-pass, soft clip.
struct DirtStage
{
    dsp::Svf filter[2];
    float held[2] = { 0.0f, 0.0f };
    static constexpr float kResetHoldPhase = 1.0f; // the first sample after a reset is held at once
    float holdPhase = kResetHoldPhase;             // shared by both channels

    // Per-block values.
    float holdStep = 1.0f;
    float quantScale = 1.0f;
    float softNorm = 1.0f; // tanh of the soft clip drive
    bool crush = false;
    bool filterActive = false;
    bool softClip = false;

    void reset();
    void beginBlock(const EngineParams& p, float fs);

    // The silence shortcut: the filter and held values within limit, and set to 0; idleRun moves
    // the hold phase as n samples of silence would.
    bool statesBelow(float limit) const;
    void flushQuiet();
    void idleRun(int n);

    // The run form: hold, crush, filter and soft clip each over the whole run in turn, the same
    // bits as process().
    void processRun(float* L, float* R, int n);

    void process(float& L, float& R)
    {
        if (holdStep < 1.0f)
        {
            holdPhase = holdPhase + holdStep;
            if (holdPhase >= 1.0f)
            {
                held[0] = L;
                held[1] = R;
                holdPhase = holdPhase - 1.0f;
            }
            L = held[0];
            R = held[1];
        }
        if (crush)
        {
            L = dsp::roundHalfAway(L * quantScale) / quantScale;
            R = dsp::roundHalfAway(R * quantScale) / quantScale;
        }
        if (filterActive)
        {
            L = dsp::svfStep(filter[0], L).low;
            R = dsp::svfStep(filter[1], R).low;
        }
        if (softClip)
        {
            const float sL = dsp::fastTanh(kSoftClipDrive * L) / softNorm;
            R = sameBits(L, R) ? sL : dsp::fastTanh(kSoftClipDrive * R) / softNorm;
            L = sL;
        }
    }

    static constexpr float kSoftClipDrive = 1.4f;
};
} // namespace karun
