#include "ReferenceModel.h"
#include "common/KickTestParams.h"
#include "engine/KickVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float kFs = 48000.0f;

struct VoiceRun
{
    std::vector<float> layer[kNumLayers];
    int activeSamples = 0;
};

// Plays one kick from its start until it ends (or maxSamples).
VoiceRun play(const EngineParams& p, int note = 36, int maxSamples = 200000, uint32_t seed = 0x1234567u)
{
    VoiceBlock b;
    b.set(p, kFs);
    KickVoice v;
    v.start(note, b);
    v.noiseState = seed;
    VoiceRun run;
    while (v.active && run.activeSamples < maxSamples)
    {
        const reference::LayerValues lv = reference::sample(v, b);
        for (int k = 0; k < kNumLayers; ++k)
            run.layer[k].push_back(lv.v[k]);
        ++run.activeSamples;
    }
    return run;
}

// Phase increments of the three layers on the first sample of a kick.
struct FirstStep
{
    double phase[kNumLayers];
};

FirstStep firstStep(const EngineParams& p, int note)
{
    VoiceBlock b;
    b.set(p, kFs);
    KickVoice v;
    v.start(note, b);
    reference::sample(v, b);
    return { { v.phase[0], v.phase[1], v.phase[2] } };
}

// Rising zero crossings of x in [from, to).
int risingCrossings(const std::vector<float>& x, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            ++n;
    return n;
}
double correlation(const std::vector<float>& a, const std::vector<float>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return ab / std::sqrt(aa * bb);
}
} // namespace

TEST(KickVoice, ClearedAndStartStates)
{
    KickVoice v;
    EXPECT_FALSE(v.active);
    EXPECT_EQ(v.note, 36);
    EXPECT_EQ(v.length, 1e9);
    EXPECT_EQ(v.gain, 1.0f);
    EXPECT_EQ(v.fadeStep, 0.0f);
    EXPECT_EQ(v.noiseState, 0x9e3779b9u);
    EXPECT_EQ(v.noiseFilter2.c.k, 1.4f);
    EXPECT_EQ(v.noiseFilter3.c.k, 1.4f);

    VoiceBlock b;
    b.set(kickDefaults(), kFs);
    v.start(36, b);
    for (int i = 0; i < 100; ++i)
        reference::sample(v, b);
    v.fadeOut(0.01f);
    v.start(50, b);
    EXPECT_TRUE(v.active);
    EXPECT_EQ(v.note, 50);
    EXPECT_EQ(v.sampleCount, 0.0);
    EXPECT_EQ(v.phase[0], 0.0);
    EXPECT_EQ(v.phase[2], 0.0);
    EXPECT_EQ(v.gain, 1.0f);
    EXPECT_EQ(v.fadeStep, 0.0f);
    EXPECT_EQ(v.noiseFilter2.ic1eq, 0.0f);
}

TEST(KickVoice, DefaultBodyStartsAt192HzAndSettlesAt48Hz)
{
    const EngineParams p = kickDefaults();
    VoiceBlock b;
    b.set(p, kFs);
    KickVoice v;
    v.start(36, b);
    reference::sample(v, b);
    // Two octaves (24 semitones) above 48 Hz on the first sample.
    EXPECT_EQ(v.phase[0], static_cast<double>(192.0f / kFs));

    for (int i = 1; i < 24000; ++i)
        reference::sample(v, b);
    const double before = v.phase[0];
    reference::sample(v, b);
    double step = v.phase[0] - before;
    if (step < 0.0)
        step += 1.0;
    EXPECT_NEAR(step * kFs, 48.0, 0.01);

    // The rendered body agrees: about 48 cycles per second late in the kick.
    const VoiceRun run = play(p);
    EXPECT_NEAR(risingCrossings(run.layer[0], 14400, 24000), 9.6, 1.01); // 0.3 s .. 0.5 s
}

TEST(KickVoice, NoteTrackingAndFixedNote)
{
    struct Case
    {
        bool fixedNote;
        int note;
        double ratio;
    };
    const Case cases[] = { { false, 48, 2.0 }, { false, 24, 0.5 }, { false, 36, 1.0 }, { false, 60, 4.0 },
                           { true, 48, 1.0 },  { true, 24, 1.0 },  { true, 100, 1.0 } };
    EngineParams p = kickDefaults();
    const FirstStep ref = firstStep(p, 36);
    for (const auto& c : cases)
    {
        p.fixedNote = c.fixedNote;
        const FirstStep s = firstStep(p, c.note);
        for (int k = 0; k < kNumLayers; ++k)
            EXPECT_EQ(s.phase[k], ref.phase[k] * c.ratio) << "note " << c.note << " layer " << k + 1;
    }

    // The sound follows: an octave up doubles the body's cycles.
    p.fixedNote = false;
    const VoiceRun low = play(p, 36);
    const VoiceRun high = play(p, 48);
    EXPECT_NEAR(risingCrossings(high.layer[0], 14400, 24000), 2 * risingCrossings(low.layer[0], 14400, 24000), 2);
}

