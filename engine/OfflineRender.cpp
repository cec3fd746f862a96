/*
 * Renders the kick engine faster than real time, block by block from timeline position 0, and
 * streams the result to a sink. TimelineRender owns the engine and one block of scratch that each
 * call of next overwrites, so a caller has to pass on or copy a block before asking for another.
 * One streaming entry point stops at a fixed length, the other once the sound has died away, with
 * HeldBack keeping quiet samples until it is known whether they belong to the result. The
 * in-memory variants run the same two loops through CollectingSink.
 */
#include "OfflineRender.h"

#include "KickEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
// Where this stays undefined, the #if tests below read it as 0 and fall through to the ARM branch,
// or to no register access at all.
#define KARUN_OFFLINE_SSE 1
#endif

namespace karun
{
namespace
{
// The engine's tails decay into subnormal numbers: flush them as the audio callback does, so an
// offline render equals a render through processBlock and stays fast.
class FlushDenormals
{
public:
    // Only adds bits to the calling thread's floating-point control register; the rounding mode
    // and exception masks stay as the caller had them.
    FlushDenormals()
    {
#if KARUN_OFFLINE_SSE
        saved = _mm_getcsr();
        _mm_setcsr(saved | kFlushBits);
#elif defined(__aarch64__)
        asm volatile("mrs %0, fpcr" : "=r"(saved));
        asm volatile("msr fpcr, %0" : : "r"(saved | kFlushBits));
#endif
    }
    ~FlushDenormals()
    {
#if KARUN_OFFLINE_SSE
        _mm_setcsr(saved);
#elif defined(__aarch64__)
        asm volatile("msr fpcr, %0" : : "r"(saved));
#endif
    }
    // A copy would write the saved register value back at its own destruction, ending the flush
    // mode while the first object still needs it.
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
#if KARUN_OFFLINE_SSE
    static constexpr unsigned int kFlushBits = 0x8040u; // flush to zero, denormals are zero
    unsigned int saved = 0;
#else
    static constexpr uint64_t kFlushBits = uint64_t { 1 } << 24; // FZ
    uint64_t saved = 0;
#endif
};

// Renders block after block from timeline position 0 into one block's worth of scratch.
class TimelineRender
{
public:
    TimelineRender(const EngineParams& p, const OfflineSettings& s) : params(p), settings(s)
    {
        engine = std::make_unique<KickEngine>();
        engine->prepare(s.sampleRate);
        // No LFO table: from reset and with fixed parameters the free-running Widener LFO is the
        // timeline's, and building the table would cost every render tens of milliseconds.
        latency = engine->latencySamples();
        // A block size of 0 or less becomes 1; otherwise next would never move position and the
        // render loops would not end.
        block = std::max(1, s.blockSize);
        left.resize(static_cast<size_t>(block));
        right.resize(static_cast<size_t>(block));
        if (s.captureLayers)
            for (auto& layer : layers)
                layer.resize(static_cast<size_t>(block));
    }

    int64_t rendered() const { return position; }

    // The next block, at most `limit` samples long, into the scratch; returns its length.
    int next(int64_t limit)
    {
        const auto start = position;
        // The minimum is at most block, so a 64-bit limit cannot overflow the int.
        const int n = static_cast<int>(std::min<int64_t>(block, limit));
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        events.clear();
        // The interval is half-open, so consecutive blocks pick up a trigger exactly once. Offsets
        // count from the block's start: with start 512 and n 512, a trigger at 600 becomes an
        // event at 88, and one at 1024 waits for the next block.
        for (const auto& t : settings.triggers)
            if (t.position >= start && t.position < start + n)
                events.push_back({ static_cast<int32_t>(t.position - start), t.note, t.velocity });
        LayerCapture capture;
        if (settings.captureLayers)
            for (size_t k = 0; k < layers.size(); ++k)
            {
                std::fill(layers[k].begin(), layers[k].end(), 0.0f);
                capture.layer[k] = layers[k].data();
            }
        engine->followTimeline(start);
        engine->render(left.data(), right.data(), n, params, events.data(), static_cast<int>(events.size()),
                       settings.captureLayers ? &capture : nullptr);
        position += n;
        return n;
    }

