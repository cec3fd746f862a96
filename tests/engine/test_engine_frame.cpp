#include "ReferenceModel.h"
#include "common/KickTestParams.h"
#include "engine/KickEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 512;

struct Rendered
{
    std::vector<float> left, right;
    std::vector<float> layer[kNumLayers];
};

// Renders `total` samples in blocks; each event goes to the block holding its offset.
Rendered render(KickEngine& e, const EngineParams& p, int total, std::vector<TriggerEvent> events = { { 0, 36 } },
                int block = kBlock)
{
    Rendered r;
    r.left.assign(static_cast<size_t>(total), 0.0f);
    r.right.assign(static_cast<size_t>(total), 0.0f);
    for (auto& l : r.layer)
        l.assign(static_cast<size_t>(total), 0.0f);
    for (int pos = 0; pos < total; pos += block)
    {
        const int n = std::min(block, total - pos);
        LayerCapture cap;
        for (int k = 0; k < kNumLayers; ++k)
            cap.layer[k] = r.layer[k].data() + pos;
        std::vector<TriggerEvent> here;
        for (const auto& ev : events)
            if (ev.offset >= pos && (ev.offset < pos + n || pos + n >= total))
                here.push_back({ ev.offset - pos, ev.note });
        e.render(r.left.data() + pos, r.right.data() + pos, n, p, here.data(), static_cast<int>(here.size()), &cap);
    }
    return r;
}

float peakOf(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float m = 0.0f;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}

KickEngine prepared(double fs = 48000.0)
{
    KickEngine e;
    e.prepare(fs);
    return e;
}
} // namespace

TEST(KickEngineFrame, ConstructionState)
{
    KickEngine e;
    EXPECT_EQ(e.sampleRate(), 48000.0f);
    EXPECT_EQ(e.triggerCount(), 0u);
    EXPECT_EQ(e.meters, nullptr);
    EXPECT_EQ(e.lookahead(), 64);
    for (int v = 0; v < KickEngine::kNumVoices; ++v)
        EXPECT_FALSE(e.voice(v).active);
}

TEST(KickEngineFrame, LookaheadAndLatencyPerRate)
{
    struct Case
    {
        double fs;
        int lookahead;
    };
    // Nearest integer to 1.5 ms, clamped to [8, 256].
    const Case cases[] = { { 44100.0, 66 }, { 48000.0, 72 }, { 88200.0, 132 },  { 96000.0, 144 },
                           { 4000.0, 8 },   { 8000.0, 12 },  { 170000.0, 255 }, { 192000.0, 256 } };
    for (const auto& c : cases)
    {
        KickEngine e;
        e.prepare(c.fs);
        EXPECT_EQ(e.sampleRate(), static_cast<float>(c.fs));
        EXPECT_EQ(e.lookahead(), c.lookahead) << c.fs;
        EXPECT_EQ(e.latencySamples(), c.lookahead - 1) << c.fs;
    }
}

TEST(KickEngineFrame, BufferSizesPerRate)
{
    struct Case
    {
        double fs;
        int widener, delay, limiter;
        int combs[6];
        int allPasses[3];
    };
    const Case cases[] = {
        { 48000.0, 1920, 52800, 260, { 1214, 1293, 1389, 1475, 1547, 1622 }, { 605, 480, 371 } },
        { 44100.0, 1764, 48510, 260, { 1116, 1188, 1277, 1356, 1422, 1491 }, { 556, 441, 341 } },
        { 22050.0, 882, 24255, 260, { 558, 594, 638, 678, 711, 745 }, { 278, 220, 170 } },
        { 50.0, 4, 55, 260, { 1, 1, 1, 1, 1, 1 }, { 1, 1, 1 } }, // the minimum lengths
    };
    for (const auto& c : cases)
    {
        KickEngine e;
        e.prepare(c.fs);
        EXPECT_EQ(e.widenerStage().line.size(), c.widener) << c.fs;
        EXPECT_EQ(e.delayStage().left.line.size(), c.delay) << c.fs;
        EXPECT_EQ(e.delayStage().right.line.size(), c.delay) << c.fs;
        EXPECT_EQ(e.outputStage().limiterLine[0].size(), c.limiter) << c.fs;
        EXPECT_EQ(e.outputStage().limiterLine[1].size(), c.limiter) << c.fs;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(e.rumbleStage().combs[k].line.size(), c.combs[k]) << c.fs << " comb " << k + 1;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(e.rumbleStage().allPasses[k].size(), c.allPasses[k]) << c.fs << " all-pass " << k + 1;
    }
}

