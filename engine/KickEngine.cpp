#include "KickEngine.h"
#include "Silence.h"
#include "StageMath.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace karun
{
namespace
{
constexpr float kMinCeiling = 1e-6f;                          // floor of the linear ceiling for the drive meter
constexpr int64_t kMaxTimelinePosition = int64_t { 1 } << 62; // beyond it a host position is nonsense

// Fractional reads round differently at different write positions, so the modulated lines take
// the position they would have after a reset at the timeline's zero.
void alignLine(dsp::DelayLine& line, int64_t position)
{
    if (line.size() > 0)
        line.pos = static_cast<int32_t>(position % line.size());
}

inline float absMax(float peak, float v)
{
    const float a = std::fabs(v);
    return a > peak ? a : peak;
}

// absMax over x[0..n), four lanes at a time: maxps(a, p) is exactly a > p ? a : p, NaN included,
// and the lanes hold no -0 or NaN that the order of the comparisons could tell apart, so the result
// is that of the sequential scan.
inline float runPeak(float peak, const float* x, int n)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 acc = _mm_set1_ps(peak);
    int j = 0;
    for (; j + 4 <= n; j += 4)
        acc = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(x + j), magnitude), acc);
    float lanes[4];
    _mm_storeu_ps(lanes, acc);
    float pk = peak;
    for (const float v : lanes)
        pk = v > pk ? v : pk;
    for (; j < n; ++j)
        pk = absMax(pk, x[j]);
    return pk;
}
} // namespace

void KickEngine::prepare(double sampleRate)
{
    fs = static_cast<float>(sampleRate);
    rumble.prepare(fs);
    widener.prepare(fs);
    delay.prepare(fs);
    output.prepare(fs);
    if (lfoTimeline != nullptr && !sameBits(lfoTimeline->step(), WidenerStage::lfoStepFor(fs)))
        prepareTimeline();
    reset();
}

void KickEngine::prepareTimeline()
{
    lfoTimeline = LfoTimeline::forStep(WidenerStage::lfoStepFor(fs));
}

void KickEngine::reset()
{
    for (auto& v : voices)
        v.clear();
    od.reset();
    dirt.reset();
    rumble.reset();
    widener.reset();
    delay.reset();
    output.reset();
    holdOnTimeline = false;
    designValid = false;
    quietSamples = 0;
    isIdle = false;
}

int KickEngine::alignToTimeline(int numSamples)
{
    const bool pending = timelinePending;
    timelinePending = false;
    const int64_t start = timelinePosition;
    if (!pending || start < -kMaxTimelinePosition || start > kMaxTimelinePosition)
    {
        holdOnTimeline = false;
        return -1;
    }
    const bool continues = holdOnTimeline && start == timelineEnd;
    timelineEnd = start + std::max(numSamples, 0);
    if (start < 0)
    {
        // Before the timeline's zero the phases run freely; they take their reset values where it falls.
        holdOnTimeline = false;
        return timelineEnd > 0 ? static_cast<int>(-start) : -1;
    }
    if (lfoTimeline != nullptr)
        widener.lfoPhase = lfoTimeline->phaseAt(start);
    alignLines(start);
    // The hold runs on through a continuous playback: its float counter drifts from any closed
    // form, and deriving it anew each block would move its holds against a render from reset.
    // It stops while rate reduction is off, so it is derived again when that comes back.
    if (dirt.holdStep < 1.0f)
    {
        if (!continues)
            dirt.holdPhase = holdPhaseAt(start, dirt.holdStep);
        holdOnTimeline = true;
    }
    else
        holdOnTimeline = false;
    return -1;
}

void KickEngine::alignLines(int64_t position)
{
    alignLine(widener.line, position);
    alignLine(delay.left.line, position);
    alignLine(delay.right.line, position);
}

void KickEngine::alignAtTimelineZero()
{
    alignLines(0);
    widener.lfoPhase = WidenerStage::kResetLfoPhase;
    dirt.holdPhase = DirtStage::kResetHoldPhase;
    holdOnTimeline = dirt.holdStep < 1.0f;
}