    // The pointers are null when layers are not captured, so a sink may read them only if
    // captureLayers is set. They point into the scratch and hold good for the current block.
    std::array<const float*, kNumLayers> layerPointers(int offset) const
    {
        std::array<const float*, kNumLayers> p {};
        if (settings.captureLayers)
            for (size_t k = 0; k < layers.size(); ++k)
                p[k] = layers[k].data() + offset;
        return p;
    }

    // Covers the voices alone; sound that outlasts them is judged by its level in
    // renderToTailEndTo.
    bool voicesDone() const
    {
        for (int v = 0; v < KickEngine::kNumVoices; ++v)
            if (engine->voice(v).active)
                return false;
        return true;
    }

    int latency = 0;
    std::vector<float> left, right;
    std::array<std::vector<float>, kNumLayers> layers;

private:
    // Held by reference, so both objects must outlive the render.
    const EngineParams& params;
    const OfflineSettings& settings;
    std::unique_ptr<KickEngine> engine; // large: kept off the stack
    std::vector<TriggerEvent> events;
    int64_t position = 0;
    int block = 512;
};

// What the tail rule has rendered but not yet handed on: samples after the last loud one, which
// stay only if something louder follows.
struct HeldBack
{
    std::vector<float> left, right;
    std::array<std::vector<float>, kNumLayers> layers;

    void append(const TimelineRender& render, int n, bool withLayers)
    {
        left.insert(left.end(), render.left.begin(), render.left.begin() + n);
        right.insert(right.end(), render.right.begin(), render.right.begin() + n);
        if (withLayers)
            for (size_t k = 0; k < layers.size(); ++k)
                layers[k].insert(layers[k].end(), render.layers[k].begin(), render.layers[k].begin() + n);
    }

    // Hands the first `n` samples to the sink and drops them.
    bool release(OfflineSink& sink, int64_t n, bool withLayers)
    {
        // Nothing to hand on is a success, not a refusal by the sink.
        if (n <= 0)
            return true;
        std::array<const float*, kNumLayers> p {};
        if (withLayers)
            for (size_t k = 0; k < layers.size(); ++k)
                p[k] = layers[k].data();
        if (!sink.write(left.data(), right.data(), p, static_cast<int>(n)))
            return false;
        const auto count = static_cast<std::ptrdiff_t>(n);
        // Erased only after the sink has accepted them, so the front of the buffers is always the
        // first sample not yet handed on.
        left.erase(left.begin(), left.begin() + count);
        right.erase(right.begin(), right.begin() + count);
        if (withLayers)
            for (auto& layer : layers)
                layer.erase(layer.begin(), layer.begin() + count);
        return true;
    }
};

// Collects a streamed render into memory.
class CollectingSink final : public OfflineSink
{
public:
    // withLayers has to match the captureLayers of the render that feeds this sink, since the
    // layer pointers are null without capture.
    explicit CollectingSink(bool withLayers) : layers(withLayers) {}

    bool write(const float* left, const float* right, const std::array<const float*, kNumLayers>& layerData,
               int numSamples) override
    {
        audio.left.insert(audio.left.end(), left, left + numSamples);
        audio.right.insert(audio.right.end(), right, right + numSamples);
        if (layers)
            for (size_t k = 0; k < audio.layers.size(); ++k)
                audio.layers[k].insert(audio.layers[k].end(), layerData[k], layerData[k] + numSamples);
        return true;
    }