TEST(KickEngineFrame, OutputLagsByLatency)
{
    // A lone click panned hard left with the chain neutral: its first sound leaves the engine
    // exactly latencySamples() after the layer capture shows it.
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        EngineParams p = neutralChain(kickDefaults());
        p.layers[0].mute = true;
        p.layers[1].mute = true;
        KickEngine e = prepared(fs);
        const Rendered r = render(e, p, 2048);
        const auto firstNonZero = [](const std::vector<float>& x) {
            return static_cast<int>(std::find_if(x.begin(), x.end(), [](float v) { return std::fabs(v) > 0.0f; }) -
                                    x.begin());
        };
        EXPECT_EQ(firstNonZero(r.left) - firstNonZero(r.layer[2]), e.latencySamples()) << fs;
    }
}

TEST(KickEngineFrame, SecondTriggerFadesTheFirst)
{
    KickEngine e = prepared();
    const EngineParams p = kickDefaults();
    render(e, p, 150, { { 0, 36 }, { 100, 36 } }, 150);
    const float step = 1.0f / (48000.0f * 0.004f);
    EXPECT_TRUE(e.voice(0).active);
    EXPECT_EQ(e.voice(0).fadeStep, step);
    EXPECT_NEAR(e.voice(0).gain, 1.0f - 50.0f * step, 1e-5f);
    EXPECT_EQ(e.voice(0).sampleCount, 150.0);
    EXPECT_TRUE(e.voice(1).active);
    EXPECT_EQ(e.voice(1).gain, 1.0f);
    EXPECT_EQ(e.voice(1).sampleCount, 50.0);

    // 4 ms (192 samples) after the second trigger the first voice has faded out and stopped.
    render(e, p, 140, {}, 140);
    EXPECT_TRUE(e.voice(0).active);
    EXPECT_LT(e.voice(0).gain, 3.0f * step);
    render(e, p, 4, {}, 4);
    EXPECT_FALSE(e.voice(0).active);
    EXPECT_TRUE(e.voice(1).active);
}

TEST(KickEngineFrame, FourthTriggerStealsTheQuietestVoice)
{
    KickEngine e = prepared();
    const EngineParams p = kickDefaults();
    render(e, p, 40, { { 0, 36 }, { 10, 37 }, { 20, 38 }, { 30, 39 } }, 40);
    // At sample 30 voice 0 had faded longest: it restarts for note 39 at full gain, unfaded.
    EXPECT_EQ(e.voice(0).note, 39);
    EXPECT_EQ(e.voice(0).sampleCount, 10.0);
    EXPECT_EQ(e.voice(0).gain, 1.0f);
    EXPECT_EQ(e.voice(0).fadeStep, 0.0f);
    // The others fade; voice 1 keeps the step it got at sample 20.
    const float step = 1.0f / (48000.0f * 0.004f);
    EXPECT_NEAR(e.voice(1).gain, 1.0f - 20.0f * step, 1e-5f);
    EXPECT_NEAR(e.voice(2).gain, 1.0f - 10.0f * step, 1e-5f);
    EXPECT_EQ(e.triggerCount(), 4u);
}

TEST(KickEngineFrame, EventsFireInListOrder)
{
    // The second event's offset lies before the first's: it fires together with it.
    KickEngine e = prepared();
    const Rendered r = render(e, kickDefaults(), 512, { { 100, 40 }, { 0, 50 } });
    EXPECT_EQ(peakOf(r.layer[0], 0, 100), 0.0f);
    EXPECT_GT(std::fabs(r.layer[0][100]), 0.0f);
    EXPECT_EQ(e.voice(0).note, 40);
    EXPECT_EQ(e.voice(1).note, 50);
    EXPECT_EQ(e.voice(1).sampleCount, 412.0);
    EXPECT_FALSE(e.voice(0).active); // the second event faded the first out over 192 samples
    EXPECT_EQ(e.voice(0).sampleCount, 193.0);
}

TEST(KickEngineFrame, EventPastTheBlockSoundsInTheNextBlock)
{
    KickEngine e = prepared();
    const EngineParams p = kickDefaults();
    const Rendered r = render(e, p, kBlock, { { 600, 36 } });
    for (const auto& l : r.layer)
        EXPECT_EQ(peakOf(l), 0.0f);
    EXPECT_TRUE(e.voice(0).active);
    EXPECT_EQ(e.voice(0).sampleCount, 0.0);
    const Rendered next = render(e, p, kBlock, {});
    EXPECT_GT(std::fabs(next.layer[0][0]), 0.1f); // 90° body phase: the kick is audible at once
}

