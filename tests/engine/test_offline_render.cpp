/*
 * Checks the kick engine's offline renders: where a tail ends, how a kick sample relates to the
 * timeline render, how streamed runs add up to the whole, and whether a host's block loop produces
 * the same audio. The expected audio comes from a second render with the same parameters and
 * settings, not from stored data. A recording sink receives the streamed runs, and a hand-driven
 * engine plays the host's part. Those comparisons are exact, so the hand-driven engine also needs
 * the offline render's denormal handling.
 */
#include "common/KickTestParams.h"
#include "engine/KickEngine.h"
#include "engine/OfflineRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
// Defined only where SSE is present; elsewhere the name counts as 0 in #if, so the denormal guard
// is left out and the host comparison skips itself.
#define KARUN_TEST_SSE 1
#endif

namespace
{
constexpr double kRate = 48000.0;

// Returns 0 when `from` is at or past the end, the same as for pure silence.
float peakFrom(const std::vector<float>& s, size_t from)
{
    float peak = 0.0f;
    for (size_t i = from; i < s.size(); ++i)
        peak = std::max(peak, std::abs(s[i]));
    return peak;
}

int latencyAt(double rate)
{
    KickEngine engine;
    engine.prepare(rate);
    return engine.latencySamples();
}
} // namespace

TEST(OfflineRender, TheTailEndsAfterTheLastAudibleSampleAndNotInAPauseBetweenEchoes)
{
    struct Case
    {
        const char* what;
        EngineParams params;
        double minSeconds; // the kick sample is at least this long
        double maxSeconds; // and at most
    };
    EngineParams plain = neutralChain(kickDefaults());
    EngineParams echo = plain;
    // A short kick and one echo a second later: the pause between them is longer than the kick.
    echo.layers[0].decay = 0.08f;
    echo.layers[1].decay = 0.01f;
    echo.stWet = 1.0f;
    echo.stTime = 1000.0f;
    echo.stFeedback = 0.0f;
    // At feedback 0.92 and one echo a second the repeats fade slowly: ten echoes on, 0.92^10 is
    // still about 0.43. Minimum and maximum are therefore both the cap.
    EngineParams endless = kickDefaults();
    endless.rbAmount = 1.0f;
    endless.rbDecay = 1.0f;
    endless.stWet = 1.0f;
    endless.stTime = 1000.0f;
    endless.stFeedback = 0.92f;
    // With every layer muted the result must still hold one sample, 1 / kRate seconds, and not be
    // empty.
    EngineParams silent = plain;
    for (auto& layer : silent.layers)
        layer.mute = true;
    const Case cases[] = {
        { "the factory body", plain, 0.5, 1.2 },
        { "an echo after a second's pause", echo, 1.0, 1.5 },
        { "a tail that never settles", endless, kTailMaxSeconds, kTailMaxSeconds },
        { "silence", silent, 1.0 / kRate, 1.0 / kRate },
    };
    for (const auto& c : cases)
    {
        const auto sample = renderKickSample(c.params, kRate);
        const double seconds = static_cast<double>(sample.left.size()) / kRate;
        // The 1e-9 s slack absorbs rounding in the division; one sample at 48 kHz lasts about
        // 2.1e-5 s, so a length wrong by one still fails.
        EXPECT_GE(seconds, c.minSeconds - 1e-9) << c.what;
        EXPECT_LE(seconds, c.maxSeconds + 1e-9) << c.what;
        ASSERT_EQ(sample.left.size(), sample.right.size()) << c.what;
        // The one-sample result of the silent case has no audible end to check.
        if (sample.left.size() > 1)
        {
            // Ends on the last sample above the silence.
            const float last = std::max(std::abs(sample.left.back()), std::abs(sample.right.back()));
            EXPECT_GT(last, kTailSilence) << c.what;
        }
    }
}