TEST(KickVoice, FirstSampleEnvelopes)
{
    EngineParams p = kickDefaults();
    p.layers[0].drive = 0.0f;
    p.layers[1].drive = 0.0f;
    const VoiceRun run = play(p, 36, 1);
    // env1 starts at 0.15; the body's phase has already moved by 192/48000 cycles.
    EXPECT_NEAR(run.layer[0][0], 0.15f * 0.85f, 1e-3f);
    // env3 starts at 0: the click opens from silence.
    EXPECT_EQ(run.layer[2][0], 0.0f);
    // env2 starts at 0.1 of a tone that is at most 0.3 + 1 + 0.9 (noise) in size.
    EXPECT_LE(std::fabs(run.layer[1][0]), 0.085f * 2.2f * 0.55f);
}

TEST(KickVoice, BodyWithoutDriveIsEnvelopeTimesSine)
{
    EngineParams p = kickDefaults();
    p.layers[0].drive = 0.0f;
    p.layers[0].phase = 0.0f;
    const VoiceRun run = play(p, 36, 4800);
    float peak = 0.0f;
    for (float v : run.layer[0])
        peak = std::fmax(peak, std::fabs(v));
    EXPECT_LE(peak, 0.85f);
    EXPECT_GT(peak, 0.8f);

    // Drive lifts the body towards full scale but never beyond the layer volume.
    p.layers[0].drive = 1.0f;
    const VoiceRun driven = play(p, 36, 4800);
    float drivenPeak = 0.0f;
    for (float v : driven.layer[0])
        drivenPeak = std::fmax(drivenPeak, std::fabs(v));
    EXPECT_LE(drivenPeak, 0.85f + 1e-6f);
}

TEST(KickVoice, EnvelopesEndAtTheirLimits)
{
    // Each layer goes silent at its own multiple of its decay: 1.6, 2 and 8.
    EngineParams p = kickDefaults();
    p.layers[0].decay = 0.5f;  // ends at 0.8 s
    p.layers[1].decay = 0.1f;  // ends at 0.2 s
    p.layers[2].decay = 0.02f; // ends at 0.16 s
    const VoiceRun run = play(p);
    const size_t ends[kNumLayers] = { 38400, 9600, 7680 };
    for (int k = 0; k < kNumLayers; ++k)
    {
        const auto& x = run.layer[k];
        float before = 0.0f;
        for (size_t i = ends[k] - 480; i < ends[k] - 2; ++i)
            before = std::fmax(before, std::fabs(x[i]));
        EXPECT_GT(before, 0.0f) << "layer " << k + 1;
        for (size_t i = ends[k] + 1; i < x.size(); ++i)
            ASSERT_EQ(x[i], 0.0f) << "layer " << k + 1 << " sample " << i;
    }
}

TEST(KickVoice, LengthFollowsTheLongestEnvelope)
{
    struct Case
    {
        float d1, d2, d3;
        double expectSamples; // fs · max(1.6·d1, 2·d2, 8·d3) + 64
    };
    const Case cases[] = {
        { 0.55f, 0.09f, 0.012f, 42304.0 }, // the defaults: the body is longest
        { 0.1f, 0.3f, 0.012f, 28864.0 },   // the punch outlasts the body
        { 0.08f, 0.01f, 0.12f, 46144.0 },  // a long click
    };
    for (const auto& c : cases)
    {
        EngineParams p = kickDefaults();
        p.layers[0].decay = c.d1;
        p.layers[1].decay = c.d2;
        p.layers[2].decay = c.d3;
        VoiceBlock b;
        b.set(p, kFs);
        KickVoice v;
        v.start(36, b);
        int n = 0;
        while (v.active)
        {
            reference::sample(v, b);
            ++n;
        }
        EXPECT_NEAR(v.length, c.expectSamples, 0.01);
        // The voice stops on the first sample whose count passes the length.
        EXPECT_EQ(n, static_cast<int>(std::floor(v.length)) + 1);
    }
}

TEST(KickVoice, DecayChangeDuringAKickMovesItsEnd)
{
    EngineParams p = kickDefaults();
    VoiceBlock b;
    b.set(p, kFs);
    KickVoice v;
    v.start(36, b);
    for (int i = 0; i < 10000; ++i)
        reference::sample(v, b);
    p.layers[0].decay = 0.1f; // the new end (0.18 s of L2, + 64 samples) lies behind
    b.set(p, kFs);
    v.beginBlock(b);
    reference::sample(v, b);
    EXPECT_FALSE(v.active);
}

TEST(KickVoice, ClickColor)
{
    // Color 0 is noise only, so two seeds give unrelated clicks; color 1 is mostly the chirp,
    // which every seed shares, and its crossings follow the tuned 3500 Hz once the sweep settles.
    EngineParams p = kickDefaults();
    p.layers[2].decay = 0.05f;
    p.layers[2].drive = 0.0f;
    for (float color : { 0.0f, 1.0f })
    {
        p.layers[2].color = color;
        const VoiceRun a = play(p, 36, 4800, 11u);
        const VoiceRun b = play(p, 36, 4800, 987654321u);
        const double corr = correlation(a.layer[2], b.layer[2]);
        if (color > 0.5f)
        {
            EXPECT_GT(corr, 0.8) << "color 1";
            EXPECT_NEAR(risingCrossings(a.layer[2], 480, 1440), 70, 3); // 20 ms of 3500 Hz
        }
        else
        {
            EXPECT_LT(std::fabs(corr), 0.2) << "color 0";
        }
    }
}

