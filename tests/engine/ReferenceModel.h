#pragma once

#include "engine/KickEngine.h"

#include <cstdint>

// The engine written the plain way, one sample at a time from its formulas: the model its run
// renderer must match bit for bit. It shares the engine's constants, its block set-up
// (VoiceBlock) and its stages, not its per-sample voice code.
namespace karun::reference
{
// The three layer values of one voice sample, voice gain included.
struct LayerValues
{
    float v[kNumLayers] = { 0.0f, 0.0f, 0.0f };
};

// One sample of an active voice; then applies the fade and the end test.
LayerValues sample(KickVoice& voice, const VoiceBlock& b);

// The noise state the engine gives the voice of its trigger number `trigger` (counted from 1).
uint32_t noiseSeed(uint32_t trigger);

// The frame: every sample, each voice's sample() and then every stage in chain order.
struct PlainEngine
{
    float fs = 48000.0f;
    KickVoice voices[KickEngine::kNumVoices];
    uint32_t triggers = 0;
    VoiceBlock vb;
    OdStage od;
    DirtStage dirt;
    RumbleStage rumble;
    WidenerStage widener;
    DelayStage delay;
    OutputStage output;

    void prepare(float rate);
    void trigger(int note);
    void render(float* left, float* right, int n, const EngineParams& p, const TriggerEvent* ev, int count);
};
} // namespace karun::reference
