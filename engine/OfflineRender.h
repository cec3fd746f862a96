#pragma once

#include "EngineTypes.h"
#include "KickVoice.h"

#include <array>
#include <cstdint>
#include <vector>

namespace karun
{
// Offline renders with a private engine, as a host whose timeline starts at 0 with the first
// sample would play them: blocks of a fixed size, each trigger at its timeline position. Never for
// the audio thread: it builds an engine and allocates.
struct OfflineTrigger
{
    int64_t position = 0; // timeline samples
    int32_t note = KickVoice::kReferenceNote;
};

struct OfflineSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::vector<OfflineTrigger> triggers { OfflineTrigger {} };
    bool captureLayers = false;
};

struct OfflineAudio
{
    std::vector<float> left, right;
    std::array<std::vector<float>, kNumLayers> layers; // empty unless captured
    int latency = 0;                                   // the engine's output lag, samples
};

// When a kick's tail has ended: every voice has finished and the output has stayed at or below
// kTailSilence for kTailQuietSeconds, longer than the longest delay time, so a gap between echoes
// never ends it. The render then stops one past the last louder sample, or kTailMaxSeconds after
// the last trigger, whichever comes first.
constexpr float kTailSilence = 1e-5f; // -100 dBFS
constexpr double kTailQuietSeconds = 1.1;
constexpr double kTailMaxSeconds = 10.0;

// `totalSamples` of the timeline from 0.
OfflineAudio renderOffline(const EngineParams& params, const OfflineSettings& settings, int64_t totalSamples);

// From 0 until the tail of the last trigger ends, by the rule above.
OfflineAudio renderToTailEnd(const EngineParams& params, const OfflineSettings& settings);

// One kick of the reference note as a sample: a trigger at 0 rendered to the end of its tail, the
// engine's lag removed, so the first sample is the trigger. renderToTailEnd's samples from `latency`
// on, exactly.
OfflineAudio renderKickSample(const EngineParams& params, double sampleRate, int blockSize = 512);
} // namespace karun
