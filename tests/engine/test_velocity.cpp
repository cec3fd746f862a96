#include "common/KickTestParams.h"
#include "engine/KickEngine.h"
#include "engine/Velocity.h"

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

// A fresh engine at 48 kHz rendering `total` samples in blocks, each event in the block holding it.
Rendered render(const EngineParams& p, int total, const std::vector<TriggerEvent>& events)
{
    KickEngine e;
    e.prepare(48000.0);
    Rendered r;
    r.left.assign(static_cast<size_t>(total), 0.0f);
    r.right.assign(static_cast<size_t>(total), 0.0f);
    for (auto& l : r.layer)
        l.assign(static_cast<size_t>(total), 0.0f);
    for (int pos = 0; pos < total; pos += kBlock)
    {
        const int n = std::min(kBlock, total - pos);
        LayerCapture cap;
        for (int k = 0; k < kNumLayers; ++k)
            cap.layer[k] = r.layer[k].data() + pos;
        std::vector<TriggerEvent> here;
        for (const auto& ev : events)
            if (ev.offset >= pos && ev.offset < pos + n)
                here.push_back({ ev.offset - pos, ev.note, ev.velocity });
        e.render(r.left.data() + pos, r.right.data() + pos, n, p, here.data(), static_cast<int>(here.size()), &cap);
    }
    return r;
}

Rendered kick(const EngineParams& p, int velocity, int total = 6000)
{
    return render(p, total, { { 0, 36, velocity } });
}

float peakOf(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float m = 0.0f;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}

double db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

int risingCrossings(const std::vector<float>& x, size_t to)
{
    int n = 0;
    for (size_t i = 1; i < std::min(to, x.size()); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            ++n;
    return n;
}

EngineParams withVelocity(float level, float punch)
{
    EngineParams p = kickDefaults();
    p.velLevel = level;
    p.velPunch = punch;
    return p;
}
} // namespace

// At amount 0 a note sounds the same at every velocity, and at full velocity the same at every
// amount: bit for bit, through the whole chain.
TEST(Velocity, LeavesTheSoundUntouchedAtZeroAmountOrFullVelocity)
{
    const EngineParams today = kickDefaults();
    const Rendered reference = kick(today, 127);
    for (int v = 1; v <= 127; ++v)
    {
        const Rendered r = kick(today, v);
        ASSERT_EQ(r.left, reference.left) << "velocity " << v;
        ASSERT_EQ(r.right, reference.right) << "velocity " << v;
    }
    for (const auto& [level, punch] : { std::pair { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 0.3f, 0.7f } })
    {
        const Rendered r = kick(withVelocity(level, punch), 127);
        EXPECT_EQ(r.left, reference.left) << level << " " << punch;
        EXPECT_EQ(r.right, reference.right) << level << " " << punch;
    }
}

