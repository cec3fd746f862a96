#include "StageTestSignals.h"
#include "engine/LineTaps.h"
#include "engine/Stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float kFs = 48000.0f;

std::vector<float> sine(int n, float hz, float amp)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = amp * std::sin(dsp::kTwoPi * hz * static_cast<float>(i) / kFs);
    return v;
}

std::vector<float> zeros(int n)
{
    return std::vector<float>(static_cast<size_t>(n), 0.0f);
}

float peakIn(const std::vector<float>& v, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < to && i < v.size(); ++i)
        p = std::max(p, std::fabs(v[i]));
    return p;
}

size_t argPeak(const std::vector<float>& v, size_t from, size_t to)
{
    size_t best = from;
    for (size_t i = from; i < to && i < v.size(); ++i)
        if (std::fabs(v[i]) > std::fabs(v[best]))
            best = i;
    return best;
}

template <typename Stage>
void start(Stage& s, const EngineParams& p, float fs = kFs)
{
    s.prepare(fs);
    s.reset();
    s.beginBlock(p, fs);
}
} // namespace

// ---- Rumble ----

namespace
{
EngineParams rumbleOn(float duck)
{
    EngineParams p;
    p.rbAmount = 1.0f;
    p.rbDecay = 0.8f;
    p.rbLowpass = 400.0f;
    p.rbDuck = duck;
    return p;
}

std::vector<float> kickBurst(int n)
{
    auto v = sine(n, 55.0f, 0.9f);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] *= std::exp(-static_cast<float>(i) / (0.05f * kFs));
    return v;
}
} // namespace

TEST(RumbleStage, DelayLengthsFollowTheSampleRate)
{
    RumbleStage r;
    r.prepare(48000.0f);
    const int combs[] = { 1214, 1293, 1389, 1475, 1547, 1622 };
    const int allPasses[] = { 605, 480, 371 };
    for (int i = 0; i < RumbleStage::kNumCombs; ++i)
        EXPECT_EQ(r.combs[i].line.size(), combs[i]);
    for (int i = 0; i < RumbleStage::kNumAllPasses; ++i)
        EXPECT_EQ(r.allPasses[i].size(), allPasses[i]);
    r.prepare(44100.0f);
    EXPECT_EQ(r.combs[0].line.size(), 1116);
    EXPECT_EQ(r.combs[5].line.size(), 1491);
}

TEST(RumbleStage, OffLeavesSignalAndFreezesTheTail)
{
    EngineParams off = rumbleOn(0.0f);
    off.rbAmount = 0.0005f;
    const auto kick = kickBurst(4800);
    const auto other = noise(3000, 0.5f);
    const auto silence = zeros(6000);

    RumbleStage paused;
    start(paused, rumbleOn(0.0f));
    run(paused, kick, kick);
    paused.beginBlock(off, kFs);
    const auto passed = run(paused, other, other);
    EXPECT_EQ(passed.l, other);
    EXPECT_EQ(passed.r, other);
    // Switched on again, it replays what it held; the follower has run meanwhile, but duck is 0.
    paused.beginBlock(rumbleOn(0.0f), kFs);
    const auto resumed = run(paused, silence, silence);

    RumbleStage direct;
    start(direct, rumbleOn(0.0f));
    run(direct, kick, kick);
    const auto expected = run(direct, silence, silence);
    EXPECT_EQ(resumed.l, expected.l);
    EXPECT_GT(peakIn(expected.l, 0, expected.l.size()), 1e-3f); // there is a tail to replay
    EXPECT_EQ(resumed.l, resumed.r);                            // added equally to both sides
}

TEST(RumbleStage, DuckSilencesTheTailWhileTheKickIsLoud)
{
    // 200 ms (11 cycles) of a loud 55 Hz tone, then silence: the follower stays above 1/2.2 during the tone.
    const int loud = 9600;
    auto in = sine(loud + 24000, 55.0f, 0.8f);
    std::fill(in.begin() + loud, in.end(), 0.0f);

    auto tail = [&](float duck)
    {
        RumbleStage r;
        start(r, rumbleOn(duck));
        const auto out = run(r, in, in);
        std::vector<float> added(out.l.size());
        for (size_t i = 0; i < added.size(); ++i)
            added[i] = out.l[i] - in[i];
        return added;
    };
    const auto ducked = tail(1.0f);
    const auto open = tail(0.0f);
    const auto loudEnd = static_cast<size_t>(loud);

    EXPECT_GT(peakIn(open, 1000, loudEnd), 1e-3f);
    EXPECT_EQ(peakIn(ducked, 480, loudEnd), 0.0f);
    // The follower falls from about 0.78 to 1/2.2 in about 140 ms * ln(0.78 * 2.2) = 75 ms, then the tail returns.
    const auto release = static_cast<size_t>(0.06f * kFs);
    EXPECT_EQ(peakIn(ducked, loudEnd, loudEnd + release), 0.0f);
    EXPECT_GT(peakIn(ducked, loudEnd + static_cast<size_t>(0.1f * kFs), ducked.size()), 1e-4f);
}

