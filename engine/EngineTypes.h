#pragma once

#include <atomic>
#include <cstdint>

namespace karun
{
// Per-layer settings of one block, in the parameters' own units. The initialisers are the values a
// layer field keeps when no parameter feeds it (L1/L2 color, L3 penv and ptime).
struct LayerParams
{
    float tune = 50.0f;  // Hz
    float penv = 0.0f;   // semitones
    float ptime = 10.0f; // ms
    float decay = 0.3f;  // s
    float drive = 0.0f;  // 0..1
    float phase = 0.0f;  // degrees
    float vol = 0.8f;    // linear gain
    float pan = 0.0f;    // -1 left .. 1 right
    float color = 0.5f;  // 0..1
    bool mute = false;
    bool solo = false;
};

// Every parameter value of one block, raw (no unit conversion); a plain value type. The effect
// chain's initialisers are the parameter table's defaults, which the model checks at compile time.
struct EngineParams
{
    bool fixedNote = true;
    LayerParams layers[3];
    int32_t odMode = 0;
    float odDrive = 0.3f;
    float odTone = 0.6f;
    float odMix = 0.5f;
    bool odClip = false;
    float rbDecay = 0.55f;
    float rbLowpass = 180.0f;
    float rbDuck = 0.7f;
    float rbAmount = 0.0f;
    float bcCrush = 0.0f;
    float bcRate = 48000.0f;
    float bcCutoff = 20000.0f;
    float bcReso = 0.1f;
    bool bcSoftclip = false;
    float stWidth = 0.15f;
    float stTime = 250.0f;
    float stFeedback = 0.3f;
    float stWet = 0.0f;
    float eqLow = 0.0f;
    float eqLowMid = 0.0f;
    float eqHighMid = 0.0f;
    float eqHigh = 0.0f;
    float cpThresh = -10.0f;
    float cpRatio = 3.0f;
    float cpAttack = 8.0f;
    float cpRelease = 120.0f;
    float cpMakeup = 2.0f;
    float lmCeiling = -0.3f;
    float lmRelease = 60.0f;
    float lmDrive = 3.0f;
    bool lmSoftclip = true;
    float master = -1.0f;
    float velLevel = 0.0f; // 0..1, how much a soft note is quieter
    float velPunch = 0.0f; // 0..1, how much a soft note loses its attack
};

struct TriggerEvent
{
    int32_t offset = 0;     // sample index within the block
    int32_t note = 36;      // MIDI note number
    int32_t velocity = 127; // MIDI velocity 1..127; 127 plays the kick as its parameters set it
};

// Optional per-layer outputs of one render (each pointer may be null).
struct LayerCapture
{
    float* layer[3] = { nullptr, nullptr, nullptr };
};

// Cells the engine publishes at the end of each block; read and reset by the editor.
struct EngineMeters
{
    enum Cell
    {
        L1Peak = 0,
        L2Peak,
        L3Peak,
        LimiterDrive,
        OutPeakL,
        OutPeakR,
        OutRmsL,
        OutRmsR,
        CompReduction,
        LimiterReduction,
        NumFloatCells
    };

    std::atomic<float> cells[NumFloatCells];
    std::atomic<int32_t> triggerCount { 0 };

    EngineMeters()
    {
        for (auto& c : cells)
            c.store(0.0f);
    }

    // Raises a cell to v when v is larger; never lowers it.
    void raise(int cell, float v)
    {
        auto& c = cells[cell];
        float cur = c.load(std::memory_order_relaxed);
        while (v > cur && !c.compare_exchange_weak(cur, v, std::memory_order_relaxed))
        {
        }
    }

    // Takes a maximum cell and restarts its accumulation.
    float take(int cell) { return cells[cell].exchange(0.0f, std::memory_order_relaxed); }
};
} // namespace karun