TEST(KickEngineFrame, ZeroLengthBlockStartsAVoice)
{
    KickEngine e = prepared();
    EngineMeters m;
    e.meters = &m;
    for (int c = 0; c < EngineMeters::NumFloatCells; ++c)
    {
        if (c != EngineMeters::OutRmsL && c != EngineMeters::OutRmsR)
            m.raise(c, 0.5f);
    }
    const TriggerEvent ev { 0, 36 };
    e.render(nullptr, nullptr, 0, kickDefaults(), &ev, 1, nullptr);
    EXPECT_TRUE(e.voice(0).active);
    EXPECT_EQ(e.voice(0).sampleCount, 0.0);
    EXPECT_EQ(m.triggerCount.load(), 1);
    for (int c = 0; c < EngineMeters::NumFloatCells; ++c)
    {
        if (c != EngineMeters::OutRmsL && c != EngineMeters::OutRmsR)
        {
            EXPECT_EQ(m.cells[c].load(), 0.5f) << "cell " << c;
        }
    }
}

TEST(KickEngineFrame, MeterCellOperations)
{
    EngineMeters m;
    m.raise(EngineMeters::L1Peak, 0.3f);
    m.raise(EngineMeters::L1Peak, 0.2f); // never lowered
    EXPECT_EQ(m.cells[EngineMeters::L1Peak].load(), 0.3f);
    m.raise(EngineMeters::L1Peak, 0.7f);
    EXPECT_EQ(m.take(EngineMeters::L1Peak), 0.7f);
    EXPECT_EQ(m.cells[EngineMeters::L1Peak].load(), 0.0f); // taking restarts the accumulation
    m.raise(EngineMeters::L1Peak, 0.1f);
    EXPECT_EQ(m.take(EngineMeters::L1Peak), 0.1f);
}

TEST(KickEngineFrame, PublishesLayerPeaksAndTriggers)
{
    KickEngine e = prepared();
    EngineMeters m;
    e.meters = &m;
    const EngineParams p = kickDefaults();
    const Rendered r = render(e, p, 4096, { { 0, 36 }, { 3000, 36 } });
    EXPECT_EQ(m.triggerCount.load(), 2);
    EXPECT_EQ(e.triggerCount(), 2u);
    // A lone voice's peak is the capture's peak; across the 4 ms overlap each voice counts alone.
    for (int k = 0; k < kNumLayers; ++k)
    {
        EXPECT_GE(m.cells[k].load(), peakOf(r.layer[k], 0, 3000)) << "layer " << k + 1;
        EXPECT_GT(m.cells[k].load(), 0.0f);
    }
    EXPECT_EQ(m.take(EngineMeters::L1Peak), peakOf(r.layer[0], 0, 3000)); // the body peaks early
    EXPECT_GE(m.cells[EngineMeters::OutRmsL].load(), 0.0f);

    // Without a meter block the engine renders the same audio and publishes nothing.
    KickEngine quiet = prepared();
    const Rendered q = render(quiet, p, 4096, { { 0, 36 }, { 3000, 36 } });
    EXPECT_EQ(q.left, r.left);
    EXPECT_EQ(q.right, r.right);
    EXPECT_EQ(q.layer[2], r.layer[2]);
}

TEST(KickEngineFrame, LayerPeaksAreTheBlocksLargestMagnitudes)
{
    // Block by block, a lone voice's peak cells hold the largest magnitude of each layer in that
    // block, at block sizes that leave every remainder of a run in four, and at every position of
    // a run (a kick late in a block starts a short run).
    for (const int block : { 1, 2, 3, 5, 7, 61, 255, 257, 1023 })
    {
        KickEngine e = prepared();
        EngineMeters m;
        e.meters = &m;
        const EngineParams p = kickDefaults();
        const int kickAt = block / 2;
        const int total = 3 * block + 700;
        std::vector<float> layer[kNumLayers];
        std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
        for (auto& l : layer)
            l.assign(static_cast<size_t>(block), 0.0f);
        for (int pos = 0; pos < total; pos += block)
        {
            LayerCapture cap;
            for (int k = 0; k < kNumLayers; ++k)
                cap.layer[k] = layer[k].data();
            const TriggerEvent kick { kickAt, 36 };
            e.render(left.data(), right.data(), block, p, &kick, pos == 0 ? 1 : 0, &cap);
            for (int k = 0; k < kNumLayers; ++k)
                ASSERT_EQ(m.take(EngineMeters::L1Peak + k), peakOf(layer[k]))
                    << block << " at " << pos << ", layer " << k + 1;
        }
    }
}

