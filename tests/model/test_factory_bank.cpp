/*
 * Checks the bank of factory presets, built as a whole or one at a time, against expectations
 * written out independently here. An expected preset is the table's defaults, overwritten by a
 * category's values and then by the preset's own, and selected presets are compared with it id by
 * id. Other tests go over the whole bank for order, completeness, ranges and switches that must
 * stay untouched. The last two run the bank's own data check, first on the real data and then on
 * small cells with one known slip each.
 */
#include "model/FactoryBank.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace karun;

namespace
{
using Pairs = std::vector<std::pair<const char*, float>>;

// Gives a full set, one entry per table row, which is also what a template for an unknown category
// must equal.
ParamValues tableDefaults()
{
    ParamValues values;
    for (const auto& paramRow : paramSpecs())
        values[paramRow.id] = paramRow.def;
    return values;
}

// Defaults, then each list of (id, value) written over them in turn.
ParamValues expectedValues(std::initializer_list<const Pairs*> layers)
{
    ParamValues values = tableDefaults();
    // Order matters, because a later list wins: for ACID PEAK SLAMMER l2_tune goes from its
    // default to 200 with kSchranz and then to 230 with the preset's list.
    for (const Pairs* layer : layers)
        for (const auto& [id, value] : *layer)
        {
            // A misspelt id would otherwise add an extra key to the map and leave the intended
            // value unchanged.
            EXPECT_NE(findParamIndex(id), -1) << "fixture typo: " << id;
            values[id] = value;
        }
    return values;
}

// Category templates, column by column.
const Pairs kHardTechno = {
    { "l1_tune", 46 },       { "l1_penv", 26 },    { "l1_ptime", 28 },   { "l1_decay", 0.5f },   { "l1_drive", 0.55f },
    { "l1_phase", 90 },      { "l1_vol", 0.9f },   { "l2_tune", 160 },   { "l2_penv", 28 },      { "l2_ptime", 8 },
    { "l2_decay", 0.08f },   { "l2_drive", 0.5f }, { "l2_vol", 0.6f },   { "l3_tune", 4200 },    { "l3_decay", 0.01f },
    { "l3_color", 0.55f },   { "l3_drive", 0.3f }, { "l3_vol", 0.4f },   { "od_mode", 0 },       { "od_drive", 0.55f },
    { "od_tone", 0.55f },    { "od_mix", 0.6f },   { "rb_decay", 0.6f }, { "rb_lowpass", 160 },  { "rb_duck", 0.75f },
    { "rb_amount", 0.25f },  { "eq_low", 2 },      { "eq_lowmid", -2 },  { "eq_highmid", 1.5f }, { "eq_high", 0 },
    { "cp_thresh", -8 },     { "cp_ratio", 4 },    { "cp_attack", 10 },  { "cp_release", 120 },  { "cp_makeup", 2 },
    { "lm_ceiling", -0.3f }, { "lm_release", 60 }, { "lm_drive", 2 },    { "master", -1 },
};

// Switches on od_clip and bc_softclip, which is why those two are missing from the list of ids
// that must stay at their defaults in all presets.
const Pairs kSchranz = {
    { "l1_tune", 50 },     { "l1_penv", 30 },       { "l1_ptime", 22 },   { "l1_decay", 0.38f }, { "l1_drive", 0.8f },
    { "l1_phase", 90 },    { "l1_vol", 0.95f },     { "l2_tune", 200 },   { "l2_penv", 32 },     { "l2_ptime", 7 },
    { "l2_decay", 0.07f }, { "l2_drive", 0.8f },    { "l2_vol", 0.7f },   { "l3_tune", 5500 },   { "l3_decay", 0.012f },
    { "l3_color", 0.75f }, { "l3_drive", 0.6f },    { "l3_vol", 0.5f },   { "od_mode", 3 },      { "od_drive", 0.75f },
    { "od_tone", 0.65f },  { "od_mix", 0.8f },      { "od_clip", 1 },     { "rb_decay", 0.5f },  { "rb_lowpass", 200 },
    { "rb_duck", 0.8f },   { "rb_amount", 0.1f },   { "bc_crush", 0.1f }, { "bc_rate", 48000 },  { "bc_cutoff", 20000 },
    { "bc_reso", 0.1f },   { "bc_softclip", 1 },    { "eq_low", 1 },      { "eq_lowmid", -1 },   { "eq_highmid", 3 },
    { "eq_high", 1 },      { "cp_thresh", -12 },    { "cp_ratio", 5 },    { "cp_attack", 6 },    { "cp_release", 90 },
    { "cp_makeup", 3 },    { "lm_ceiling", -0.3f }, { "lm_release", 40 }, { "lm_drive", 4 },     { "master", -1.5f },
};

// Writes no bc_ value, so presets of this category keep the table's defaults there unless they
// bring their own. l1_vol and l3_drive are left at their defaults as well.
const Pairs kMelodic = {
    { "l1_tune", 45 },       { "l1_penv", 18 },     { "l1_ptime", 45 },   { "l1_decay", 0.9f },
    { "l1_drive", 0.15f },   { "l1_phase", 90 },    { "l2_tune", 150 },   { "l2_decay", 0.07f },
    { "l2_drive", 0.15f },   { "l2_vol", 0.35f },   { "l3_tune", 3800 },  { "l3_decay", 0.008f },
    { "l3_color", 0.3f },    { "l3_vol", 0.2f },    { "od_mode", 0 },     { "od_drive", 0.15f },
    { "od_tone", 0.5f },     { "od_mix", 0.25f },   { "rb_decay", 0.7f }, { "rb_lowpass", 120 },
    { "rb_duck", 0.8f },     { "rb_amount", 0.2f }, { "st_width", 0.3f }, { "st_time", 450 },
    { "st_feedback", 0.3f }, { "st_wet", 0.05f },   { "eq_low", 1.5f },   { "eq_lowmid", -1.5f },
    { "eq_highmid", 0 },     { "eq_high", 1 },      { "cp_thresh", -10 }, { "cp_ratio", 2.5f },
    { "cp_attack", 20 },     { "cp_release", 200 }, { "cp_makeup", 2 },   { "lm_ceiling", -0.3f },
    { "lm_release", 90 },    { "lm_drive", 0 },     { "master", -1 },
};

// Writes no rb_ or st_ value. A preset on top of it that sets those, as LAST KAR does with st_,
// replaces table defaults and not template values.
const Pairs kLoFi = {
    { "l1_tune", 50 },     { "l1_penv", 24 },       { "l1_ptime", 28 },    { "l1_decay", 0.45f }, { "l1_drive", 0.35f },
    { "l1_phase", 90 },    { "l2_tune", 170 },      { "l2_decay", 0.08f }, { "l2_drive", 0.4f },  { "l2_vol", 0.55f },
    { "l3_tune", 3000 },   { "l3_decay", 0.012f },  { "l3_color", 0.2f },  { "l3_vol", 0.35f },   { "od_mode", 2 },
    { "od_drive", 0.5f },  { "od_tone", 0.45f },    { "od_mix", 0.5f },    { "bc_crush", 0.55f }, { "bc_rate", 8000 },
    { "bc_cutoff", 6000 }, { "bc_reso", 0.25f },    { "eq_low", 2 },       { "eq_lowmid", -1 },   { "eq_highmid", 1 },
    { "eq_high", -2 },     { "cp_thresh", -12 },    { "cp_ratio", 4 },     { "cp_attack", 10 },   { "cp_release", 120 },
    { "cp_makeup", 3 },    { "lm_ceiling", -0.3f }, { "lm_release", 60 },  { "lm_drive", 1 },     { "master", -1.5f },
};

// Preset overrides, with every section argument spelled out as its id.
const Pairs kAcidPeakSlammer = {
    { "od_mode", 3 },      { "od_drive", 0.85f }, { "od_tone", 0.7f },   { "od_mix", 0.85f },
    { "bc_crush", 0.15f }, { "bc_rate", 48000 },  { "bc_cutoff", 4200 }, { "bc_reso", 0.6f },
    { "l2_tune", 230 },    { "l2_decay", 0.08f }, { "l2_vol", 0.8f },    { "l2_drive", 0.85f },
};

// Touches layer 3 alone: l3_tune rises from the template's 5500 to 6200, and the rest of the
// preset must equal kSchranz.
const Pairs kShockTherapy = {
    { "l3_tune", 6200 }, { "l3_decay", 0.016f }, { "l3_color", 0.9f }, { "l3_vol", 0.6f }, { "l3_drive", 0.8f },
};

// Omits l1_phase and l1_vol, so the template's 90 and 0.95 must survive even though the rest of
// layer 1 is replaced.
const Pairs kToolTime155 = {
    { "l1_tune", 52 },    { "l1_decay", 0.33f }, { "l1_penv", 30 },  { "l1_ptime", 20 },   { "l1_drive", 0.8f },
    { "cp_thresh", -18 }, { "cp_ratio", 8 },     { "cp_attack", 4 }, { "cp_release", 70 }, { "cp_makeup", 5 },
};

// Leaves out the cp_ and lm_ ids, so those come from kMelodic, for example cp_thresh at -10.
const Pairs kDeadManKar = {
    { "l1_tune", 41 },     { "l1_decay", 1.1f },   { "l1_penv", 14 },     { "l1_ptime", 55 },
    { "l1_drive", 0.12f }, { "l2_tune", 110 },     { "l2_decay", 0.08f }, { "l2_vol", 0.3f },
    { "l2_drive", 0.1f },  { "l3_tune", 1800 },    { "l3_decay", 0.01f }, { "l3_color", 0.15f },
    { "l3_vol", 0.12f },   { "od_mode", 0 },       { "od_drive", 0.12f }, { "od_tone", 0.35f },
    { "od_mix", 0.2f },    { "rb_amount", 0.25f }, { "rb_decay", 0.85f }, { "rb_lowpass", 110 },
    { "rb_duck", 0.85f },  { "st_width", 0.2f },   { "st_time", 500 },    { "st_feedback", 0.3f },
    { "st_wet", 0.05f },   { "eq_low", 2 },        { "eq_lowmid", -1 },   { "eq_highmid", -1 },
    { "eq_high", -3 },
};

// od_mode has to be written although it is 0, because kLoFi sets it to 2. A zero in these lists is
// a value like any other and not a sign for "unchanged".
const Pairs kKarNBase = {
    { "l1_tune", 42 },      { "l1_decay", 0.65f }, { "l1_penv", 18 },     { "l1_ptime", 34 },    { "l1_drive", 0.2f },
    { "l2_tune", 120 },     { "l2_decay", 0.06f }, { "l2_vol", 0.35f },   { "l2_drive", 0.15f }, { "l3_tune", 2200 },
    { "l3_decay", 0.008f }, { "l3_color", 0.2f },  { "l3_vol", 0.15f },   { "od_mode", 0 },      { "od_drive", 0.2f },
    { "od_tone", 0.4f },    { "od_mix", 0.3f },    { "bc_crush", 0.25f }, { "bc_rate", 16000 },  { "bc_cutoff", 5000 },
    { "bc_reso", 0.15f },   { "eq_low", 3 },       { "eq_lowmid", -1 },   { "eq_highmid", -1 },  { "eq_high", -3 },
};

// Repeats od_mode 2 from the template, while eq_lowmid 0 really does replace the template's -1.
// Layer 2 is not named and stays as kLoFi has it.
const Pairs kLastKar = {
    { "l1_tune", 46 },       { "l1_decay", 0.7f }, { "l1_penv", 20 },     { "l1_ptime", 36 },    { "l1_drive", 0.3f },
    { "bc_crush", 0.35f },   { "bc_rate", 14000 }, { "bc_cutoff", 4500 }, { "bc_reso", 0.2f },   { "od_mode", 2 },
    { "od_drive", 0.35f },   { "od_tone", 0.4f },  { "od_mix", 0.4f },    { "st_width", 0.25f }, { "st_time", 450 },
    { "st_feedback", 0.4f }, { "st_wet", 0.1f },   { "eq_low", 2 },       { "eq_lowmid", 0 },    { "eq_highmid", -1 },
    { "eq_high", -4 },       { "l3_tune", 2600 },  { "l3_decay", 0.01f }, { "l3_color", 0.2f },  { "l3_vol", 0.22f },
};
} // namespace

