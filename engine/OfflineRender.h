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
    int32_t velocity = velocity::kFull;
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

// Takes a render's audio as it comes, run after run in timeline order, so that a long render never
// has to be held in memory. `layers` are null unless captured.
class OfflineSink
{
public:
    virtual ~OfflineSink() = default;
    // False stops the render.
    virtual bool write(const float* left, const float* right, const std::array<const float*, kNumLayers>& layers,
                       int numSamples) = 0;
};

// The streaming forms of the two renders below: the same samples, handed to `sink` block by block
// (the tail rule holds back at most the quiet stretch it waits for, or the render's last
// kTailMaxSeconds while voices still sound below the silence). They return the engine's output lag
// in samples, or -1 when the sink refused a run.
int renderOfflineTo(const EngineParams& params, const OfflineSettings& settings, int64_t totalSamples,
                    OfflineSink& sink);
int renderToTailEndTo(const EngineParams& params, const OfflineSettings& settings, OfflineSink& sink);

// `totalSamples` of the timeline from 0.
OfflineAudio renderOffline(const EngineParams& params, const OfflineSettings& settings, int64_t totalSamples);

// From 0 until the tail of the last trigger ends, by the rule above.
OfflineAudio renderToTailEnd(const EngineParams& params, const OfflineSettings& settings);

// One kick of the reference note as a sample: a trigger at 0 rendered to the end of its tail, the
// engine's lag removed, so the first sample is the trigger. renderToTailEnd's samples from `latency`
// on, exactly.
OfflineAudio renderKickSample(const EngineParams& params, double sampleRate, int blockSize = 512);
} // namespace karun
