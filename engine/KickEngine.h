#pragma once

#include "EngineTypes.h"
#include "KickVoice.h"
#include "Stages.h"
#include "Timeline.h"

#include <cstdint>
#include <memory>

namespace karun
{
// The real-time synthesiser: three voices and the fixed effect chain, one stereo block per render.
// Allocates only in prepare; render takes no lock and never allocates.
class KickEngine
{
public:
    static constexpr int kNumVoices = 3;
    static constexpr float kFadeSeconds = 0.004f;    // a sounding voice fades out over 4 ms at a new trigger
    static constexpr float kSumScale = 0.7f;         // headroom for the layer sum before the chain
    static constexpr float kSqrt2 = 1.4142135f;      // constant-power pan, 1 on both sides when centred
    static constexpr float kPanQuarterTurns = 0.25f; // pan −1..1 maps to an angle of 0..π/2
    // The noise state of trigger number i (from 1) is kSeedBase + i·kSeedStep, or 1 where that is 0.
    static constexpr uint32_t kSeedBase = 0x01234567u;
    static constexpr uint32_t kSeedStep = 0x9e3779b1u;

    // Where render publishes its meters; null publishes nothing.
    EngineMeters* meters = nullptr;

    // The silence shortcut. Once no voice sounds and everything the chain holds and outputs has
    // stayed within kIdleThreshold for as long as the longest delay line, the decayed states are
    // set to 0 at the end of a block; the positions, phases and glides that run on in silence keep
    // their values. From there the chain on silence gives exact zeros. Skip then writes those
    // zeros and moves only the running values until the next trigger; Flush keeps running the
    // chain (the reference Skip must equal, bit for bit); Off never flushes (offline renders, whose
    // files stay as they were).
    enum class IdleMode
    {
        Off,
        Flush,
        Skip
    };
    IdleMode idleMode = IdleMode::Off;
    // -200 dBFS: the chain's largest gain after a state (EQ, makeup, limiter drive and master
    // together, under +80 dB) leaves what a flush takes away more than 120 dB under full scale.
    static constexpr float kIdleThreshold = 1e-10f;
    // The output meters' mean squares feed only the RMS cells: -120 dB of RMS is no reading.
    static constexpr float kIdleMeterMeanSquare = 1e-12f;

    // True from the flush until the next trigger.
    bool idle() const { return isIdle; }

    // Sizes every buffer for the rate, then resets.
    void prepare(double sampleRate);

    // Clears voices and effect state; keeps buffer sizes, write positions and the trigger count.
    void reset();

    // With right null, left receives the average of both channels: a mono bus needs no second
    // buffer of the block's length, whatever length the host sends.
    void render(float* left, float* right, int numSamples, const EngineParams& params, const TriggerEvent* events,
                int eventCount, const LayerCapture* capture);

    // Lets render follow a host timeline; not real-time (builds the LFO table for the rate).
    // Call after prepare.
    void prepareTimeline();

    // The next render's first sample lies `position` samples after the timeline's zero. Its
    // Widener LFO and Dirt hold phases then follow the position: from position 0 on they are
    // those of a render from reset, whatever ran before. Renders without this call run freely.
    void followTimeline(int64_t position)
    {
        timelinePosition = position;
        timelinePending = true;
    }

    // Limiter look-ahead n in samples.
    int lookahead() const { return output.lookahead; }

    // The output lags the input by n − 1 samples: the limiter reads its line after writing.
    int latencySamples() const { return output.lookahead - 1; }

    float sampleRate() const { return fs; }
    uint32_t triggerCount() const { return triggers; }
    const KickVoice& voice(int index) const { return voices[index]; }
    const RumbleStage& rumbleStage() const { return rumble; }
    const WidenerStage& widenerStage() const { return widener; }
    const DirtStage& dirtStage() const { return dirt; }
    const DelayStage& delayStage() const { return delay; }
    const OutputStage& outputStage() const { return output; }

private:
    // Block constants of the layer mix.
    struct LayerMix
    {
        bool audible[kNumLayers] = { false, false, false };
        float panL[kNumLayers] = { 0.0f, 0.0f, 0.0f };
        float panR[kNumLayers] = { 0.0f, 0.0f, 0.0f };
    };

    LayerMix beginBlock(const EngineParams& params);
    static int runEnd(int i, int numSamples, const TriggerEvent* events, int next, int eventCount, int timelineZeroAt);
    void mixVoices(const LayerMix& mix, int n, float peak[kNumLayers]);
    void runChain(int n);
    void publishMeters(const LayerMix& mix, const float peak[kNumLayers]);
    void trigger(const TriggerEvent& event);
    void watchForSilence(const float* left, const float* right, int numSamples, int eventCount);
    bool chainQuiet(int written) const;
    void renderIdle(float* left, float* right, int numSamples, int timelineZeroAt, const LayerCapture* capture);
    void idleRun(int n);
    int alignToTimeline(int numSamples);
    void alignAtTimelineZero();
    void alignLines(int64_t position);

    static constexpr int kChunk = KickVoice::kMaxChunk;
    static_assert(kChunk <= RumbleStage::kMaxRun && kChunk <= OdStage::kMaxRun, "the stages take a whole run");

    float fs = 48000.0f;
    KickVoice voices[kNumVoices];
    uint32_t triggers = 0;

    VoiceBlock voiceBlock;
    // The parameters the block designs (voice block, layer mix, the stages' coefficients) were
    // made from: they depend on nothing else but the rate, so a block with the same bits keeps them.
    EngineParams designedParams;
    LayerMix designedMix;
    bool designValid = false;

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

    // Samples since the chain last held or gave anything above kIdleThreshold.
    int64_t quietSamples = 0;
    bool isIdle = false;

    std::shared_ptr<const LfoTimeline> lfoTimeline;
    int64_t timelinePosition = 0;
    bool timelinePending = false;
    // Where the last render ended on the timeline, and whether the hold phase has followed it
    // since it was last derived; the hold keeps running through a continuous playback.
    int64_t timelineEnd = 0;
    bool holdOnTimeline = false;
};
} // namespace karun