// Shares one bank among its tests, so they must only read it: a change made by one would be seen
// by those that run later.
class FactoryBankTest : public ::testing::Test
{
protected:
    // GoogleTest calls this once before the first test of the suite and the matching teardown once
    // after the last, so the bank is not rebuilt for each test. The fixture owns the pointer in
    // between.
    static void SetUpTestSuite() { bank = new std::vector<Preset>(buildFactoryBank()); }
    static void TearDownTestSuite()
    {
        delete bank;
        bank = nullptr;
    }
    static std::vector<Preset>* bank;
};

std::vector<Preset>* FactoryBankTest::bank = nullptr;

TEST_F(FactoryBankTest, HoldsHundredFullEntriesInCategoryRuns)
{
    // Fatal, because the loop below indexes the bank without checking its bounds.
    ASSERT_EQ(bank->size(), static_cast<std::size_t>(kNumFactoryPresets));

    // The runs add up to 100, and their order fixes the program numbers: SCHRANZ covers indices 6
    // to 15, MELODIC starts at 88 and LO-FI at 94. Moving a run renumbers the presets after it.
    const std::pair<const char*, int> runs[] = {
        { "HARD TECHNO", 6 }, { "SCHRANZ", 10 }, { "INDUSTRIAL", 10 }, { "RUMBLE", 10 }, { "PEAK TIME", 10 },
        { "ACID", 8 },        { "BERLIN", 8 },   { "MINIMAL", 8 },     { "DETROIT", 6 }, { "HARDGROOVE", 6 },
        { "GABBER", 6 },      { "MELODIC", 6 },  { "LO-FI", 6 },
    };
    std::size_t index = 0;
    for (const auto& [category, count] : runs)
        for (int i = 0; i < count; ++i, ++index)
            EXPECT_EQ((*bank)[index].category, category) << "index " << index;
    EXPECT_EQ(index, bank->size());

    std::set<std::string> names;
    for (const auto& preset : *bank)
    {
        names.insert(preset.name);
        // The same number of entries as the table, together with each table id being present,
        // leaves no room for extra keys.
        ASSERT_EQ(preset.values.size(), paramSpecs().size()) << preset.name;
        for (const auto& paramRow : paramSpecs())
            EXPECT_EQ(preset.values.count(paramRow.id), 1u) << preset.name << " lacks " << paramRow.id;
    }
    // A repeated name would be stored once and make the set smaller than the bank.
    EXPECT_EQ(names.size(), bank->size()) << "preset names repeat";
}