TEST(KickEngineFrame, SoloAndMute)
{
    struct Case
    {
        const char* what;
        bool mute[3];
        bool solo[3];
        bool audible[3];
    };
    const Case cases[] = {
        { "all", { false, false, false }, { false, false, false }, { true, true, true } },
        { "L1 muted", { true, false, false }, { false, false, false }, { false, true, true } },
        { "L2 solo", { false, false, false }, { false, true, false }, { false, true, false } },
        { "L2 solo beats its mute", { false, true, false }, { false, true, false }, { false, true, false } },
        { "L1 and L3 solo", { false, false, false }, { true, false, true }, { true, false, true } },
        { "all muted", { true, true, true }, { false, false, false }, { false, false, false } },
    };
    for (const auto& c : cases)
    {
        EngineParams p = kickDefaults();
        for (int k = 0; k < kNumLayers; ++k)
        {
            p.layers[k].mute = c.mute[k];
            p.layers[k].solo = c.solo[k];
        }
        KickEngine e = prepared();
        EngineMeters m;
        e.meters = &m;
        const Rendered r = render(e, p, 4096);
        for (int k = 0; k < kNumLayers; ++k)
        {
            EXPECT_EQ(peakOf(r.layer[k]) > 0.0f, c.audible[k]) << c.what << ", layer " << k + 1;
            EXPECT_EQ(m.cells[k].load() > 0.0f, c.audible[k]) << c.what << ", cell " << k;
        }
        if (!c.audible[0] && !c.audible[1] && !c.audible[2])
        {
            EXPECT_EQ(peakOf(r.left) + peakOf(r.right), 0.0f) << c.what;
        }
    }

    // Soloing L2 and muting the others reach the output identically.
    EngineParams solo = kickDefaults();
    solo.layers[1].solo = true;
    EngineParams muted = kickDefaults();
    muted.layers[0].mute = true;
    muted.layers[2].mute = true;
    KickEngine a = prepared(), b = prepared();
    const Rendered ra = render(a, solo, 8192), rb = render(b, muted, 8192);
    EXPECT_EQ(ra.left, rb.left);
    EXPECT_EQ(ra.right, rb.right);
    EXPECT_GT(peakOf(ra.left), 0.0f);
}

TEST(KickEngineFrame, CapturesAreZeroWhereNoLayerReachesThem)
{
    // A layer's capture holds +0 in every run its layer does not reach, not the last run's sound:
    // after the kick ends, and from the block on in which the layer is muted.
    struct Case
    {
        const char* what;
        int mutedLayer; // −1: none
        int muteFromBlock;
        int zeroFrom; // sample from which the checked layers capture only +0
    };
    const Case cases[] = { { "after the kick's end", -1, 0, 6000 },
                           { "L1 muted from the second block", 0, 1, kBlock },
                           { "L3 muted from the fourth block", 2, 3, 3 * kBlock } };
    constexpr int kTotal = 8192;
    for (const auto& c : cases)
    {
        EngineParams p = kickDefaults();
        p.layers[0].decay = p.layers[1].decay = 0.05f; // the kick ends before 5000
        p.layers[2].decay = 0.005f;
        KickEngine e = prepared();
        Rendered r;
        r.left.resize(kTotal);
        r.right.resize(kTotal);
        for (auto& l : r.layer)
            l.assign(kTotal, -1.0f);
        for (int pos = 0, block = 0; pos < kTotal; pos += kBlock, ++block)
        {
            if (c.mutedLayer >= 0)
                p.layers[c.mutedLayer].mute = block >= c.muteFromBlock;
            LayerCapture cap;
            for (int k = 0; k < kNumLayers; ++k)
                cap.layer[k] = r.layer[k].data() + pos;
            const TriggerEvent ev { 0, 36 };
            e.render(r.left.data() + pos, r.right.data() + pos, kBlock, p, &ev, pos == 0 ? 1 : 0, &cap);
        }
        for (int k = 0; k < kNumLayers; ++k)
        {
            if (c.mutedLayer >= 0 && k != c.mutedLayer)
                continue;
            EXPECT_GT(peakOf(r.layer[k], 0, static_cast<size_t>(c.zeroFrom)), 0.0f) << c.what << ", layer " << k + 1;
            for (size_t i = static_cast<size_t>(c.zeroFrom); i < kTotal; ++i)
            {
                const float x = r.layer[k][i];
                ASSERT_TRUE(std::fpclassify(x) == FP_ZERO && !std::signbit(x))
                    << c.what << ", layer " << k + 1 << ", sample " << i;
            }
        }
    }
}