TEST(OfflineRender, AKickSampleIsTheTimelineRenderWithoutTheLag)
{
    EngineParams p = kickDefaults();
    p.stWet = 0.3f;
    for (const double rate : { 44100.0, 96000.0 })
    {
        OfflineSettings settings;
        settings.sampleRate = rate;
        const auto timeline = renderToTailEnd(p, settings);
        const auto sample = renderKickSample(p, rate);
        const auto lag = static_cast<size_t>(latencyAt(rate));
        ASSERT_EQ(timeline.latency, static_cast<int>(lag));
        // Must be an ASSERT: the three-iterator std::equal below reads as many timeline samples as
        // the kick sample holds, starting at `lag`, and would run past the end if the lengths
        // disagreed.
        ASSERT_EQ(sample.left.size() + lag, timeline.left.size()) << rate;
        EXPECT_TRUE(std::equal(sample.left.begin(), sample.left.end(), timeline.left.begin() + static_cast<long>(lag)));
        EXPECT_TRUE(
            std::equal(sample.right.begin(), sample.right.end(), timeline.right.begin() + static_cast<long>(lag)));
        // The lag is silence: nothing is lost off the front.
        EXPECT_EQ(
            peakFrom(std::vector<float>(timeline.left.begin(), timeline.left.begin() + static_cast<long>(lag)), 0),
            0.0f);
        // A fixed-length render of the same length is the same audio.
        const auto fixed = renderOffline(p, settings, static_cast<int64_t>(timeline.left.size()));
        EXPECT_EQ(fixed.left, timeline.left) << rate;
        EXPECT_EQ(fixed.right, timeline.right) << rate;
    }
}

namespace
{
// Records how a streamed render arrives; refuses from run `refuseAt` on.
struct RecordingSink final : OfflineSink
{
    bool write(const float* left, const float*, const std::array<const float*, kNumLayers>& layers,
               int numSamples) override
    {
        // A refused run is not recorded, so the count stays at `refuseAt` and later calls are
        // refused as well. The default SIZE_MAX is never reached.
        if (runs.size() == refuseAt)
            return false;
        runs.push_back(numSamples);
        samples.insert(samples.end(), left, left + numSamples);
        // Looks at the first layer's pointer only, and keeps the answer of the last accepted run.
        layersGiven = layers[0] != nullptr;
        return true;
    }
    std::vector<int> runs;
    std::vector<float> samples;
    size_t refuseAt = SIZE_MAX;
    bool layersGiven = false;
};
} // namespace

TEST(OfflineRender, AStreamedRenderArrivesInBoundedRunsWithTheSameSamples)
{
    EngineParams echo = kickDefaults();
    echo.stWet = 1.0f;
    echo.stTime = 1000.0f;
    echo.stFeedback = 0.5f;
    OfflineSettings settings;
    settings.blockSize = 256;
    settings.captureLayers = true;
    settings.triggers.clear();
    // One kick every 72000 samples (1.5 s), 14 in all, the last at 19.5 s. As 72000 leaves 64 over
    // 256, the kicks fall at offsets 0, 64, 128 and 192 within a block.
    for (int64_t t = 0; t < 20 * static_cast<int64_t>(kRate); t += 3 * static_cast<int64_t>(kRate) / 2)
        settings.triggers.push_back({ t, 36 });

    RecordingSink fixed;
    // 1200000 samples make 4687 full blocks of 256 and a last one of 128, so a short final run is
    // covered too.
    const int64_t length = 25 * static_cast<int64_t>(kRate);
    EXPECT_EQ(renderOfflineTo(echo, settings, length, fixed), latencyAt(kRate));
    EXPECT_EQ(fixed.samples, renderOffline(echo, settings, length).left);
    EXPECT_TRUE(fixed.layersGiven);
    EXPECT_TRUE(std::all_of(fixed.runs.begin(), fixed.runs.end(), [](int n) { return n <= 256; }))
        << "a fixed length is handed on block by block";

    RecordingSink tail;
    EXPECT_EQ(renderToTailEndTo(echo, settings, tail), latencyAt(kRate));
    EXPECT_EQ(tail.samples, renderToTailEnd(echo, settings).left);
    // The tail rule holds back only the quiet stretch it waits through, never the whole render.
    const int bound = static_cast<int>(std::ceil(kTailQuietSeconds * kRate)) + 256;
    // Many runs show that the tail render streams as it goes instead of handing everything over at
    // the end.
    EXPECT_GT(tail.runs.size(), 100u);
    EXPECT_LE(*std::max_element(tail.runs.begin(), tail.runs.end()), bound);

    RecordingSink refusing;
    refusing.refuseAt = 3;
    EXPECT_EQ(renderOfflineTo(echo, settings, length, refusing), -1);
    EXPECT_EQ(refusing.runs.size(), 3u) << "the render stops at the refusal";
    // Without this the sink would still hold three runs and refuse the very first one of the next
    // render.
    refusing.runs.clear();
    EXPECT_EQ(renderToTailEndTo(echo, settings, refusing), -1);
}