    OfflineAudio audio;

private:
    bool layers;
};
} // namespace

int renderOfflineTo(const EngineParams& params, const OfflineSettings& settings, int64_t totalSamples,
                    OfflineSink& sink)
{
    // Lasts until any return, so the sink's write also runs in flush mode.
    FlushDenormals flush;
    TimelineRender render(params, settings);
    while (render.rendered() < totalSamples)
    {
        const int n = render.next(totalSamples - render.rendered());
        if (!sink.write(render.left.data(), render.right.data(), render.layerPointers(0), n))
            return -1;
    }
    // The latency is reported, not removed: the samples handed on start at timeline position 0.
    return render.latency;
}

int renderToTailEndTo(const EngineParams& params, const OfflineSettings& settings, OfflineSink& sink)
{
    FlushDenormals flush;
    TimelineRender render(params, settings);
    HeldBack held;
    int64_t handedOn = 0; // timeline samples given to the sink
    int64_t lastTrigger = 0;
    for (const auto& t : settings.triggers)
        lastTrigger = std::max(lastTrigger, t.position);
    const auto quiet = static_cast<int64_t>(std::ceil(kTailQuietSeconds * settings.sampleRate));
    // Bounds the render for settings whose output never falls below the silence threshold.
    const int64_t limit =
        lastTrigger + render.latency + static_cast<int64_t>(std::ceil(kTailMaxSeconds * settings.sampleRate));
    // One past the last sample above the silence, never before the last trigger is heard.
    int64_t end = lastTrigger + render.latency + 1;
    while (render.rendered() < limit)
    {
        const auto start = render.rendered();
        const int n = render.next(limit - render.rendered());
        // Either channel being loud is enough, and end only moves forward. The layers have no say:
        // they are cut where the mix is.
        for (int i = 0; i < n; ++i)
            if (std::abs(render.left[static_cast<size_t>(i)]) > kTailSilence ||
                std::abs(render.right[static_cast<size_t>(i)]) > kTailSilence)
                end = std::max(end, start + i + 1);
        held.append(render, n, settings.captureLayers);
        // Up to the last trigger, end lies beyond what is rendered, so silent gaps between kicks
        // pass straight through. Later, with blocks of 512, a last loud sample at 299 gives end
        // 300: 300 samples go out and 212 stay. If the next block is loud up to 612, end is 613
        // and 313 go out, the 212 held ones first.
        if (!held.release(sink, std::min(end, render.rendered()) - handedOn, settings.captureLayers))
            return -1;
        handedOn = std::max(handedOn, std::min(end, render.rendered()));
        // Tested once per block, so the silence rendered may exceed quiet by part of a block. What
        // is still held on leaving the loop is dropped, which ends the output at the last loud
        // sample.
        if (render.rendered() > lastTrigger && render.voicesDone() && render.rendered() - end >= quiet)
            break;
    }
    return render.latency;
}

OfflineAudio renderOffline(const EngineParams& params, const OfflineSettings& settings, int64_t totalSamples)
{
    CollectingSink sink(settings.captureLayers);
    sink.audio.latency = renderOfflineTo(params, settings, totalSamples, sink);
    // A member of a local is not moved implicitly on return; without std::move the sample vectors
    // would be copied.
    return std::move(sink.audio);
}

OfflineAudio renderToTailEnd(const EngineParams& params, const OfflineSettings& settings)
{
    CollectingSink sink(settings.captureLayers);
    sink.audio.latency = renderToTailEndTo(params, settings, sink);
    return std::move(sink.audio);
}

OfflineAudio renderKickSample(const EngineParams& params, double sampleRate, int blockSize)
{
    OfflineSettings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = blockSize;
    auto audio = renderToTailEnd(params, settings);
    // CollectingSink never refuses a write, so latency is not the -1 of a failed render here. The
    // minimum keeps the erase within a render shorter than the latency.
    const auto lag = static_cast<std::ptrdiff_t>(std::min(static_cast<size_t>(audio.latency), audio.left.size()));
    audio.left.erase(audio.left.begin(), audio.left.begin() + lag);
    audio.right.erase(audio.right.begin(), audio.right.begin() + lag);
    // audio.latency keeps the engine's figure although the lag is gone from left and right, so a
    // caller must not subtract it again.
    return audio;
}
} // namespace karun
