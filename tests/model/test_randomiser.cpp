/*
 * Checks the randomiser by its results alone. Each test builds a ParamArray from the parameter
 * table's defaults, hands it to randomKick or varyKick with a set of locks and a seed, and judges
 * what comes back. The judging is done in three ways: bit by bit against the array that went in,
 * against the range and parameter tables row by row, or by rendering the kick and measuring its
 * samples. An array, kParamTable and randomRange share one row number, so a single loop index
 * reads all three.
 */
#include "engine/OfflineRender.h"
#include "model/EngineBinding.h"
#include "model/Randomiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace karun;

namespace
{
ParamArray defaults()
{
    ParamArray values {};
    for (int row = 0; row < kNumParams; ++row)
        values[static_cast<std::size_t>(row)] = kParamTable[static_cast<std::size_t>(row)].def;
    return values;
}

// The index is used unchecked, so the id has to be one that the parameter table holds.
float valueOf(const ParamArray& values, const char* id)
{
    return values[static_cast<std::size_t>(paramIndex(id))];
}

void setValue(ParamArray& values, const char* id, float value)
{
    values[static_cast<std::size_t>(paramIndex(id))] = value;
}

RandomLocks lockOf(std::initializer_list<RandomSection> sections)
{
    RandomLocks locks;
    for (auto s : sections)
        locks.set(s, true);
    return locks;
}

// Compares representations, not numbers: 0.0 and -0.0 count as different, and a NaN equals itself
// when its bits match. A row that must stay untouched is held to this stricter test.
bool sameBits(float a, float b)
{
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// The initial values are the neutral ones for a fold over samples, finite until one is not and a
// peak that any sound raises.
struct Loudness
{
    bool finite = true;
    float peak = 0.0f;
};

// Half a second at 48 kHz is the whole attack and most of the body; the limiter has seen all of it.
Loudness render(const ParamArray& values)
{
    OfflineSettings settings;
    const auto audio = renderOffline(makeEngineParams(values.data()), settings, 24000);
    Loudness l;
    for (const auto* channel : { &audio.left, &audio.right })
        for (float s : *channel)
        {
            // Finiteness needs its own flag, which stays false once it falls. The peak would hide
            // a NaN, because std::max keeps its first argument when the comparison with the second
            // is false.
            l.finite = l.finite && std::isfinite(s);
            l.peak = std::max(l.peak, std::abs(s));
        }
    return l;
}

float dbToGain(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// The loudest the output may be: the limiter's ceiling, which a master at 0 dB or below never exceeds.
float allowedPeak(const ParamArray& values)
{
    // The factor leaves a tenth of a percent, under 0.01 dB, for float rounding. A ceiling of 0 dB
    // thus allows a peak of 1.001.
    return dbToGain(valueOf(values, "lm_ceiling")) * 1.001f;
}

constexpr float kAudibleFloor = 0.05f; // -26 dBFS: a kick, not a whisper
} // namespace

// A thousand results in all: random kicks from the defaults and from each other, with a changing set
// of locks, and a variation of each.
TEST(Randomiser, EveryRandomAndVariedKickIsFiniteAudibleAndUnderTheCeiling)
{
    constexpr int kKicks = 500;
    ParamArray current = defaults();
    for (int i = 0; i < kKicks; ++i)
    {
        // Bit s locks section s. The product scatters i over the bits and the masks keep bits 3 to
        // 10, so the first three sections always stay free to change. For i = 0 nothing is locked;
        // for i = 1 the product ends in 0x9b1, which leaves 0x1b0: bits 4, 5, 7 and 8.
        const RandomLocks locks { static_cast<std::uint32_t>(i) * 2654435761u & 0x7ffu & ~0x7u };
        // Steps of 7919 keep the seeds apart, as the variation uses seed + 1: kick 0 takes 1 and
        // 2, kick 1 takes 7920 and 7921.
        const auto seed = static_cast<std::uint64_t>(i) * 7919u + 1u;
        const ParamArray random = randomKick(current, locks, seed);
        const ParamArray varied = varyKick(random, locks, kMaxVariation, seed + 1u);
        for (const auto* kick : { &random, &varied })
        {
            SCOPED_TRACE("kick " + std::to_string(i) + (kick == &random ? " random" : " varied"));
            // Checked before rendering, so that a kick with no sounding layer is reported as that
            // and not just as a low peak.
            ASSERT_TRUE(someLayerSounds(*kick));
            const auto l = render(*kick);
            ASSERT_TRUE(l.finite);
            ASSERT_LE(l.peak, allowedPeak(*kick));
            ASSERT_GE(l.peak, kAudibleFloor);
        }
        // The next round starts from this result, so any drift over many steps adds up and shows.
        current = varied;
    }
}

// Rows that are kept or locked must come back bit for bit. At least one of the remaining rows must
// differ, or a randomiser that merely returned its input would pass.
TEST(Randomiser, LockedSectionsAndKeptRowsStayAsTheyWere)
{
    struct Case
    {
        const char* what;
        RandomLocks locks;
    };
    // The last case sets all eleven bits of the mask and clears the equaliser's.
    const Case cases[] = {
        { "nothing locked", {} },
        { "L1", lockOf({ RandomSection::L1 }) },
        { "overdrive and dirt", lockOf({ RandomSection::Overdrive, RandomSection::Dirt }) },
        { "dynamics", lockOf({ RandomSection::Compressor, RandomSection::Limiter, RandomSection::Master }) },
        { "all but the equaliser", RandomLocks { 0x7ffu & ~(1u << static_cast<int>(RandomSection::Equaliser)) } },
    };
    // Results are compared with this array, not with the defaults, so the two rows set by hand
    // must also survive wherever they are kept or locked.
    ParamArray start = defaults();
    setValue(start, "fixed_note", 0.0f);
    setValue(start, "vel_level", 0.4f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (std::uint64_t seed = 1; seed <= 20; ++seed)
        {
            const ParamArray results[] = { randomKick(start, c.locks, seed),
                                           varyKick(start, c.locks, kDefaultVariation, seed) };
            for (const auto& result : results)
            {
                // One moved row is enough, since a single row may well land on its old value
                // again.
                bool unlockedMoved = false;
                for (int row = 0; row < kNumParams; ++row)
                {
                    const auto& r = randomRange(row);
                    const auto i = static_cast<std::size_t>(row);
                    if (r.keep || c.locks.locked(r.section))
                        ASSERT_TRUE(sameBits(result[i], start[i])) << kParamTable[i].id;
                    else
                        unlockedMoved = unlockedMoved || !sameBits(result[i], start[i]);
                }
                EXPECT_TRUE(unlockedMoved);
            }
        }
    }
}

// The same seed must repeat exactly and a neighbouring seed must not, for both functions.
TEST(Randomiser, ASeedGivesOneKickAndALockChangesNothingElse)
{
    const ParamArray start = defaults();
    EXPECT_EQ(randomKick(start, {}, 42), randomKick(start, {}, 42));
    EXPECT_EQ(varyKick(start, {}, 0.2f, 42), varyKick(start, {}, 0.2f, 42));
    EXPECT_NE(randomKick(start, {}, 42), randomKick(start, {}, 43));
    EXPECT_NE(varyKick(start, {}, 0.2f, 42), varyKick(start, {}, 0.2f, 43));

    // Locking the overdrive leaves what the seed gives every other section as it was.
    const auto free = randomKick(start, {}, 7);
    // If a locked section changed how many random numbers are drawn from a sequence shared with
    // the others, the sections after it would shift. Comparing each row outside the overdrive
    // catches that.
    const auto locked = randomKick(start, lockOf({ RandomSection::Overdrive }), 7);
    for (int row = 0; row < kNumParams; ++row)
    {
        const auto i = static_cast<std::size_t>(row);
        if (randomSectionOf(row) == RandomSection::Overdrive)
            continue;
        EXPECT_TRUE(sameBits(free[i], locked[i])) << kParamTable[i].id;
    }
}

TEST(Randomiser, RandomValuesStayInsideTheirSafeRanges)
{
    const ParamArray start = defaults();
    for (std::uint64_t seed = 1; seed <= 200; ++seed)
    {
        const auto kick = randomKick(start, {}, seed);
        for (int row = 0; row < kNumParams; ++row)
        {
            const auto& r = randomRange(row);
            const float v = kick[static_cast<std::size_t>(row)];
            // A kept row still holds what start gave it, which its lo and hi need not contain.
            if (r.keep)
                continue;
            ASSERT_GE(v, r.lo) << r.id;
            ASSERT_LE(v, r.hi) << r.id;
        }
        // Kick-like pitch: the body settles below 65 Hz.
        ASSERT_LE(valueOf(kick, "l1_tune"), 62.0f);
        // Every layer sounds: none muted, none soloed over the others.
        for (const char* id : { "l1_mute", "l1_solo", "l2_mute", "l2_solo", "l3_mute", "l3_solo" })
            ASSERT_EQ(valueOf(kick, id), 0.0f) << id;
    }
}

TEST(Randomiser, AVariationMovesEachNumberALittleAlongItsKnob)
{
    const ParamArray start = defaults();
    for (std::uint64_t seed = 1; seed <= 50; ++seed)
    {
        const auto varied = varyKick(start, {}, kDefaultVariation, seed);
        for (int row = 0; row < kNumParams; ++row)
        {
            const auto& paramRow = kParamTable[static_cast<std::size_t>(row)];
            const auto& r = randomRange(row);
            const float was = start[static_cast<std::size_t>(row)];
            const float now = varied[static_cast<std::size_t>(row)];
            // Only Float rows vary. Switches, choices and other kinds have no small step, so they
            // must come back equal, as kept rows do.
            if (paramRow.kind != ParamKind::Float || r.keep)
            {
                ASSERT_EQ(now, was) << paramRow.id;
                continue;
            }
            // Position on the knob, 0 at min and 1 at max, bent by the skew. With min 0, max 10
            // and skew 0.5, the value 2.5 sits at 0.25 to the power 0.5, which is halfway.
            const auto travel = [&](float v)
            { return std::pow((v - paramRow.min) / (paramRow.max - paramRow.min), paramRow.skew); };
            // The amount is a share of the row's random range, measured in travel. A range from
            // 0.3 to 0.8 varied by 0.2 may move by 0.1; the last term absorbs rounding.
            const float allowed = kDefaultVariation * (travel(r.hi) - travel(r.lo)) + 1e-5f;
            ASSERT_LE(std::abs(travel(now) - travel(was)), allowed) << paramRow.id;
        }
    }
}

// Each row is checked on its outer side only: master may come down from 6 and l1_tune may rise
// from 30, but neither may go the other way.
TEST(Randomiser, AValueOutsideTheSafeRangeIsNeverPushedFurtherOut)
{
    ParamArray start = defaults();
    setValue(start, "master", 6.0f);
    setValue(start, "l1_tune", 30.0f);
    for (std::uint64_t seed = 1; seed <= 50; ++seed)
    {
        const auto varied = varyKick(start, {}, kMaxVariation, seed);
        ASSERT_LE(valueOf(varied, "master"), 6.0f);
        ASSERT_GE(valueOf(varied, "l1_tune"), 30.0f);
        ASSERT_TRUE(std::isfinite(valueOf(varied, "master")));
    }
    // Nonsense amounts fall back inside the setting's range instead of throwing the kick away.
    EXPECT_EQ(varyKick(start, {}, 1e9f, 3), varyKick(start, {}, kMaxVariation, 3));
    // NaN compares with neither end of the range, so it takes the default amount, while the huge
    // number above takes the maximum.
    EXPECT_EQ(varyKick(start, {}, NAN, 3), varyKick(start, {}, kDefaultVariation, 3));
}

// L1 is locked and stays muted, so the sound has to come from L2 or L3, even where L1's solo flag
// is set as well.
TEST(Randomiser, LockedLayersThatSilenceTheKickLeaveTheOthersSounding)
{
    struct Case
    {
        const char* what;
        bool solo; // the locked, muted L1 is soloed too
    };
    const Case cases[] = { { "L1 muted", false }, { "L1 muted and soloed", true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParamArray start = defaults();
        setValue(start, "l1_mute", 1.0f);
        setValue(start, "l1_solo", c.solo ? 1.0f : 0.0f);
        setValue(start, "l2_mute", 1.0f);
        setValue(start, "l3_mute", 1.0f);
        // Without this the check after randomising would prove nothing, as the kick might have
        // sounded from the start.
        ASSERT_FALSE(someLayerSounds(start));
        const auto kick = randomKick(start, lockOf({ RandomSection::L1 }), 5);
        EXPECT_EQ(valueOf(kick, "l1_mute"), 1.0f);
        EXPECT_TRUE(someLayerSounds(kick));
        // The rendered audio confirms what someLayerSounds claims from the parameters.
        EXPECT_GE(render(kick).peak, kAudibleFloor);
    }
}

TEST(Randomiser, EverySectionHasALabelAndAKeyOfItsOwn)
{
    std::vector<std::string> keys;
    for (int s = 0; s < kNumRandomSections; ++s)
    {
        const auto section = static_cast<RandomSection>(s);
        EXPECT_STRNE(randomSectionLabel(section), "");
        keys.emplace_back(randomSectionKey(section));
    }
    // std::unique only drops neighbours that are equal, so the keys must be sorted first.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
    // Every section holds some row.
    for (int s = 0; s < kNumRandomSections; ++s)
        EXPECT_TRUE(std::any_of(detail::kRandomRows, detail::kRandomRows + kNumParams,
                                [s](const RandomRange& r) { return static_cast<int>(r.section) == s; }));
}