// The level curve: 20·amount·log10(v/127) dB.
TEST(Velocity, LevelFollowsTheCurveAtATableOfVelocitiesAndAmounts)
{
    struct Case
    {
        int velocity;
        float amount;
        double expectedDb;
    };
    const Case cases[] = {
        { 127, 1.0f, 0.0 },   { 96, 1.0f, -2.431 }, { 64, 1.0f, -5.952 }, { 32, 1.0f, -11.973 }, { 1, 1.0f, -42.076 },
        { 64, 0.5f, -2.976 }, { 1, 0.5f, -21.038 }, { 1, 0.0f, 0.0 },     { 0, 1.0f, -42.076 },  { 200, 1.0f, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(db(velocity::levelGain(c.velocity, c.amount)), c.expectedDb, 0.002)
            << "velocity " << c.velocity << " amount " << c.amount;

    // The voice applies it to all three layers, before the effect chain: with a neutral chain (and
    // the kick quiet enough to stay below the limiter) the output falls by the same amount.
    EngineParams p = neutralChain(withVelocity(1.0f, 0.0f));
    for (auto& layer : p.layers)
        layer.vol *= 0.4f;
    const Rendered full = kick(p, 127);
    for (const int v : { 96, 64, 32, 1 })
    {
        const Rendered soft = kick(p, v);
        const double want = db(velocity::levelGain(v, 1.0f));
        for (int k = 0; k < kNumLayers; ++k)
            EXPECT_NEAR(db(peakOf(soft.layer[k]) / peakOf(full.layer[k])), want, 0.01) << "layer " << k + 1;
        EXPECT_NEAR(db(peakOf(soft.left) / peakOf(full.left)), want, 0.01) << "velocity " << v;
    }
}

// Softer is never louder, for the level and for each layer under the punch amount; the sweep
// never deepens.
TEST(Velocity, SofterNotesAreNeverLouderOrSharper)
{
    for (const float amount : { 0.25f, 0.5f, 1.0f })
    {
        velocity::Shape previous = velocity::shapeFor(1, amount, amount);
        EXPECT_LE(db(velocity::levelGain(1, amount)), -42.0 * amount + 0.1);
        for (int v = 2; v <= 127; ++v)
        {
            const velocity::Shape s = velocity::shapeFor(v, amount, amount);
            for (int k = 0; k < kNumLayers; ++k)
                EXPECT_GT(s.layerGain[k], previous.layerGain[k]) << "velocity " << v << " layer " << k + 1;
            EXPECT_GT(s.sweepScale, previous.sweepScale) << "velocity " << v;
            EXPECT_GT(velocity::levelGain(v, amount), velocity::levelGain(v - 1, amount));
            previous = s;
        }
    }
}

// Velocity Punch alone: the body keeps its level, the punch and the click fall (the click most),
// and the body's sweep gets shallower, so it runs through fewer cycles in its first 30 ms.
TEST(Velocity, PunchTakesTheAttackAwayFromSoftNotes)
{
    const EngineParams p = neutralChain(withVelocity(0.0f, 1.0f));
    const Rendered full = kick(p, 127);
    const Rendered soft = kick(p, 32);
    const Rendered untouched = kick(neutralChain(withVelocity(0.0f, 0.0f)), 32);

    const double click = db(peakOf(soft.layer[2]) / peakOf(full.layer[2]));
    EXPECT_NEAR(click, db(velocity::shapeFor(32, 0.0f, 1.0f).layerGain[2]), 0.05);
    EXPECT_LT(click, -15.0);
    const double punch = db(peakOf(soft.layer[1]) / peakOf(full.layer[1]));
    EXPECT_LT(punch, -6.0);
    EXPECT_GT(punch, click);
    EXPECT_NEAR(db(peakOf(soft.layer[0]) / peakOf(full.layer[0])), 0.0, 1.0);

    constexpr size_t k30ms = 1440;
    EXPECT_LT(risingCrossings(soft.layer[0], k30ms), risingCrossings(full.layer[0], k30ms));
    EXPECT_EQ(risingCrossings(untouched.layer[0], k30ms), risingCrossings(full.layer[0], k30ms));
}

// A soft kick fading out under a hard one keeps its own velocity, and the hard one its own. With
// no L1 drive the body is linear in its level, so the soft kick's share of the mix is exactly
// its level times the same share in a mix of two full-velocity kicks.
TEST(Velocity, AVoiceKeepsItsVelocityWhileAnotherNoteStarts)
{
    EngineParams p = neutralChain(withVelocity(1.0f, 0.0f));
    p.layers[0].drive = 0.0f;
    constexpr int kSecond = 1000;
    constexpr int kTotal = 3000;
    const Rendered mixed = render(p, kTotal, { { 0, 36, 32 }, { kSecond, 36, 127 } });
    const Rendered bothFull = render(p, kTotal, { { 0, 36, 127 }, { kSecond, 36, 127 } });
    const Rendered alone = render(p, kTotal, { { kSecond, 36, 127 } });
    const float g = velocity::levelGain(32, 1.0f);
    for (size_t i = 0; i < static_cast<size_t>(kTotal); ++i)
    {
        const float first = bothFull.layer[0][i] - alone.layer[0][i]; // the first kick, fading after kSecond
        ASSERT_NEAR(mixed.layer[0][i], g * first + alone.layer[0][i], 2e-6f) << "sample " << i;
    }
}