TEST_F(FactoryBankTest, EveryValueLiesInItsRange)
{
    for (const auto& preset : *bank)
        for (const auto& paramRow : paramSpecs())
        {
            // at throws on a missing id, which fails the test, where operator[] would insert a
            // zero.
            const float v = preset.values.at(paramRow.id);
            // Both ends count as inside. NaN fails here too, since its comparisons are false.
            EXPECT_GE(v, paramRow.min) << preset.name << " " << paramRow.id;
            EXPECT_LE(v, paramRow.max) << preset.name << " " << paramRow.id;
            // Switches and choices must hold whole numbers: 3 passes for od_mode, 2.5 would not.
            if (paramRow.kind != ParamKind::Float)
            {
                EXPECT_EQ(v, std::round(v)) << preset.name << " " << paramRow.id;
            }
        }
}

TEST_F(FactoryBankTest, SelectedPresetsMatchTheirTemplatesAndOverrides)
{
    struct Case
    {
        int number; // one-based, as the browser shows it
        const char* category;
        const char* name;
        ParamValues expected;
    };
    // Numbers 1, 8, 89 and 95 have no override list and so show the bare template. The others show
    // that an override changes its own ids and nothing else.
    const Case cases[] = {
        { 1, "HARD TECHNO", "WAREHOUSE HAMMER", expectedValues({ &kHardTechno }) },
        { 7, "SCHRANZ", "ACID PEAK SLAMMER", expectedValues({ &kSchranz, &kAcidPeakSlammer }) },
        { 8, "SCHRANZ", "SCHLAGWERK", expectedValues({ &kSchranz }) },
        { 13, "SCHRANZ", "SHOCK THERAPY", expectedValues({ &kSchranz, &kShockTherapy }) },
        { 15, "SCHRANZ", "TOOL TIME 155", expectedValues({ &kSchranz, &kToolTime155 }) },
        { 89, "MELODIC", "SOFT GLOW", expectedValues({ &kMelodic }) },
        { 91, "MELODIC", "DEAD MAN KAR", expectedValues({ &kMelodic, &kDeadManKar }) },
        { 95, "LO-FI", "DUST KICK", expectedValues({ &kLoFi }) },
        { 97, "LO-FI", "KAR 'N BASE", expectedValues({ &kLoFi, &kKarNBase }) },
        { 100, "LO-FI", "LAST KAR", expectedValues({ &kLoFi, &kLastKar }) },
    };
    for (const auto& c : cases)
    {
        // Number 7 is index 6, the first entry after the six HARD TECHNO presets.
        const Preset& preset = (*bank)[static_cast<std::size_t>(c.number - 1)];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preset.category, c.category);
        EXPECT_EQ(preset.name, c.name);
        // The expected map starts from all the defaults, so this compares each table id, including
        // those that neither list mentions.
        for (const auto& [id, value] : c.expected)
            EXPECT_EQ(preset.values.at(id), value) << id;
    }
}

