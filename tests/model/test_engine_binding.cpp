/*
 * Checks that a flat array of parameter values lands in the right fields of EngineParams. A
 * hand-written list pairs each field with its id and a reader, and the tests build records from
 * chosen arrays and read them back through that list. One value at a time is moved to prove that
 * rows and fields pair off one to one. Fields without a row are held to fixed fallbacks, and the
 * defaults record is compared with the table.
 */
#include "model/EngineBinding.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace karun;

namespace
{
// Every field of the record with the id that carries it (odDrive carries od_drive, layers[0].tune
// carries l1_tune), written out independently of the binding.
struct Field
{
    std::string id;
    // Reads as double, which holds each float, bool and small whole number exactly, so one type
    // serves all fields and equality can be tested without a tolerance.
    std::function<double(const EngineParams&)> read;
};

template <typename T>
Field top(const char* id, T EngineParams::*member)
{
    // The member pointer is captured by value, so the reader stays valid after top returns.
    return { id, [member](const EngineParams& p) { return static_cast<double>(p.*member); } };
}

std::vector<Field> recordFields()
{
    std::vector<Field> fields { top("fixed_note", &EngineParams::fixedNote) };
    // Applied to all three layers, including fields that have no parameter on some of them. Those
    // ids, such as l1_color, are the ones in kFallbacks.
    const std::pair<const char*, float LayerParams::*> numbers[] = {
        { "tune", &LayerParams::tune },   { "penv", &LayerParams::penv },   { "ptime", &LayerParams::ptime },
        { "decay", &LayerParams::decay }, { "drive", &LayerParams::drive }, { "phase", &LayerParams::phase },
        { "vol", &LayerParams::vol },     { "pan", &LayerParams::pan },     { "color", &LayerParams::color },
    };
    const std::pair<const char*, bool LayerParams::*> flags[] = { { "mute", &LayerParams::mute },
                                                                  { "solo", &LayerParams::solo } };
    for (int k = 0; k < 3; ++k)
    {
        // Ids count layers from one and the array from zero, so layers[0] gets the prefix l1_.
        const std::string prefix = "l" + std::to_string(k + 1) + "_";
        // The init-capture m = member is needed because a structured binding cannot be captured by
        // name before C++20. k and m are copies, since the readers are called after these loops
        // have ended.
        for (const auto& [suffix, member] : numbers)
            fields.push_back({ prefix + suffix, [k, m = member](const EngineParams& p)
                               { return static_cast<double>(p.layers[k].*m); } });
        for (const auto& [suffix, member] : flags)
            fields.push_back({ prefix + suffix, [k, m = member](const EngineParams& p)
                               { return static_cast<double>(p.layers[k].*m); } });
    }
    const std::vector<Field> chain = {
        top("od_mode", &EngineParams::odMode),         top("od_drive", &EngineParams::odDrive),
        top("od_tone", &EngineParams::odTone),         top("od_mix", &EngineParams::odMix),
        top("od_clip", &EngineParams::odClip),         top("rb_decay", &EngineParams::rbDecay),
        top("rb_lowpass", &EngineParams::rbLowpass),   top("rb_duck", &EngineParams::rbDuck),
        top("rb_amount", &EngineParams::rbAmount),     top("bc_crush", &EngineParams::bcCrush),
        top("bc_rate", &EngineParams::bcRate),         top("bc_cutoff", &EngineParams::bcCutoff),
        top("bc_reso", &EngineParams::bcReso),         top("bc_softclip", &EngineParams::bcSoftclip),
        top("st_width", &EngineParams::stWidth),       top("st_time", &EngineParams::stTime),
        top("st_feedback", &EngineParams::stFeedback), top("st_wet", &EngineParams::stWet),
        top("eq_low", &EngineParams::eqLow),           top("eq_lowmid", &EngineParams::eqLowMid),
        top("eq_highmid", &EngineParams::eqHighMid),   top("eq_high", &EngineParams::eqHigh),
        top("cp_thresh", &EngineParams::cpThresh),     top("cp_ratio", &EngineParams::cpRatio),
        top("cp_attack", &EngineParams::cpAttack),     top("cp_release", &EngineParams::cpRelease),
        top("cp_makeup", &EngineParams::cpMakeup),     top("lm_ceiling", &EngineParams::lmCeiling),
        top("lm_release", &EngineParams::lmRelease),   top("lm_drive", &EngineParams::lmDrive),
        top("lm_softclip", &EngineParams::lmSoftclip), top("master", &EngineParams::master),
        top("vel_level", &EngineParams::velLevel),     top("vel_punch", &EngineParams::velPunch),
    };
    // The list now holds 1 + 3·11 + 34 = 68 entries. A new field in EngineParams needs an entry
    // here, or the tests cannot see it move.
    fields.insert(fields.end(), chain.begin(), chain.end());
    return fields;
}

// The layer fields without a parameter and the value each keeps whatever the parameters hold.
const std::map<std::string, double> kFallbacks = {
    { "l1_color", 0.5 },
    { "l2_color", 0.5 },
    { "l3_penv", 0.0 },
    { "l3_ptime", 10.0 },
};

using Values = std::array<float, kNumParams>;
} // namespace

