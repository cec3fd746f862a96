#pragma once

#include "Dsp.h"
#include "EngineTypes.h"

// The fixed effect chain after the layer sum. Each stage has the same shape:
//   prepare(fs)          sizes its buffers (not real-time)
//   reset()              clears its state, keeps buffer sizes and write positions
//   beginBlock(p, fs)    per-block coefficients from the block's parameters
//   process(L, R)        one stereo sample, in place
// The engine calls them in chain order for every sample.

struct OdStage
{
    void reset() {}
    void beginBlock(const EngineParams&, float) {}
    void process(float&, float&) {}
};

struct DirtStage
{
    void reset() {}
    void beginBlock(const EngineParams&, float) {}
    void process(float&, float&) {}
};

struct RumbleStage
{
    void prepare(float) {}
    void reset() {}
    void beginBlock(const EngineParams&, float) {}
    void process(float&, float&) {}
};

struct WidenerStage
{
    void prepare(float) {}
    void reset() {}
    void beginBlock(const EngineParams&, float) {}
    void process(float&, float&) {}
};

struct DelayStage
{
    void prepare(float) {}
    void reset() {}
    void beginBlock(const EngineParams&, float) {}
    void process(float&, float&) {}
};

// Block figures the output section accumulates for the meter cells.
struct OutputBlockFigures
{
    float compReduction = 0.0f;    // dB, largest of the block
    float limiterReduction = 0.0f; // dB, largest of the block
    float limiterDrive = 0.0f;     // largest absolute limiter input
    float peakL = 0.0f;
    float peakR = 0.0f;
};

// EQ, Comp, limiter drive, look-ahead Limiter and Master.
struct OutputStage
{
    static int lookaheadFor(float fs)
    {
        const int n = static_cast<int>(std::lround(fs * 0.0015f));
        return n < 8 ? 8 : (n > 256 ? 256 : n);
    }

    int lookahead = 64;
    OutputBlockFigures figures;

    void prepare(float fs) { lookahead = lookaheadFor(fs); }
    void reset() {}
    void beginBlock(const EngineParams&, float) { figures = {}; }
    void process(float&, float&) {}
    float linearCeiling() const { return 1.0f; }
    float rmsL() const { return 0.0f; }
    float rmsR() const { return 0.0f; }
};