namespace
{
#if KARUN_TEST_SSE
// Flushes denormals as the offline render does, so a hand-driven engine can match it sample for sample.
struct FlushDenormalsHere
{
    // Sets the flush-to-zero (0x8000) and denormals-are-zero (0x0040) bits and keeps the others,
    // such as the rounding mode. The register belongs to the thread, so the destructor puts the
    // old value back.
    FlushDenormalsHere() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040u); }
    ~FlushDenormalsHere() { _mm_setcsr(saved); }
    FlushDenormalsHere(const FlushDenormalsHere&) = delete;
    FlushDenormalsHere& operator=(const FlushDenormalsHere&) = delete;
    unsigned int saved;
};
#endif

// Where two renders first part, or -1 when they are the same (also in length).
long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    // When one render is a prefix of the other, the result is the shorter length: {1, 2} against
    // {1, 2, 3} gives 2.
    return at.first == a.end() && at.second == b.end() ? -1L : static_cast<long>(at.first - a.begin());
}

// What a host hears from an engine that follows its timeline from 0, with the LFO table built.
OfflineAudio hostTimelineRender(const EngineParams& p, const OfflineSettings& s, int64_t total)
{
    OfflineAudio out;
    auto engine = std::make_unique<KickEngine>(); // large: kept off the stack
    engine->prepare(s.sampleRate);
    engine->prepareTimeline();
    std::vector<float> left(static_cast<size_t>(s.blockSize)), right(left.size());
    for (int64_t start = 0; start < total; start += s.blockSize)
    {
        // The last block shrinks to what is left: 144000 samples in blocks of 512 end with one of
        // 128.
        const int n = static_cast<int>(std::min<int64_t>(s.blockSize, total - start));
        std::vector<TriggerEvent> events;
        // The window is half-open, so a trigger on a block boundary goes to the later block only.
        // Positions become block offsets: 81600 with blocks of 512 falls in the block from 81408,
        // at offset 192.
        for (const auto& t : s.triggers)
            if (t.position >= start && t.position < start + n)
                events.push_back({ static_cast<int32_t>(t.position - start), t.note });
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        // Needed before each render, since a position holds for one render only; without it the
        // phases would run on freely.
        engine->followTimeline(start);
        engine->render(left.data(), right.data(), n, p, events.data(), static_cast<int>(events.size()), nullptr);
        out.left.insert(out.left.end(), left.begin(), left.begin() + n);
        out.right.insert(out.right.end(), right.begin(), right.begin() + n);
    }
    return out;
}
} // namespace

TEST(OfflineRender, IsWhatAHostPlayingItsTimelineFromZeroHears)
{
#if KARUN_TEST_SSE
    struct Case
    {
        const char* name;
        float width, wet, bcRate;
        double rate;
        int block;
    };
    const Case cases[] = {
        { "wide", 0.9f, 0.0f, 48000.0f, 48000.0, 512 },
        { "wide, echoed and held", 1.0f, 0.4f, 11025.0f, 44100.0, 300 },
        { "narrow, held", 0.0f, 0.0f, 4410.0f, 96000.0, 1024 },
    };
    for (const auto& c : cases)
    {
        EngineParams p = kickDefaults();
        p.stWidth = c.width;
        p.stWet = c.wet;
        p.bcRate = c.bcRate;
        OfflineSettings settings;
        settings.sampleRate = c.rate;
        settings.blockSize = c.block;
        settings.triggers = { { 0, 36 }, { static_cast<int64_t>(1.7 * c.rate), 41 } };
        const auto total = static_cast<int64_t>(3.0 * c.rate);

        const auto offline = renderOffline(p, settings, total);
        // Made after the offline render, so that one has to set its own denormal handling, and the
        // match owes nothing to the test's guard. It is undone at the end of each case.
        FlushDenormalsHere flush;
        const auto host = hostTimelineRender(p, settings, total);
        EXPECT_EQ(firstDifference(offline.left, host.left), -1) << c.name;
        EXPECT_EQ(firstDifference(offline.right, host.right), -1) << c.name;
        if (c.width > 0.0f)
        {
            // Matching renders alone would also pass if the LFO were silent in both; unequal
            // channels show that it took part. At width 0 this is not asked.
            EXPECT_NE(offline.left, offline.right) << c.name << ": the Widener's LFO shows in the side signal";
        }
    }
#else
    GTEST_SKIP() << "needs the SSE control register";
#endif
}
