#pragma once

#include "Dsp.h"
#include "EngineTypes.h"
#include "Velocity.h"

#include <cstdint>

namespace karun
{
// Values of one block that every voice shares: the parameter record turned into the constants
// the per-sample code needs. Each one is exactly what the per-sample formula would compute from
// the same parameters, so computing it here once does not change a single output bit.
struct VoiceBlock
{
    // Drive of one layer: softClip with its normalisation hoisted, plus the envelope power.
    struct Clip
    {
        bool on = false;    // amount above the pass-through threshold
        float k = 1.0f;     // 1 + 9·amount²
        float norm = 1.0f;  // tanh(k)
        float power = 0.0f; // exponent of the envelope power term
    };

    float fs = 48000.0f;
    double fsD = 48000.0;
    bool fixedNote = true;

    // L1, the body
    float tune1 = 0.0f;
    float penv1 = 0.0f;
    float ptime1 = 0.0f; // seconds (ms·0.001)
    float decay1 = 0.0f;
    float fadeStart1 = 0.0f; // 1.3·decay
    float fadeLen1 = 0.0f;   // 0.3·decay
    float phase1 = 0.0f;     // radians
    float vol1 = 0.0f;
    Clip clip1;

    // L2, the punch
    float tune2 = 0.0f;
    float penv2 = 0.0f;
    float ptime2 = 0.0f;
    float decay2 = 0.0f;
    float decayTime2 = 0.0f; // 0.45·decay
    float phase2 = 0.0f;
    float vol2 = 0.0f;
    float noiseCutoffMax2 = 0.0f; // 0.4·fs
    Clip clip2;

    // L3, the click
    float tune3 = 0.0f;
    float color3 = 0.0f;
    float q3 = 0.0f;        // 2.5·color + 0.5
    float colorMix3 = 0.0f; // 2·color, noise morph below color 0.5
    float sineMix3 = 0.0f;  // m = 2·max(color − 0.5, 0)
    float noiseMix3 = 0.0f; // 1 − 0.7·m
    float decay3 = 0.0f;
    float fadeStart3 = 0.0f; // 6·decay
    float fadeLen3 = 0.0f;   // 2·decay
    float phase3 = 0.0f;
    float vol3 = 0.0f;
    Clip clip3;

    double length = 1e9; // samples

    // How much velocity shapes a kick, 0..1 each.
    float velLevel = 0.0f;
    float velPunch = 0.0f;

    void set(const EngineParams& p, float sampleRate);
};

constexpr int kNumLayers = 3; // L1 body, L2 punch, L3 click

// One sounding kick: body (L1), punch (L2) and click (L3).
struct KickVoice
{
    static constexpr int32_t kReferenceNote = 36;
    static constexpr uint32_t kClearedNoiseState = 0x9e3779b9u;
    static constexpr float kNoiseFilterDamping = 1.4f;

    bool active = false;
    int32_t note = kReferenceNote;
    int32_t velocity = velocity::kFull; // kept for the whole kick
    double sampleCount = 0.0;
    double length = 1e9;                          // samples
    double phase[kNumLayers] = { 0.0, 0.0, 0.0 }; // cycles, [0, 1)
    float gain = 1.0f;
    float fadeStep = 0.0f; // gain per sample
    dsp::Svf noiseFilter2;
    dsp::Svf noiseFilter3;
    // The cutoff and rate noiseFilter2 was last designed for: once the pitch sweep has settled, the
    // design would give the same coefficients every sample, so it is skipped.
    float noiseCutoff2 = 0.0f;
    float noiseRate2 = 0.0f;
    bool noiseFilter2Designed = false;
    uint32_t noiseState = kClearedNoiseState;

    // Derived from the note and the current block; refreshed by beginBlock and start.
    float noteRatio = 1.0f; // 2^((note − 36)/12)
    float ratio = 1.0f;     // noteRatio, or 1 with Fixed Note
    velocity::Shape shape;  // the velocity's factors under the block's amounts

    // Set once exp(−t/τ) of the L2 noise burst or the L3 chirp has reached 0: as t only grows,
    // it stays 0 for the rest of the kick, so render stops computing it (and the burst filter,
    // whose output it scales).
    bool burstGone = false;
    bool chirpGone = false;

    // Longest run render produces at once.
    static constexpr int kMaxChunk = 256;

    KickVoice() { clear(); }

    // The state after construction and engine reset.
    void clear();

    // The state at a trigger; the engine seeds the noise state afterwards.
    void start(int32_t newNote, const VoiceBlock& b, int32_t newVelocity = velocity::kFull);

    // Starts a linear fade-out unless one is already running (the step is never negative).
    void fadeOut(float step)
    {
        if (fadeStep <= 0.0f)
            fadeStep = step;
    }

    // Block-constant parts that depend on the note and velocity (ratio, velocity factors and the L3
    // filter design).
    void beginBlock(const VoiceBlock& b);

    // n (≤ kMaxChunk) consecutive samples of an active voice, each layer into its own array:
    // the values of the per-sample formulas, each sample followed by the fade and the end test,
    // computed layer by layer. Once the voice ends, the rest of the arrays is +0. A silent layer
    // (its envelope at 0) yields +0 where the formulas may give −0; either adds nothing to a sum
    // that starts at +0.
    void render(const VoiceBlock& b, int n, float* const out[kNumLayers]);

private:
    // What every layer of a chunk reads: time in seconds and voice gain. t is zero-padded to a whole
    // group of four past n, so four-lane passes may read the last group whole.
    struct ChunkInputs
    {
        float t[kMaxChunk];
        float g[kMaxChunk];
    };

    // Working arrays of a chunk. The phase pass advances all three layers in one loop, so each
    // layer keeps its own increments and phases; the rest is shared by the layers in turn.
    struct Scratch
    {
        float inc[kNumLayers][kMaxChunk]; // phase increment, cycles per sample
        float ph[kNumLayers][kMaxChunk];  // phase, cycles
        float f2[kMaxChunk];              // L2's frequency, for its burst filter
        float burst2[kMaxChunk];          // L2's burst term 0.9·b2·exp(−t/0.004)
        float noise2[kMaxChunk];          // L2's noise draws, while its burst lasts
        float noise3[kMaxChunk];          // L3's filtered noise, colour mixed
        float a[kMaxChunk];
        float fade[kMaxChunk];
        float env[kMaxChunk];
        float z[kMaxChunk];
        float w[kMaxChunk];
    };

    int beginChunk(const VoiceBlock& b, int n, ChunkInputs& in);
    void sweepLayers(const VoiceBlock& b, const ChunkInputs& in, int m, Scratch& s);
    void advancePhases(const VoiceBlock& b, int m, Scratch& s);
    void renderBody(const VoiceBlock& b, const ChunkInputs& in, int m, Scratch& s, float* v1);
    void renderPunch(const VoiceBlock& b, const ChunkInputs& in, int m, Scratch& s, float* v2);
    void renderClick(const VoiceBlock& b, const ChunkInputs& in, int m, Scratch& s, float* v3);
};
} // namespace karun