TEST_F(FactoryBankTest, FactoryPresetsKeepSwitchesPansAndPhasesAtDefaults)
{
    // l1_phase is absent because the templates here write it, as 90. A preset that needs one of
    // the listed ids to differ breaks this rule and has to be taken into account here.
    const char* untouched[] = { "fixed_note", "l1_pan",  "l2_pan",  "l3_pan",   "l1_mute",  "l2_mute",    "l3_mute",
                                "l1_solo",    "l2_solo", "l3_solo", "l2_phase", "l3_phase", "lm_softclip" };
    for (const auto& preset : *bank)
        for (const char* id : untouched)
            EXPECT_EQ(preset.values.at(id), paramSpecs()[static_cast<std::size_t>(findParamIndex(id))].def)
                << preset.name << " " << id;
}

TEST_F(FactoryBankTest, TemplatesStartFromDefaults)
{
    // A category without a template is not an error: it yields the plain defaults.
    EXPECT_EQ(makeTemplate("NO SUCH CATEGORY"), tableDefaults());
    EXPECT_EQ(makeTemplate("HARD TECHNO"), (*bank)[0].values);
    // Index 7 is SCHLAGWERK, which has no overrides. Index 6 is in the same category but would
    // differ, as it carries its own list.
    EXPECT_EQ(makeTemplate("SCHRANZ"), (*bank)[7].values);
}