// Before its first prepare the stage has no lines: a run passes through unchanged (and returns).
TEST(RumbleStage, UnpreparedRunPassesThrough)
{
    RumbleStage st;
    st.beginBlock(rumbleOn(0.0f), kFs);
    std::vector<float> l(64, 0.5f), r(64, -0.25f);
    st.processRun(l.data(), r.data(), 64);
    EXPECT_EQ(l, std::vector<float>(64, 0.5f));
    EXPECT_EQ(r, std::vector<float>(64, -0.25f));
}

// ---- Widener ----

// The chain runs Rumble over whole runs, which it takes in pieces no longer than its shortest comb:
// the same samples as one at a time, ducked or not, switched off now and then (the follower runs on),
// over every run length up to the longest, with lines shorter than a run at low rates and every
// line wrapping inside runs.
TEST(RumbleStage, RunFormEqualsSampleBySample)
{
    std::vector<int> everyLength(RumbleStage::kMaxRun);
    for (size_t i = 0; i < everyLength.size(); ++i)
        everyLength[i] = static_cast<int>(i) + 1;
    struct Case
    {
        float fs;
        float duck;
        std::vector<int> lengths;
    };
    const Case cases[] = {
        { 48000.0f, 0.0f, { 1, 7, 64, 256, 13, 130, 2 } },
        { 48000.0f, 1.0f, everyLength },
        { 44100.0f, 0.0f, everyLength },
        { 8000.0f, 1.0f, everyLength },    // combs of 202 to 270 samples, all-passes of 61 to 100
        { 50.0f, 0.0f, { 1, 3, 256, 5 } }, // every line one sample long
    };
    for (const auto& c : cases)
    {
        int total = 0;
        for (const int n : c.lengths)
            total += n;
        total = std::max(total, 6000);
        std::vector<float> l = noise(total, 0.9f, 3u), r = noise(total, 0.9f, 4u);
        for (size_t i = static_cast<size_t>(total) * 2 / 5; i < l.size(); ++i)
            l[i] = r[i] = 0.0f; // the tail rings on alone
        const EngineParams on = rumbleOn(c.duck);
        EngineParams off = on;
        off.rbAmount = 0.0f;

        RumbleStage one, runs;
        start(one, on, c.fs);
        start(runs, on, c.fs);
        Stereo a { l, r }, b { l, r };
        size_t k = 0;
        for (int at = 0, piece = 0; at < total; ++piece, k = (k + 1) % c.lengths.size())
        {
            const int n = std::min(c.lengths[k], total - at);
            const EngineParams& p = piece % 5 == 3 ? off : on;
            one.beginBlock(p, c.fs);
            runs.beginBlock(p, c.fs);
            for (int j = at; j < at + n; ++j)
                one.process(a.l[static_cast<size_t>(j)], a.r[static_cast<size_t>(j)]);
            runs.processRun(b.l.data() + at, b.r.data() + at, n);
            at += n;
        }
        EXPECT_TRUE(sameSamples(a.l, b.l)) << c.fs << " Hz, duck " << c.duck;
        EXPECT_TRUE(sameSamples(a.r, b.r)) << c.fs << " Hz, duck " << c.duck;
        EXPECT_NE(b.l, l) << c.fs << " Hz: a tail to compare";
    }
}

TEST(WidenerStage, NarrowWidthIsAnExactBypass)
{
    const auto l = noise(3000, 0.7f);
    const auto r = noise(3000, 0.7f, 9u);
    for (float width : { 0.0f, 0.001f })
    {
        EngineParams p;
        p.stWidth = width;
        WidenerStage w;
        start(w, p);
        const auto out = run(w, l, r);
        EXPECT_EQ(out.l, l);
        EXPECT_EQ(out.r, r);
        EXPECT_EQ(w.lfoPhase, 0.0f);
    }
}