void KickEngine::trigger(const TriggerEvent& event)
{
    const float fadeStep = 1.0f / (fs * kFadeSeconds);
    for (auto& v : voices)
        if (v.active)
            v.fadeOut(fadeStep);

    // The first free voice, otherwise the quietest one, cut off without a fade.
    KickVoice* chosen = nullptr;
    for (auto& v : voices)
    {
        if (!v.active)
        {
            chosen = &v;
            break;
        }
    }
    if (chosen == nullptr)
    {
        chosen = &voices[0];
        for (auto& v : voices)
            if (v.gain < chosen->gain)
                chosen = &v;
    }

    chosen->start(event.note, voiceBlock, event.velocity);
    ++triggers;
    const uint32_t seed = kSeedBase + triggers * kSeedStep;
    chosen->noiseState = seed != 0 ? seed : 1u;
    if (meters != nullptr)
        meters->triggerCount.fetch_add(1, std::memory_order_relaxed);
}

// The phases of render are forced inline into it, so that splitting it costs nothing per run.

// Per-block values of the layer mix: which layers reach the sum, and their constant-power pan.
// A host sends the same parameters block after block, so the designs are made only when their bits
// change (or after prepare and reset).
[[gnu::always_inline]] inline KickEngine::LayerMix KickEngine::beginBlock(const EngineParams& params)
{
    if (!designValid || std::memcmp(&designedParams, &params, sizeof(EngineParams)) != 0)
    {
        voiceBlock.set(params, fs);
        LayerMix mix;
        const bool anySolo = params.layers[0].solo || params.layers[1].solo || params.layers[2].solo;
        for (int k = 0; k < kNumLayers; ++k)
        {
            const LayerParams& lp = params.layers[k];
            mix.audible[k] = anySolo ? lp.solo : !lp.mute;
            const float theta = (lp.pan + 1.0f) * kPanQuarterTurns * dsp::kPi;
            mix.panL[k] = std::cos(theta) * kSqrt2;
            mix.panR[k] = std::sin(theta) * kSqrt2;
        }
        designedMix = mix;
        od.beginBlock(params, fs);
        dirt.beginBlock(params, fs);
        rumble.beginBlock(params, fs);
        widener.beginBlock(params, fs);
        delay.design(params, fs);
        output.design(params, fs);
        std::memcpy(&designedParams, &params, sizeof(EngineParams));
        designValid = true;
    }
    for (auto& v : voices)
        if (v.active)
            v.beginBlock(voiceBlock);
    delay.startBlock();
    output.startBlock();
    return designedMix;
}

// The end of the run starting at i: the chunk size, the next event or the timeline's zero,
// whichever comes first.
[[gnu::always_inline]] inline int KickEngine::runEnd(int i, int numSamples, const TriggerEvent* events, int next,
                                                     int eventCount, int timelineZeroAt)
{
    int end = std::min(numSamples, i + kChunk);
    if (next < eventCount)
        end = std::min(end, static_cast<int>(events[next].offset));
    if (timelineZeroAt > i)
        end = std::min(end, timelineZeroAt);
    return end;
}

// Renders every active voice over n samples into mixL/mixR and layerSum, raising the layer peaks.
// No sum is cleared first: the first layer into it is added to +0 there and then (0 + x, not x,
// as a cleared sum would hold: +0 for a −0), and sums nothing reached are cleared at the end.
[[gnu::always_inline]] inline void KickEngine::mixVoices(const LayerMix& mix, int n, float peak[kNumLayers])
{
    float* const voiceLayers[kNumLayers] = { voiceOut[0], voiceOut[1], voiceOut[2] };
    bool stereoStarted = false;
    bool layerStarted[kNumLayers] = { false, false, false };
    for (auto& v : voices)
    {
        if (!v.active)
            continue;
        v.render(voiceBlock, n, voiceLayers);
        // Layer by layer per voice: each sample still sums voice by voice, layer by layer.
        for (int k = 0; k < kNumLayers; ++k)
        {
            const float* x = voiceOut[k];
            peak[k] = runPeak(peak[k], x, n);
            if (!mix.audible[k])
                continue;
            const float gl = mix.panL[k];
            const float gr = mix.panR[k];
            float* sum = layerSum[k];
            if (!stereoStarted) // then no layer has started either
                for (int j = 0; j < n; ++j)
                {
                    sum[j] = 0.0f + x[j];
                    mixL[j] = 0.0f + x[j] * gl;
                    mixR[j] = 0.0f + x[j] * gr;
                }
            else if (!layerStarted[k])
                for (int j = 0; j < n; ++j)
                {
                    sum[j] = 0.0f + x[j];
                    mixL[j] += x[j] * gl;
                    mixR[j] += x[j] * gr;
                }
            else
                for (int j = 0; j < n; ++j)
                {
                    sum[j] += x[j];
                    mixL[j] += x[j] * gl;
                    mixR[j] += x[j] * gr;
                }
            stereoStarted = true;
            layerStarted[k] = true;
        }
    }
    if (!stereoStarted)
    {
        std::fill(mixL, mixL + n, 0.0f);
        std::fill(mixR, mixR + n, 0.0f);
    }
    for (int k = 0; k < kNumLayers; ++k)
        if (!layerStarted[k])
            std::fill(layerSum[k], layerSum[k] + n, 0.0f);
}