// Row by row, a distinct marker on a zeroed set of values: exactly one field moves, the one named by
// the row's id, and it holds the marker as the row's kind converts it.
TEST(EngineBinding, EveryRowReachesExactlyItsOwnField)
{
    const auto fields = recordFields();
    // Fields with a row and fields with a fallback must add up to the whole list, so a forgotten
    // entry on either side shows before the rows are tried.
    ASSERT_EQ(fields.size(), static_cast<size_t>(kNumParams) + kFallbacks.size());

    const Values zeros {};
    const EngineParams base = makeEngineParams(zeros.data());
    std::map<std::string, int> reached;
    for (int row = 0; row < kNumParams; ++row)
    {
        const auto& paramRow = kParamTable[static_cast<size_t>(row)];
        SCOPED_TRACE(paramRow.id);
        Values values = zeros;
        // Row 5 gets 1005.25. The quarter is exact in a float and shows whether a value was cut to
        // a whole number, and the row number tells markers apart. Such values exceed many ranges,
        // so the test also requires that the binding does not clamp.
        values[static_cast<size_t>(row)] = 1000.0f + static_cast<float>(row) + 0.25f;
        const EngineParams p = makeEngineParams(values.data());

        // Holds pointers into fields, which must not grow while they are in use.
        std::vector<const Field*> moved;
        for (const auto& f : fields)
            if (!std::equal_to<double>()(f.read(p), f.read(base)))
                moved.push_back(&f);
        // Fatal on purpose: moved[0] is read next and does not exist if the row reached no field.
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved[0]->id, paramRow.id);
        ++reached[moved[0]->id];

        // For row 5 a Bool would hold 1, a Choice 1005 and a Float 1005.25.
        const double expected = paramRow.kind == ParamKind::Bool     ? 1.0
                                : paramRow.kind == ParamKind::Choice ? 1000.0 + row
                                                                     : 1000.0 + row + 0.25;
        EXPECT_EQ(moved[0]->read(p), expected);
    }

    for (const auto& f : fields)
    {
        const bool hasRow = findParamIndex(f.id.c_str()) >= 0;
        // operator[] adds a missing id with the count 0, so fields that no row reached read as 0
        // here.
        EXPECT_EQ(reached[f.id], hasRow ? 1 : 0) << f.id;
        // A field has either a row or a fallback, never both and never neither.
        EXPECT_EQ(hasRow, kFallbacks.count(f.id) == 0) << f.id;
    }
}

TEST(EngineBinding, FieldsWithoutARowKeepTheirFallbacks)
{
    Values high {};
    for (size_t row = 0; row < high.size(); ++row)
        high[row] = kParamTable[row].max;
    // Three records far apart: all zeros, each row at its maximum, and the defaults. A fallback
    // fed by some row would differ between them.
    const EngineParams records[] = { makeEngineParams(Values {}.data()), makeEngineParams(high.data()),
                                     defaultEngineParams() };
    for (const auto& f : recordFields())
    {
        const auto fallback = kFallbacks.find(f.id);
        if (fallback == kFallbacks.end())
            continue;
        for (const auto& p : records)
            EXPECT_EQ(f.read(p), fallback->second) << f.id;
    }
}

// The defaults record holds each row's default as the row's kind converts it.
TEST(EngineBinding, DefaultsComeFromTheTable)
{
    const EngineParams p = defaultEngineParams();
    for (const auto& f : recordFields())
    {
        const int row = findParamIndex(f.id.c_str());
        if (row < 0)
            continue;
        const auto& paramRow = kParamTable[static_cast<size_t>(row)];
        // A Bool is on above 0.5. Choice and Float defaults are compared as they stand in the
        // table.
        const double expected = paramRow.kind == ParamKind::Bool ? (paramRow.def > 0.5f ? 1.0 : 0.0) : paramRow.def;
        EXPECT_EQ(f.read(p), expected) << f.id;
    }
    // Literal values, independent of the table, catch a change of a default that the loop above
    // would follow without complaint.
    EXPECT_EQ(p.layers[0].tune, 48.0f);
    EXPECT_EQ(p.layers[2].tune, 3500.0f);
    EXPECT_EQ(p.master, -1.0f);
    EXPECT_TRUE(p.lmSoftclip);
}

// Compile-time indices name the same rows as the run-time lookup.
TEST(EngineBinding, CompileTimeIndexMatchesTheLookup)
{
    // These fail the build and not the run, and they also prove that paramIndex can be evaluated
    // at compile time. An unknown id gives -1.
    static_assert(paramIndex("fixed_note") == 0);
    static_assert(paramIndex("master") == 61);
    static_assert(paramIndex("vel_punch") == kNumParams - 1);
    static_assert(paramIndex("l3_penv") == -1);
    for (int row = 0; row < kNumParams; ++row)
        EXPECT_EQ(paramIndex(kParamTable[static_cast<size_t>(row)].id), row);
    // Each binding must name a valid row, and looking up that row's id must lead back to the same
    // number.
    for (const auto& b : kFieldBindings)
        EXPECT_EQ(findParamIndex(kParamTable[static_cast<size_t>(b.row)].id), b.row);
}
