#include "common/AllocationCounter.h"
#include "common/KickTestParams.h"
#include "engine/KickEngine.h"
#include "engine/StageMath.h"
#include "model/FactoryBank.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The silence shortcut against the engine that flushes at the same moment but keeps running its
// chain: every sample and meter cell must agree to the bit, whatever comes after the flush.
namespace
{
constexpr double kRate = 48000.0;

// As the processor's callback runs the engine.
struct FlushDenormalsHere
{
    unsigned int saved;
    FlushDenormalsHere() : saved(_mm_getcsr()) { _mm_setcsr(saved | 0x8040u); }
    ~FlushDenormalsHere() { _mm_setcsr(saved); }
};

int64_t seconds(double s)
{
    return static_cast<int64_t>(s * kRate);
}

EngineParams programParams(int program)
{
    const Preset preset = buildFactoryPreset(program);
    float values[kNumParams];
    for (int i = 0; i < kNumParams; ++i)
    {
        const ParamSpec& row = paramSpecs()[static_cast<size_t>(i)];
        const auto it = preset.values.find(row.id);
        values[i] = it != preset.values.end() ? it->second : row.def;
    }
    return makeEngineParams(values);
}

// Both engines block by block with the same notes and parameters; the first difference fails.
class SideBySide
{
public:
    explicit SideBySide(int blockSize, double rate = kRate)
        : block(blockSize), aL(static_cast<size_t>(blockSize)), aR(aL), bL(aL), bR(aL)
    {
        shortcut.idleMode = KickEngine::IdleMode::Skip;
        reference.idleMode = KickEngine::IdleMode::Flush;
        shortcut.meters = &metersA;
        reference.meters = &metersB;
        shortcut.prepare(rate);
        reference.prepare(rate);
        shortcut.prepareTimeline();
        reference.prepareTimeline();
    }

    // One block; `edit` may change the parameters and the timeline before it.
    ::testing::AssertionResult step(const EngineParams& p, const TriggerEvent* events, int count)
    {
        shortcut.render(aL.data(), aR.data(), block, p, events, count, nullptr);
        reference.render(bL.data(), bR.data(), block, p, events, count, nullptr);
        for (int j = 0; j < block; ++j)
            if (std::memcmp(&aL[static_cast<size_t>(j)], &bL[static_cast<size_t>(j)], sizeof(float)) != 0 ||
                std::memcmp(&aR[static_cast<size_t>(j)], &bR[static_cast<size_t>(j)], sizeof(float)) != 0)
                return ::testing::AssertionFailure()
                       << "sample " << rendered + j << ": " << aL[static_cast<size_t>(j)] << ", "
                       << aR[static_cast<size_t>(j)] << " against " << bL[static_cast<size_t>(j)] << ", "
                       << bR[static_cast<size_t>(j)] << (shortcut.idle() ? " (idle)" : "");
        for (int cell = 0; cell < EngineMeters::NumFloatCells; ++cell)
        {
            const float a = metersA.take(cell);
            const float b = metersB.take(cell);
            if (std::memcmp(&a, &b, sizeof a) != 0)
                return ::testing::AssertionFailure()
                       << "meter cell " << cell << " after sample " << rendered << ": " << a << " against " << b;
        }
        rendered += block;
        return ::testing::AssertionSuccess();
    }

    // Blocks up to `until` (timeline samples), a note at each of `notes` that falls inside.
    ::testing::AssertionResult runTo(int64_t until, const EngineParams& p, const std::vector<int64_t>& notes,
                                     const std::function<void(int64_t)>& beforeBlock = {})
    {
        while (rendered < until)
        {
            if (beforeBlock)
                beforeBlock(rendered);
            TriggerEvent events[4];
            int count = 0;
            for (const int64_t at : notes)
                if (at >= rendered && at < rendered + block && count < 4)
                    events[count++] = { static_cast<int32_t>(at - rendered), 36 + count * 5 };
            if (auto r = step(p, events, count); !r)
                return r;
        }
        return ::testing::AssertionSuccess();
    }