TEST(KickVoice, NoiseFollowsTheSeed)
{
    const EngineParams p = kickDefaults();
    const VoiceRun a = play(p, 36, 2000, 1u);
    const VoiceRun b = play(p, 36, 2000, 1u);
    const VoiceRun c = play(p, 36, 2000, 2u);
    EXPECT_EQ(a.layer[2], b.layer[2]);
    EXPECT_EQ(a.layer[1], b.layer[1]);
    EXPECT_NE(a.layer[2], c.layer[2]);
    EXPECT_NE(a.layer[1], c.layer[1]);
    // L1 has no noise.
    EXPECT_EQ(a.layer[0], c.layer[0]);
}

TEST(KickVoice, FadeIsLinearAndEndsTheVoice)
{
    VoiceBlock b;
    b.set(kickDefaults(), kFs);
    KickVoice v;
    v.start(36, b);
    reference::sample(v, b);
    const float step = 1.0f / (kFs * 0.004f);
    v.fadeOut(step);
    v.fadeOut(step * 10.0f); // a running fade keeps its step
    EXPECT_EQ(v.fadeStep, step);
    int n = 0;
    while (v.active)
    {
        reference::sample(v, b);
        ++n;
    }
    EXPECT_NEAR(n, 192, 1); // 4 ms at 48000 Hz
}

TEST(KickVoice, RunRenderingMatchesSampleBySample)
{
    // render must give exactly what sample gives, whatever the run lengths, also when a layer
    // that had gone silent comes back because its decay grew in a later block, and whether the
    // voice ends by its fade or by its length.
    struct Case
    {
        const char* what;
        int run;
        bool fixedNote;
        int note;
        float clickColor; // below 0.5 the click's chirp is silent
        float pitchMs;    // of L1 and L2; 0 keeps the defaults
        bool fadeOut;     // from the come-back on; otherwise the voice runs to its length
    };
    constexpr int kComeBack = 2400;
    const Case cases[] = { { "runs of 1", 1, true, 36, 0.45f, 0.0f, true },
                           { "runs of 7, note 43", 7, false, 43, 0.45f, 0.0f, true },
                           { "runs of 256, note 30", 256, false, 30, 0.45f, 0.0f, true },
                           { "runs of 100, chirp and noise", 100, true, 36, 0.8f, 0.0f, true },
                           { "runs of 64, both sweeps settled early", 64, false, 40, 0.45f, 4.0f, true },
                           { "runs of 203 to the voice's length", 203, false, 38, 0.8f, 0.0f, false } };
    for (const auto& c : cases)
    {
        EngineParams p = kickDefaults();
        p.fixedNote = c.fixedNote;
        p.layers[2].color = c.clickColor;
        if (c.pitchMs > 0.0f)
            p.layers[0].ptime = p.layers[1].ptime = c.pitchMs;
        p.layers[1].decay = 0.01f;  // L2 silent from 20 ms
        p.layers[2].decay = 0.005f; // L3 silent from 40 ms
        VoiceBlock b;
        b.set(p, kFs);
        KickVoice ref, run;
        ref.start(c.note, b);
        run.start(c.note, b);
        ref.noiseState = run.noiseState = 777u;

        std::vector<float> out[kNumLayers];
        for (auto& o : out)
            o.resize(KickVoice::kMaxChunk);
        float* const outs[kNumLayers] = { out[0].data(), out[1].data(), out[2].data() };
        int pos = 0;
        while (ref.active)
        {
            if (pos >= kComeBack && p.layers[2].decay < 0.1f)
            {
                // At 50 ms both short layers sound again, the L2 burst still audible; then the voice fades
                // or runs on to its new length.
                p.layers[1].decay = 0.6f;
                p.layers[2].decay = 0.12f;
                b.set(p, kFs);
                ref.beginBlock(b);
                run.beginBlock(b);
                if (c.fadeOut)
                {
                    ref.fadeOut(1e-4f);
                    run.fadeOut(1e-4f);
                }
            }
            const int n = std::min(c.run, kComeBack - pos > 0 ? kComeBack - pos : c.run);
            run.render(b, n, outs);
            for (int i = 0; i < n; ++i)
            {
                const bool wasActive = ref.active;
                const reference::LayerValues lv = wasActive ? reference::sample(ref, b) : reference::LayerValues {};
                for (int k = 0; k < kNumLayers; ++k)
                    ASSERT_EQ(out[k][static_cast<size_t>(i)], lv.v[k])
                        << c.what << ", layer " << k + 1 << ", sample " << pos + i;
            }
            pos += n;
            ASSERT_EQ(run.active, ref.active) << c.what << ", sample " << pos;
        }
        EXPECT_EQ(run.sampleCount, ref.sampleCount) << c.what;
        EXPECT_GT(pos, kComeBack) << c.what;
    }
}