TEST(WidenerStage, KeepsMonoLowsMonoAndWidensHighs)
{
    EngineParams p;
    p.stWidth = 0.5f;
    WidenerStage w;
    start(w, p);
    const auto low = sine(9600, 20.0f, 0.8f);
    const auto out = run(w, low, low);
    float dev = 0.0f;
    for (size_t i = 4800; i < low.size(); ++i)
        dev = std::max({ dev, std::fabs(out.l[i] - low[i]), std::fabs(out.r[i] - low[i]) });
    EXPECT_LT(dev, 0.03f * 0.8f);

    // Content above the split only on the left gains a right-channel part.
    p.stWidth = 1.0f;
    WidenerStage w2;
    start(w2, p);
    const auto high = sine(9600, 3000.0f, 0.5f);
    const auto wide = run(w2, high, zeros(9600));
    EXPECT_GT(peakIn(wide.r, 4800, 9600), 0.2f);
}

// The run forms' taps against the line's own read, over read points across and past both ends
// of short and long lines, and the wrap where a tiny negative read point rounds up to the length.
TEST(LineTap, ReadsAsTheDelayLine)
{
    for (const int n : { 4, 5, 37, 1920, 52800 })
    {
        dsp::DelayLine line;
        line.resize(n);
        const auto content = noise(n, 1.0f, static_cast<uint32_t>(n));
        for (const float v : content)
            line.write(v);
        std::vector<int32_t> pos;
        std::vector<float> d;
        uint32_t seed = 77u;
        for (int k = 0; k < 2000; ++k)
        {
            const int32_t p = static_cast<int32_t>(dsp::noiseStep(seed) * 0.5f * static_cast<float>(n) +
                                                   0.5f * static_cast<float>(n)) %
                              n;
            const float span = static_cast<float>(n) + 4.0f;
            const float choices[] = { (0.5f * dsp::noiseStep(seed) + 0.5f) * span - 2.0f,
                                      std::nextafter(static_cast<float>(p), 1e9f), // r just below 0
                                      static_cast<float>(p) + 1e-3f,
                                      static_cast<float>(n - 2) + 0.5f * dsp::noiseStep(seed),
                                      1.0f + 0.5f * dsp::noiseStep(seed),
                                      k % 2 == 0 ? INFINITY : NAN };
            pos.push_back(p);
            d.push_back(choices[k % 6]);
        }
        LineTapRun taps;
        for (size_t at = 0; at < d.size(); at += LineTapRun::kMax)
        {
            const int count = static_cast<int>(std::min<size_t>(LineTapRun::kMax - 3, d.size() - at));
            taps.set(n, pos.data() + at, d.data() + at, count);
            for (int k = 0; k < count; ++k)
            {
                const size_t q = at + static_cast<size_t>(k);
                line.pos = pos[q];
                const float want = line.read(d[q]);
                const float one = LineTap::at(n, static_cast<float>(n - 2), pos[q], d[q]).read(line.buf.data());
                ASSERT_TRUE(sameSamples({ want }, { one })) << "n " << n << " pos " << pos[q] << " d " << d[q];
                ASSERT_TRUE(sameSamples({ want }, { taps.read(line.buf.data(), k) }))
                    << "n " << n << " pos " << pos[q] << " d " << d[q] << " lane " << k % 4;
            }
        }
    }
}

namespace
{
// Everything a stage carries from one sample to the next, bit for bit.
::testing::AssertionResult sameState(const WidenerStage& a, const WidenerStage& b)
{
    if (!sameSamples(a.line.buf, b.line.buf))
        return ::testing::AssertionFailure() << "line: " << sameSamples(a.line.buf, b.line.buf).message();
    if (a.line.pos != b.line.pos)
        return ::testing::AssertionFailure() << "positions " << a.line.pos << " and " << b.line.pos;
    if (!sameSamples({ a.splitState[0], a.splitState[1], a.lfoPhase },
                     { b.splitState[0], b.splitState[1], b.lfoPhase }))
        return ::testing::AssertionFailure() << "split states or LFO phase";
    return ::testing::AssertionSuccess();
}
} // namespace

