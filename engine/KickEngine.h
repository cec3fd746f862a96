#pragma once

#include "EngineTypes.h"
#include "KickVoice.h"
#include "Stages.h"

#include <cstdint>

// The real-time synthesiser: three voices and the fixed effect chain, one stereo block per render.
// Allocates only in prepare; render takes no lock and never allocates.
class KickEngine
{
public:
    static constexpr int kNumVoices = 3;

    // Where render publishes its meters; null publishes nothing.
    EngineMeters* meters = nullptr;

    // Sizes every buffer for the rate, then resets.
    void prepare(double sampleRate);

    // Clears voices and effect state; keeps buffer sizes, write positions and the trigger count.
    void reset();

    void render(float* left, float* right, int numSamples, const EngineParams& params, const TriggerEvent* events,
                int eventCount, const LayerCapture* capture);

    // Limiter look-ahead n in samples.
    int lookahead() const { return output.lookahead; }

    // The output lags the input by n − 1 samples: the limiter reads its line after writing.
    int latencySamples() const { return output.lookahead - 1; }

    float sampleRate() const { return fs; }
    uint32_t triggerCount() const { return triggers; }
    const KickVoice& voice(int index) const { return voices[index]; }
    const RumbleStage& rumbleStage() const { return rumble; }
    const WidenerStage& widenerStage() const { return widener; }
    const DelayStage& delayStage() const { return delay; }
    const OutputStage& outputStage() const { return output; }

private:
    void trigger(int32_t note);

    static constexpr int kChunk = KickVoice::kMaxChunk;

    float fs = 48000.0f;
    KickVoice voices[kNumVoices];
    uint32_t triggers = 0;

    VoiceBlock voiceBlock;

    // Scratch of one run of samples between events: one voice's layers, and the mix of all.
    float voiceOut[kNumLayers][kChunk] = {};
    float mixL[kChunk] = {};
    float mixR[kChunk] = {};
    float layerSum[kNumLayers][kChunk] = {};
    OdStage od;
    DirtStage dirt;
    RumbleStage rumble;
    WidenerStage widener;
    DelayStage delay;
    OutputStage output;
};