TEST(KickEngineFrame, PanGains)
{
    EngineParams p = neutralChain(kickDefaults());
    for (auto& l : p.layers)
        l.pan = -1.0f;
    KickEngine e = prepared();
    const Rendered r = render(e, p, 8192);
    EXPECT_GT(peakOf(r.left), 0.1f);
    EXPECT_EQ(peakOf(r.right), 0.0f);

    for (auto& l : p.layers)
        l.pan = 1.0f;
    KickEngine e2 = prepared();
    const Rendered r2 = render(e2, p, 8192);
    // cos(π/2) is not exactly 0 in float: the far side gets a trace only.
    EXPECT_LT(peakOf(r2.left), 1e-6f);
    EXPECT_GT(peakOf(r2.right), 0.1f);

    // A centred layer reaches both sides at unity: the chain sees 0.7 × the layer sum on each.
    for (auto& l : p.layers)
        l.pan = 0.0f;
    p.layers[0].vol = 0.3f;
    p.layers[1].mute = true;
    p.layers[2].mute = true;
    KickEngine e3 = prepared();
    const Rendered r3 = render(e3, p, 8192);
    const size_t lag = static_cast<size_t>(e3.latencySamples());
    for (size_t i = 0; i + lag < r3.left.size(); i += 97)
    {
        EXPECT_NEAR(r3.left[i + lag], 0.7f * r3.layer[0][i], 1e-6f) << i;
        EXPECT_EQ(r3.left[i + lag], r3.right[i + lag]);
    }
}

TEST(KickEngineFrame, CaptureMatchesAStandaloneVoice)
{
    // The engine's captures are the voice's own layer values, with the noise of the first seed.
    const EngineParams p = kickDefaults();
    KickEngine e = prepared();
    const Rendered r = render(e, p, 3000);

    VoiceBlock b;
    b.set(p, 48000.0f);
    KickVoice v;
    v.start(36, b);
    v.noiseState = reference::noiseSeed(1);
    for (size_t i = 0; i < 3000; ++i)
    {
        if (i % kBlock == 0)
            v.beginBlock(b);
        const reference::LayerValues lv = reference::sample(v, b);
        for (int k = 0; k < kNumLayers; ++k)
            ASSERT_EQ(r.layer[k][i], lv.v[k]) << "layer " << k + 1 << " sample " << i;
    }

    // Null layer pointers are skipped.
    KickEngine e2 = prepared();
    std::vector<float> left(512), right(512), l2(512, -1.0f);
    LayerCapture only2;
    only2.layer[1] = l2.data();
    const TriggerEvent ev { 0, 36 };
    e2.render(left.data(), right.data(), 512, p, &ev, 1, &only2);
    EXPECT_EQ(l2, std::vector<float>(r.layer[1].begin(), r.layer[1].begin() + 512));
}

TEST(KickEngineFrame, NoiseSeedsPerTrigger)
{
    // Successive kicks of one engine differ in their noise; fresh engines repeat each other.
    const EngineParams p = kickDefaults();
    KickEngine e = prepared();
    constexpr int kWholeKick = 43000;
    const Rendered first = render(e, p, kWholeKick);
    const Rendered second = render(e, p, kWholeKick);
    EXPECT_NE(first.layer[2], second.layer[2]);
    EXPECT_EQ(first.layer[0], second.layer[0]);

    KickEngine f = prepared();
    const Rendered again = render(f, p, kWholeKick);
    EXPECT_EQ(again.layer[2], first.layer[2]);
    EXPECT_EQ(again.left, first.left);

    // prepare resets the voices but keeps counting triggers, so the next kick's noise is new.
    f.prepare(48000.0);
    EXPECT_EQ(f.triggerCount(), 1u);
    EXPECT_FALSE(f.voice(0).active);
    const Rendered afterPrepare = render(f, p, kWholeKick);
    EXPECT_EQ(afterPrepare.layer[2], second.layer[2]);
}