    // Blocks until the shortcut engages, or up to `until`.
    ::testing::AssertionResult runUntilIdle(int64_t until, const EngineParams& p)
    {
        while (!shortcut.idle() && rendered < until)
            if (auto r = step(p, nullptr, 0); !r)
                return r;
        return ::testing::AssertionSuccess();
    }

    int block;
    KickEngine shortcut, reference;
    EngineMeters metersA, metersB;
    std::vector<float> aL, aR, bL, bR;
    int64_t rendered = 0;
};

struct IdleCase
{
    std::string name;
    int program;
    int block;
    std::function<void(EngineParams&)> edit;
    double longestTailSeconds = 40.0; // every tail falls under the threshold within this
};

void PrintTo(const IdleCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<IdleCase> idleCases()
{
    std::vector<IdleCase> cases;
    for (int program = 0; program < kNumFactoryPresets; ++program)
        cases.push_back({ "program" + std::to_string(program), program, program % 3 == 0 ? 512 : 128, {} });
    // The chain's longest memories at their maxima.
    cases.push_back({ "delayFeedbackMax", 0, 128,
                      [](EngineParams& p)
                      {
                          p.stWet = 1.0f;
                          p.stFeedback = 0.92f;
                          p.stTime = 80.0f;
                      } });
    cases.push_back({ "rumbleMax", 20, 512, [](EngineParams& p) { p.rbAmount = 1.0f; } });
    cases.push_back({ "rumbleDecayMax", 0, 128,
                      [](EngineParams& p)
                      {
                          p.rbAmount = 1.0f;
                          p.rbDecay = 1.0f;
                      },
                      200.0 });
    cases.push_back({ "wetMaxLongTime", 20, 37,
                      [](EngineParams& p)
                      {
                          p.stWet = 1.0f;
                          p.stTime = 1000.0f;
                          p.stWidth = 1.0f;
                          p.bcRate = 7000.0f;
                      } });
    return cases;
}

class IdleShortcut : public ::testing::TestWithParam<IdleCase>
{
};

TEST_P(IdleShortcut, EqualsTheFlushingReferenceAtEveryDistance)
{
    FlushDenormalsHere ftz;
    const IdleCase& c = GetParam();
    EngineParams p = programParams(c.program);
    if (c.edit)
        c.edit(p);
    SideBySide pair(c.block);
    // Two kicks, the second in the first's tail; after that each note comes a little later after
    // the shortcut engaged than the one before: in the very next block, one block on, a second on,
    // ten seconds on.
    ASSERT_TRUE(pair.runTo(seconds(0.1), p, { 7, 7 + seconds(0.05) + 13 }));
    for (const int64_t distance : { int64_t { 0 }, int64_t { c.block }, seconds(1.0), seconds(10.0) })
    {
        const int64_t giveUp = pair.rendered + seconds(c.longestTailSeconds);
        ASSERT_TRUE(pair.runUntilIdle(giveUp, p)) << "distance " << distance;
        ASSERT_TRUE(pair.shortcut.idle()) << "never idle within " << c.longestTailSeconds << " s";
        const int64_t note = pair.rendered + distance + 13;
        ASSERT_TRUE(pair.runTo(note + c.block, p, { note })) << "distance " << distance;
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, IdleShortcut, ::testing::ValuesIn(idleCases()),
                         [](const ::testing::TestParamInfo<IdleCase>& param) { return param.param.name; });
} // namespace

namespace
{
// While idle the host keeps sending blocks: gliding parameters, stages switched on and off, a
// transport that starts, crosses its zero and jumps. The shortcut stays idle through all of it,
// and the next note still equals the reference.
TEST(IdleShortcutEdits, ParameterChangesAndTheTimelineWhileIdle)
{
    FlushDenormalsHere ftz;
    EngineParams p = programParams(20);
    p.stWet = 0.4f;
    p.bcRate = 9000.0f;
    SideBySide pair(128);
    ASSERT_TRUE(pair.runTo(seconds(0.1), p, { 3 }));
    ASSERT_TRUE(pair.runUntilIdle(pair.rendered + seconds(40.0), p));
    ASSERT_TRUE(pair.shortcut.idle());

    const std::vector<std::function<void(EngineParams&)>> edits = {
        [](EngineParams& q) { q.master = 6.0f; },      // the master's glide
        [](EngineParams& q) { q.stTime = 1000.0f; },   // the delay time's glide
        [](EngineParams& q) { q.bcRate = 2500.0f; },   // another hold step
        [](EngineParams& q) { q.bcRate = 48000.0f; },  // no hold
        [](EngineParams& q) { q.stWidth = 0.0f; },     // widener off: its LFO stops
        [](EngineParams& q) { q.stWidth = 1.0f; },     // and on again
        [](EngineParams& q) { q.rbAmount = 0.0f; },    // rumble off: its lines stop
        [](EngineParams& q) { q.rbAmount = 1.0f; },    // and on
        [](EngineParams& q) { q.stWet = 0.0f; },       // delay off
        [](EngineParams& q) { q.stWet = 1.0f; },       // and on at its longest time
        [](EngineParams& q) { q.eqLow = 12.0f; },      // a new EQ design
        [](EngineParams& q) { q.lmRelease = 500.0f; }, // the limiter's release
        [](EngineParams& q) { q.odMode = 3; },         // the fuzz curve with its DC blocker
        [](EngineParams& q) { q.odMix = 1.0f; },
        // Still gliding when the note comes.
        [](EngineParams& q)
        {
            q.stTime = 40.0f;
            q.master = -12.0f;
        },
    };
    // Timeline positions per block, -1 for none: a count-in that crosses the zero inside a block,
    // a continuous playback, a jump.
    int64_t position = -300;
    int block = 0;
    for (const auto& edit : edits)
    {
        edit(p);
        for (int k = 0; k < 20; ++k, ++block)
        {
            if (block >= 40 && block < 120)
            {
                pair.shortcut.followTimeline(position);
                pair.reference.followTimeline(position);
                position += block == 90 ? 7 * 48000 : 128;
            }
            ASSERT_TRUE(pair.step(p, nullptr, 0)) << "block " << block;
        }
        ASSERT_TRUE(pair.shortcut.idle()) << "block " << block;
    }
    const int64_t note = pair.rendered + 77;
    ASSERT_TRUE(pair.runTo(note + seconds(1.0), p, { note }));
    EXPECT_FALSE(pair.shortcut.idle());
}

// The shortcut engages on its own in a host's callback, and what it writes then is silence.
TEST(IdleShortcutEdits, IdleBlocksAreExactZerosAndAllocateNothing)
{
    FlushDenormalsHere ftz;
    const EngineParams p = programParams(0);
    KickEngine engine;
    engine.idleMode = KickEngine::IdleMode::Skip;
    engine.prepare(kRate);
    std::vector<float> left(512, 1.0f), right(512, 1.0f);
    const TriggerEvent kick { 0, 36 };
    AllocationCounter counter;
    engine.render(left.data(), right.data(), 512, p, &kick, 1, nullptr);
    int blocks = 0;
    for (; blocks < 1000 && !engine.idle(); ++blocks)
        engine.render(left.data(), right.data(), 512, p, nullptr, 0, nullptr);
    ASSERT_TRUE(engine.idle());
    for (int k = 0; k < 50; ++k)
    {
        std::fill(left.begin(), left.end(), 1.0f);
        std::fill(right.begin(), right.end(), 1.0f);
        engine.render(left.data(), nullptr, 100, p, nullptr, 0, nullptr); // a mono bus
        engine.render(left.data(), right.data(), 512, p, nullptr, 0, nullptr);
        for (size_t j = 0; j < left.size(); ++j)
            ASSERT_TRUE(sameBits(left[j], 0.0f) && sameBits(right[j], 0.0f)) << j;
    }
    EXPECT_EQ(counter.count(), 0);
    // The tail reaches the threshold within seconds; an idle block must not wait a minute.
    EXPECT_LT(blocks * 512, seconds(20.0));
}
} // namespace
