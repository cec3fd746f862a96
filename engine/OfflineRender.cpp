#include "OfflineRender.h"

#include "KickEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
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

// Renders block after block from timeline position 0, appending to the audio.
class TimelineRender
{
public:
    TimelineRender(const EngineParams& p, const OfflineSettings& s) : params(p), settings(s)
    {
        engine = std::make_unique<KickEngine>();
        engine->prepare(s.sampleRate);
        engine->prepareTimeline();
        audio.latency = engine->latencySamples();
        block = std::max(1, s.blockSize);
    }

    int64_t rendered() const { return static_cast<int64_t>(audio.left.size()); }

    // The next block, at most `limit` samples long.
    void next(int64_t limit)
    {
        const auto start = rendered();
        const int n = static_cast<int>(std::min<int64_t>(block, limit));
        const auto end = static_cast<size_t>(start + n);
        audio.left.resize(end, 0.0f);
        audio.right.resize(end, 0.0f);
        events.clear();
        for (const auto& t : settings.triggers)
            if (t.position >= start && t.position < start + n)
                events.push_back({ static_cast<int32_t>(t.position - start), t.note });
        LayerCapture capture;
        if (settings.captureLayers)
            for (size_t k = 0; k < audio.layers.size(); ++k)
            {
                audio.layers[k].resize(end, 0.0f);
                capture.layer[k] = audio.layers[k].data() + start;
            }
        engine->followTimeline(start);
        engine->render(audio.left.data() + start, audio.right.data() + start, n, params, events.data(),
                       static_cast<int>(events.size()), settings.captureLayers ? &capture : nullptr);
    }

    bool voicesDone() const
    {
        for (int v = 0; v < KickEngine::kNumVoices; ++v)
            if (engine->voice(v).active)
                return false;
        return true;
    }

    OfflineAudio audio;

private:
    const EngineParams& params;
    const OfflineSettings& settings;
    std::unique_ptr<KickEngine> engine; // large: kept off the stack
    std::vector<TriggerEvent> events;
    int block = 512;
};

void truncate(OfflineAudio& audio, size_t length)
{
    audio.left.resize(length);
    audio.right.resize(length);
    for (auto& layer : audio.layers)
        if (!layer.empty())
            layer.resize(length);
}
} // namespace

OfflineAudio renderOffline(const EngineParams& params, const OfflineSettings& settings, int64_t totalSamples)
{
    FlushDenormals flush;
    TimelineRender render(params, settings);
    while (render.rendered() < totalSamples)
        render.next(totalSamples - render.rendered());
    return std::move(render.audio);
}

OfflineAudio renderToTailEnd(const EngineParams& params, const OfflineSettings& settings)
{
    FlushDenormals flush;
    TimelineRender render(params, settings);
    int64_t lastTrigger = 0;
    for (const auto& t : settings.triggers)
        lastTrigger = std::max(lastTrigger, t.position);
    const auto quiet = static_cast<int64_t>(std::ceil(kTailQuietSeconds * settings.sampleRate));
    const int64_t limit =
        lastTrigger + render.audio.latency + static_cast<int64_t>(std::ceil(kTailMaxSeconds * settings.sampleRate));
    // One past the last sample above the silence, never before the last trigger is heard.
    int64_t end = lastTrigger + render.audio.latency + 1;
    while (render.rendered() < limit)
    {
        const auto start = static_cast<size_t>(render.rendered());
        render.next(limit - render.rendered());
        for (size_t i = start; i < render.audio.left.size(); ++i)
            if (std::abs(render.audio.left[i]) > kTailSilence || std::abs(render.audio.right[i]) > kTailSilence)
                end = std::max(end, static_cast<int64_t>(i) + 1);
        if (render.rendered() > lastTrigger && render.voicesDone() && render.rendered() - end >= quiet)
            break;
    }
    truncate(render.audio, static_cast<size_t>(std::min(end, render.rendered())));
    return std::move(render.audio);
}

OfflineAudio renderKickSample(const EngineParams& params, double sampleRate, int blockSize)
{
    OfflineSettings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = blockSize;
    auto audio = renderToTailEnd(params, settings);
    const auto lag = static_cast<std::ptrdiff_t>(std::min(static_cast<size_t>(audio.latency), audio.left.size()));
    audio.left.erase(audio.left.begin(), audio.left.begin() + lag);
    audio.right.erase(audio.right.begin(), audio.right.begin() + lag);
    return audio;
}
} // namespace karun