TEST_F(FactoryBankTest, OneProgramAloneIsTheBanksAndANumberOutsideIsHeldToTheEnds)
{
    // Program numbers are zero-based here. Those below 0 give the first preset and those above 99
    // the last, up to the largest int.
    const std::pair<int, int> cases[] = {
        { 0, 0 }, { 1, 1 }, { 57, 57 }, { 99, 99 }, { -1, 0 }, { 100, 99 }, { std::numeric_limits<int>::max(), 99 },
    };
    // All three parts are compared, so a preset built alone cannot drift from its copy in the
    // bank.
    for (const auto& [asked, got] : cases)
    {
        const Preset one = buildFactoryPreset(asked);
        const Preset& expected = (*bank)[static_cast<std::size_t>(got)];
        EXPECT_EQ(one.category, expected.category) << asked;
        EXPECT_EQ(one.name, expected.name) << asked;
        EXPECT_EQ(one.values, expected.values) << asked;
    }
}

// Uses plain TEST under its own suite name because it needs no built bank, and GoogleTest does not
// allow TEST and TEST_F to share a suite.
TEST(FactoryBankData, NamesOnlyTableIdsWithInRangeValues)
{
    // An empty list passes. Otherwise each problem is a failure of its own, so a single run shows
    // them all.
    for (const auto& problem : factoryBankProblems())
        ADD_FAILURE() << problem;
}

TEST(FactoryBankData, CheckNamesEachKindOfSlip)
{
    // NaN compares false with both ends of a range, so a check that asks only whether a value is
    // below min or above max would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* label;
        std::vector<BankCell> cells;
        const char* expected; // a part of the one problem reported; null: none
    };
    // The expected texts fix the wording as well as the finding: 0.93f must print as 0.93, and the
    // range must appear with its ends. The last case has values on the ends of ranges and on valid
    // steps, which must raise nothing.
    const Case cases[] = {
        { "typo", { { "l1_tnue", 50 } }, "unknown id \"l1_tnue\"" },
        { "prefix of an id", { { "l1", 50 } }, "unknown id \"l1\"" },
        { "ids are byte-exact", { { "L1_TUNE", 50 } }, "unknown id \"L1_TUNE\"" },
        { "below", { { "l3_tune", 799.9f } }, "l3_tune = 799.9 lies outside 800 .. 12000" },
        { "above", { { "st_feedback", 0.93f } }, "st_feedback = 0.93 lies outside 0 .. 0.92" },
        { "not a number", { { "eq_low", nan } }, "eq_low = nan lies outside" },
        { "between choices", { { "od_mode", 1.5f } }, "od_mode = 1.5 falls between the steps" },
        { "between on and off", { { "od_clip", 0.5f } }, "od_clip = 0.5 falls between the steps" },
        { "written twice", { { "l2_vol", 0.5f }, { "l2_vol", 0.6f } }, "l2_vol is written twice" },
        { "range ends and steps",
          { { "l1_tune", 30 }, { "l3_tune", 12000 }, { "od_mode", 3 }, { "od_clip", 1 }, { "cp_thresh", -40 } },
          nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The first argument says where the cells come from and must lead each message, followed
        // by a colon.
        const auto problems = cellProblems("HERE", c.cells);
        if (c.expected == nullptr)
        {
            for (const auto& problem : problems)
                ADD_FAILURE() << problem;
            // Skips the checks below, which demand exactly one problem.
            continue;
        }
        // Exactly one: an unknown id must not draw a range complaint as well, nor a value out of
        // range one about steps. It also makes problems[0] valid to read.
        ASSERT_EQ(problems.size(), 1u);
        // rfind with position 0 can match only at the very start, so this tests for a prefix and
        // not for the text somewhere in the message.
        EXPECT_EQ(problems[0].rfind("HERE: ", 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
}