// Each stage takes the whole run before the next one starts. A stage's output depends only on its
// own input and state, so this equals running the chain sample by sample, while the samples of one
// stage no longer wait for the chain's full latency.
[[gnu::always_inline]] inline void KickEngine::runChain(int n)
{
    for (int j = 0; j < n; ++j)
    {
        mixL[j] = kSumScale * mixL[j];
        mixR[j] = kSumScale * mixR[j];
    }
    od.processRun(mixL, mixR, n);
    dirt.processRun(mixL, mixR, n);
    rumble.processRun(mixL, mixR, n);
    widener.processRun(mixL, mixR, n);
    delay.processRun(mixL, mixR, n);
    output.processRun(mixL, mixR, n);
}

[[gnu::always_inline]] inline void KickEngine::publishMeters(const LayerMix& mix, const float peak[kNumLayers])
{
    if (meters == nullptr)
        return;
    for (int k = 0; k < kNumLayers; ++k)
        meters->raise(EngineMeters::L1Peak + k, mix.audible[k] ? peak[k] : 0.0f);
    const OutputBlockFigures& f = output.figures;
    meters->raise(EngineMeters::LimiterDrive, f.limiterDrive / std::fmax(output.linearCeiling(), kMinCeiling));
    meters->raise(EngineMeters::OutPeakL, f.peakL);
    meters->raise(EngineMeters::OutPeakR, f.peakR);
    meters->cells[EngineMeters::OutRmsL].exchange(output.rmsL(), std::memory_order_relaxed);
    meters->cells[EngineMeters::OutRmsR].exchange(output.rmsR(), std::memory_order_relaxed);
    meters->raise(EngineMeters::CompReduction, f.compReduction);
    meters->raise(EngineMeters::LimiterReduction, f.limiterReduction);
}

bool KickEngine::chainQuiet(int written) const
{
    constexpr float t = kIdleThreshold;
    return od.statesBelow(t) && dirt.statesBelow(t) && rumble.statesBelow(t) && widener.statesBelow(t) &&
           delay.statesBelow(t, written) && output.statesBelow(t, kIdleMeterMeanSquare);
}

// After a block without a trigger or a sounding voice. The delay lines are the longest memory:
// once every sample written in a stretch of their length was quiet, all they hold is; the shorter
// lines are scanned whole then, once.
void KickEngine::watchForSilence(const float* left, const float* right, int numSamples, int eventCount)
{
    if (idleMode == IdleMode::Off || isIdle || numSamples <= 0)
        return;
    bool quiet = eventCount == 0;
    for (const auto& v : voices)
        quiet = quiet && !v.active;
    quiet = quiet && quiet::allBelow(left, numSamples, kIdleThreshold) &&
            (right == nullptr || quiet::allBelow(right, numSamples, kIdleThreshold)) && chainQuiet(numSamples);
    if (!quiet)
    {
        quietSamples = 0;
        return;
    }
    quietSamples += numSamples;
    if (quietSamples < delay.left.line.size())
        return;
    if (!(rumble.linesBelow(kIdleThreshold) && widener.linesBelow(kIdleThreshold) && output.linesBelow(kIdleThreshold)))
    {
        quietSamples = 0;
        return;
    }
    od.flushQuiet();
    dirt.flushQuiet();
    rumble.flushQuiet();
    widener.flushQuiet();
    delay.flushQuiet();
    output.flushQuiet();
    isIdle = true;
}