// The chain runs the Widener over whole runs: the same samples and the same state as one sample
// at a time, over runs of every length the engine passes and a few longer than the run form's
// scratch, at rates down to the shortest line (where the taps clamp at one sample).
TEST(WidenerStage, RunFormEqualsSampleBySample)
{
    struct Case
    {
        float fs;
        float width;
        bool equalChannels;
    };
    const Case cases[] = {
        { 48000.0f, 1.0f, false }, { 48000.0f, 0.4f, true }, { 44100.0f, 0.7f, false }, { 192000.0f, 0.2f, false },
        { 50.0f, 1.0f, false },    { 1000.0f, 0.6f, true },  { 48000.0f, 0.0f, false }, // off: leaves all alone
    };
    auto lengths = everyRunLength();
    lengths.insert(lengths.end(), { 257, 600, 513 });
    const auto l = noise(40000, 0.9f, 21u);
    const auto r = noise(40000, 0.9f, 22u);
    for (const auto& c : cases)
    {
        EngineParams p;
        p.stWidth = c.width;
        const auto& right = c.equalChannels ? l : r;
        WidenerStage one, runs;
        for (WidenerStage* w : { &one, &runs })
        {
            start(*w, p, c.fs);
            w->line.pos = 3 % w->line.size(); // not where a reset leaves it
        }
        const Stereo a = run(one, l, right);
        const Stereo b = runInPieces(runs, l, right, lengths);
        EXPECT_TRUE(sameSamples(a.l, b.l)) << c.fs << " width " << c.width;
        EXPECT_TRUE(sameSamples(a.r, b.r)) << c.fs << " width " << c.width;
        EXPECT_TRUE(sameState(one, runs)) << c.fs << " width " << c.width;
    }
}

// ---- Delay ----

namespace
{
EngineParams delayOn(float timeMs, float feedback)
{
    EngineParams p;
    p.stTime = timeMs;
    p.stFeedback = feedback;
    p.stWet = 1.0f;
    return p;
}

Stereo clickThroughDelay(const EngineParams& p, int n)
{
    DelayStage d;
    start(d, p);
    auto in = zeros(n);
    in[0] = 1.0f;
    auto out = run(d, in, in);
    out.l[0] -= 1.0f; // keep only the echoes
    out.r[0] -= 1.0f;
    return out;
}
} // namespace

TEST(DelayStage, PingPongEchoTiming)
{
    const size_t t = 4800; // 100 ms
    const auto out = clickThroughDelay(delayOn(100.0f, 0.5f), 16000);
    EXPECT_EQ(peakIn(out.l, 0, t), 0.0f);
    EXPECT_EQ(peakIn(out.r, 0, 2 * t), 0.0f);
    const size_t firstLeft = argPeak(out.l, 0, t + t / 2);
    const size_t firstRight = argPeak(out.r, 0, 2 * t + t / 2);
    const size_t secondLeft = argPeak(out.l, 2 * t + t / 2, 3 * t + t / 2);
    EXPECT_GE(firstLeft, t);
    EXPECT_LE(firstLeft, t + 2);
    EXPECT_GE(firstRight, 2 * t);
    EXPECT_LE(firstRight, 2 * t + 3);
    EXPECT_GE(secondLeft, 3 * t);
    EXPECT_LE(secondLeft, 3 * t + 4);
    EXPECT_GT(std::fabs(out.l[firstLeft]), 0.3f);
}

TEST(DelayStage, EchoesScaleWithFeedback)
{
    const size_t t = 2400; // 50 ms
    const auto lo = clickThroughDelay(delayOn(50.0f, 0.3f), 8000);
    const auto hi = clickThroughDelay(delayOn(50.0f, 0.6f), 8000);
    EXPECT_FLOAT_EQ(peakIn(lo.l, 0, t + t / 2), peakIn(hi.l, 0, t + t / 2));
    EXPECT_NEAR(peakIn(hi.r, 0, 2 * t + t / 2) / peakIn(lo.r, 0, 2 * t + t / 2), 2.0f, 1e-4f);
    const size_t w0 = 2 * t + t / 2;
    const size_t w1 = 3 * t + t / 2;
    EXPECT_NEAR(peakIn(hi.l, w0, w1) / peakIn(lo.l, w0, w1), 4.0f, 1e-3f);
}

TEST(DelayStage, OffFlushesTheLines)
{
    const int lineLength = static_cast<int>(kFs * 1.1f);
    DelayStage d;
    start(d, delayOn(300.0f, 0.9f));
    auto in = zeros(500);
    in[0] = 1.0f;
    run(d, in, in);

    EngineParams off = delayOn(300.0f, 0.9f);
    off.stWet = 0.0f;
    d.beginBlock(off, kFs);
    const auto quiet = noise(lineLength, 0.5f);
    EXPECT_EQ(run(d, quiet, quiet).l, quiet);

    d.beginBlock(delayOn(300.0f, 0.9f), kFs);
    const auto silence = run(d, zeros(lineLength), zeros(lineLength));
    // Only what the band filters still held when the Delay went off comes back, far below audibility.
    EXPECT_LT(peakIn(silence.l, 0, silence.l.size()), 1e-5f);
    EXPECT_LT(peakIn(silence.r, 0, silence.r.size()), 1e-5f);
}