TEST(KickEngineFrame, BlockSizeDoesNotChangeTheKick)
{
    // Per-block values are constant here, so 64- and 512-sample blocks render the same samples.
    const EngineParams p = kickDefaults();
    KickEngine a = prepared(), b = prepared();
    const Rendered ra = render(a, p, 6000, { { 0, 36 } }, 512);
    const Rendered rb = render(b, p, 6000, { { 0, 36 } }, 64);
    EXPECT_EQ(ra.layer[0], rb.layer[0]);
    EXPECT_EQ(ra.layer[2], rb.layer[2]);
    EXPECT_EQ(ra.left, rb.left);
}

// The block designs are kept while the parameters stay the same; a new rate must still redesign
// every stage. Both engines share their history (triggers, write positions), but only one of them
// rendered these parameters before the prepare.
TEST(KickEngineFrame, APrepareAtANewRateRedesignsWithTheSameParameters)
{
    EngineParams p = kickDefaults();
    p.odMix = 0.6f;
    p.bcCutoff = 5000.0f;
    p.bcRate = 20000.0f;
    p.rbAmount = 0.5f;
    p.stWidth = 0.4f;
    p.stWet = 0.3f;
    p.eqLow = 3.0f;
    p.eqHigh = -2.0f;
    EngineParams before = p;
    before.rbDecay = 0.2f;
    for (const double rate : { 96000.0, 44100.0 })
    {
        KickEngine kept = prepared(48000.0), changed = prepared(48000.0);
        render(kept, p, 3000);
        render(changed, before, 3000);
        kept.prepare(rate);
        changed.prepare(rate);
        const Rendered a = render(kept, p, 6000);
        const Rendered b = render(changed, p, 6000);
        EXPECT_EQ(a.left, b.left) << rate;
        EXPECT_EQ(a.right, b.right) << rate;
    }
}

TEST(KickEngineFrame, MatchesThePlainSampleBySampleChain)
{
    EngineParams p = kickDefaults();
    p.fixedNote = false;
    p.layers[0].pan = -0.4f;
    p.layers[2].pan = 0.7f;
    p.odMix = 0.6f;
    p.odMode = 3;
    p.bcCrush = 0.3f;
    p.bcRate = 30000.0f;
    p.bcCutoff = 7000.0f;
    p.bcSoftclip = true;
    p.rbAmount = 0.5f;
    p.stWidth = 0.6f;
    p.stWet = 0.4f;
    p.stTime = 30.0f;
    p.eqLow = 3.0f;
    p.eqHighMid = -4.0f;
    p.eqHigh = 2.0f;
    p.lmDrive = 9.0f;

    KickEngine engine;
    engine.prepare(44100.0);
    reference::PlainEngine plain;
    plain.prepare(44100.0f);

    // Blocks of changing sizes, triggers inside and past blocks, steals and a zero-length block.
    const int sizes[] = { 512, 300, 0, 1, 777, 64, 512, 512, 1000, 256, 2048, 4096, 4096, 4096 };
    const std::vector<TriggerEvent> events[] = {
        { { 0, 36 } }, { { 10, 48 }, { 20, 30 } }, { { 0, 40 } }, {}, { { 600, 45 }, { 5, 36 } }, {}, { { 100, 36 } }
    };
    std::vector<float> l1(4096), r1(4096), l2(4096), r2(4096);
    int at = 0;
    for (size_t b = 0; b < std::size(sizes); ++b)
    {
        const int n = sizes[b];
        const std::vector<TriggerEvent> ev = b < std::size(events) ? events[b] : std::vector<TriggerEvent> {};
        if (b == 8)
            p.layers[1].decay = 0.3f; // a decay change while kicks sound
        engine.render(l1.data(), r1.data(), n, p, ev.data(), static_cast<int>(ev.size()), nullptr);
        plain.render(l2.data(), r2.data(), n, p, ev.data(), static_cast<int>(ev.size()));
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ(l1[static_cast<size_t>(i)], l2[static_cast<size_t>(i)]) << "left, sample " << at + i;
            ASSERT_EQ(r1[static_cast<size_t>(i)], r2[static_cast<size_t>(i)]) << "right, sample " << at + i;
        }
        at += n;
    }
    EXPECT_GT(peakOf(l1), 0.0f);
}