// n samples of silence through a flushed chain: only what runs on without a signal moves.
void KickEngine::idleRun(int n)
{
    // The Dirt hold and the Widener LFO are the recurrences left in silence; run in one loop,
    // their latencies overlap.
    if (dirt.holdStep < 1.0f && widener.active)
    {
        float hold = dirt.holdPhase;
        float lfo = widener.lfoPhase;
        const float holdStep = dirt.holdStep;
        const float lfoStep = widener.lfoStep;
#pragma GCC unroll 4
        for (int j = 0; j < n; ++j)
        {
            hold = hold + holdStep;
            if (hold >= 1.0f)
                hold = hold - 1.0f;
            WidenerStage::advanceLfo(lfo, lfoStep);
        }
        dirt.holdPhase = hold;
        widener.lfoPhase = lfo;
        quiet::advance(widener.line, n);
    }
    else
    {
        dirt.idleRun(n);
        widener.idleRun(n);
    }
    rumble.idleRun(n);
    delay.idleRun(n);
    output.idleRun(n);
}

void KickEngine::renderIdle(float* left, float* right, int numSamples, int timelineZeroAt, const LayerCapture* capture)
{
    if (numSamples <= 0)
        return;
    if (timelineZeroAt >= 0 && timelineZeroAt < numSamples)
    {
        idleRun(timelineZeroAt);
        alignAtTimelineZero();
        idleRun(numSamples - timelineZeroAt);
    }
    else
        idleRun(numSamples);
    std::fill(left, left + numSamples, 0.0f);
    if (right != nullptr)
        std::fill(right, right + numSamples, 0.0f);
    if (capture != nullptr)
        for (float* layer : capture->layer)
            if (layer != nullptr)
                std::fill(layer, layer + numSamples, 0.0f);
}

void KickEngine::render(float* left, float* right, int numSamples, const EngineParams& params,
                        const TriggerEvent* events, int eventCount, const LayerCapture* capture)
{
    const LayerMix mix = beginBlock(params);
    const int timelineZeroAt = alignToTimeline(numSamples);
    float peak[kNumLayers] = { 0.0f, 0.0f, 0.0f };
    if (isIdle && eventCount > 0)
    {
        isIdle = false;
        quietSamples = 0;
    }
    if (isIdle && idleMode == IdleMode::Skip)
    {
        renderIdle(left, right, numSamples, timelineZeroAt, capture);
        publishMeters(mix, peak);
        return;
    }
    int next = 0;

    // Runs of samples without an event in between: the voices render a run layer by layer,
    // then the chain processes it sample by sample. The sums are formed in the same order as
    // one sample at a time (voice by voice, layer by layer), so the result is the same.
    int i = 0;
    while (i < numSamples)
    {
        if (i == timelineZeroAt)
            alignAtTimelineZero();
        while (next < eventCount && events[next].offset <= i)
            trigger(events[next++]);
        const int end = runEnd(i, numSamples, events, next, eventCount, timelineZeroAt);
        const int n = end - i;

        mixVoices(mix, n, peak);
        if (capture != nullptr)
            for (int k = 0; k < kNumLayers; ++k)
                if (capture->layer[k] != nullptr)
                    std::copy(layerSum[k], layerSum[k] + n, capture->layer[k] + i);
        runChain(n);
        if (right != nullptr)
        {
            std::copy(mixL, mixL + n, left + i);
            std::copy(mixR, mixR + n, right + i);
        }
        else
        {
            // A mono bus: the engine writes the average itself, so no block size needs a scratch.
            for (int j = 0; j < n; ++j)
                left[i + j] = (mixL[j] + mixR[j]) * 0.5f;
        }
        i = end;
    }

    // Events past the block's end start now and sound from the next block on.
    while (next < eventCount)
        trigger(events[next++]);

    watchForSilence(left, right, numSamples, eventCount);
    publishMeters(mix, peak);
}
} // namespace karun