TEST(DelayStage, TimeJumpGlides)
{
    DelayStage d;
    start(d, delayOn(100.0f, 0.0f));
    d.beginBlock(delayOn(200.0f, 0.0f), kFs);
    // About 2000 samples of time constant: after 2000 samples 1 - 1/e of the jump is done.
    auto in = zeros(2000);
    run(d, in, in);
    EXPECT_NEAR(d.smoothedTime, 4800.0f + 4800.0f * (1.0f - std::exp(-1.0f)), 10.0f);
}

namespace
{
::testing::AssertionResult sameState(const DelayStage& a, const DelayStage& b)
{
    const DelayStage::Line* la[] = { &a.left, &a.right };
    const DelayStage::Line* lb[] = { &b.left, &b.right };
    for (int k = 0; k < 2; ++k)
    {
        if (!sameSamples(la[k]->line.buf, lb[k]->line.buf))
            return ::testing::AssertionFailure()
                   << "line " << k << ": " << sameSamples(la[k]->line.buf, lb[k]->line.buf).message();
        if (la[k]->line.pos != lb[k]->line.pos)
            return ::testing::AssertionFailure()
                   << "line " << k << " positions " << la[k]->line.pos << " and " << lb[k]->line.pos;
        if (!sameSamples({ la[k]->hpState, la[k]->lpState }, { lb[k]->hpState, lb[k]->lpState }))
            return ::testing::AssertionFailure() << "line " << k << " band filters";
    }
    if (!sameSamples({ a.smoothedTime }, { b.smoothedTime }))
        return ::testing::AssertionFailure() << "times " << a.smoothedTime << " and " << b.smoothedTime;
    return ::testing::AssertionSuccess();
}
} // namespace

// The chain runs the Delay over whole runs: the same samples and the same state as one sample at a
// time, over runs of every length the engine passes and a few longer than the scratch. Each case
// is a sequence of blocks: times that clamp at either end of the line, gliding jumps, the flush
// while off and the start from it.
TEST(DelayStage, RunFormEqualsSampleBySample)
{
    auto with = [](float timeMs, float feedback, float wet)
    {
        EngineParams p = delayOn(timeMs, feedback);
        p.stWet = wet;
        return p;
    };
    struct Case
    {
        const char* name;
        float fs;
        std::vector<EngineParams> blocks;
        bool equalChannels;
    };
    const Case cases[] = {
        { "steady", 48000.0f, { with(250.0f, 0.3f, 1.0f) }, false },
        { "jumps", 48000.0f, { with(40.0f, 0.8f, 0.6f), with(900.0f, 0.8f, 0.6f), with(15.0f, 0.5f, 1.0f) }, true },
        { "under one sample", 48000.0f, { with(0.01f, 0.9f, 1.0f), with(0.03f, 0.95f, 0.5f) }, false },
        { "past the line", 48000.0f, { with(1099.9f, 0.7f, 1.0f), with(1500.0f, 0.7f, 1.0f) }, false },
        { "off and on",
          44100.0f,
          { with(120.0f, 0.9f, 1.0f), with(120.0f, 0.9f, 0.0f), with(300.0f, 0.9f, 1.0f) },
          false },
        { "shortest line", 50.0f, { with(20.0f, 0.9f, 1.0f), with(1200.0f, 0.9f, 1.0f) }, false },
    };
    auto lengths = everyRunLength();
    lengths.insert(lengths.end(), { 257, 600, 513 });
    const auto l = noise(36000, 0.9f, 31u);
    const auto r = noise(36000, 0.9f, 32u);
    for (const auto& c : cases)
    {
        const auto& right = c.equalChannels ? l : r;
        DelayStage one, runs;
        for (DelayStage* d : { &one, &runs })
        {
            start(*d, c.blocks[0], c.fs);
            d->left.line.pos = d->right.line.pos = 5 % d->left.line.size(); // not where a reset leaves it
        }
        for (size_t k = 0; k < c.blocks.size(); ++k)
        {
            one.beginBlock(c.blocks[k], c.fs);
            runs.beginBlock(c.blocks[k], c.fs);
            const Stereo a = run(one, l, right);
            const Stereo b = runInPieces(runs, l, right, lengths);
            EXPECT_TRUE(sameSamples(a.l, b.l)) << c.name << " block " << k;
            EXPECT_TRUE(sameSamples(a.r, b.r)) << c.name << " block " << k;
            EXPECT_TRUE(sameState(one, runs)) << c.name << " block " << k;
        }
    }
}
