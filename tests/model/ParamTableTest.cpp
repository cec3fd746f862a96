/*
 * Checks the parameter table as data, through its rows and the lookup from id to row number. Row
 * numbers and ids are both relied on elsewhere in the tests, so the lookup has to be exact and
 * each id has to lead back to its own row. The remaining tests hold each row's range, default and
 * kind together and fix which switches start on.
 */
#include "processor/ParamTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(ParamTable, FindParamIndexMatchesExactIdsOnly)
{
    struct Case
    {
        const char* id;
        int expected;
    };
    // The misses include ids built like real ones for layers that lack them, such as l3_penv, and
    // near misses in case, length and trailing space.
    const Case cases[] = {
        { "fixed_note", 0 }, { "l1_tune", 1 },   { "master", 61 },   { "lm_softclip", 60 },
        { "l3_penv", -1 },   { "l3_ptime", -1 }, { "l1_color", -1 }, { "l2_color", -1 },
        { "", -1 },          { "MASTER", -1 },   { "l1_tun", -1 },   { "l1_tune ", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(findParamIndex(c.id), c.expected) << "id '" << c.id << "'";
}

TEST(ParamTable, IdsAreUniqueAndFindTheirOwnRow)
{
    const auto& specs = paramSpecs();
    // Stops the test at once if the row count is off.
    ASSERT_EQ(static_cast<int>(specs.size()), kNumParams);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < specs.size(); ++i)
    {
        // If two rows shared an id, the lookup could return only one of them, and the set would
        // also end up smaller than the table.
        EXPECT_EQ(findParamIndex(specs[i].id), static_cast<int>(i)) << specs[i].id;
        ids.insert(specs[i].id);
    }
    EXPECT_EQ(ids.size(), specs.size());
}

TEST(ParamTable, KindsRangesAndDefaultsAreConsistent)
{
    int floats = 0, bools = 0, choices = 0;
    for (const auto& paramRow : paramSpecs())
    {
        SCOPED_TRACE(paramRow.id);
        // Strictly less, so that no row has a range of zero width.
        EXPECT_LT(paramRow.min, paramRow.max);
        EXPECT_GE(paramRow.def, paramRow.min);
        EXPECT_LE(paramRow.def, paramRow.max);
        EXPECT_GT(paramRow.skew, 0.0f);
        switch (paramRow.kind)
        {
            case ParamKind::Float:
                ++floats;
                EXPECT_EQ(paramRow.choices, nullptr);
                break;
            case ParamKind::Bool:
                ++bools;
                EXPECT_EQ(paramRow.min, 0.0f);
                EXPECT_EQ(paramRow.max, 1.0f);
                EXPECT_EQ(paramRow.choices, nullptr);
                break;
            case ParamKind::Choice:
                ++choices;
                ASSERT_NE(paramRow.choices, nullptr);
                // Four names match the range 0 to 3, one whole value per name: 0 is TUBE and 3 is
                // FUZZ. Adding a name means moving max with it.
                EXPECT_STREQ(paramRow.choices, "TUBE|DIODE|GERMANIUM|FUZZ");
                EXPECT_EQ(paramRow.min, 0.0f);
                EXPECT_EQ(paramRow.max, 3.0f);
                break;
        }
    }
    // The totals fix how many rows there are of each kind, so adding a row or changing its kind
    // must be followed here.
    EXPECT_EQ(floats, 51);
    EXPECT_EQ(bools, 10);
    EXPECT_EQ(choices, 1);
}

TEST(ParamTable, OnlyFixedNoteAndLimiterSoftClipSwitchOnByDefault)
{
    for (const auto& paramRow : paramSpecs())
    {
        if (paramRow.kind != ParamKind::Bool)
            continue;
        // The ids are C strings, so they are compared by content; == would compare addresses.
        const bool on = std::strcmp(paramRow.id, "fixed_note") == 0 || std::strcmp(paramRow.id, "lm_softclip") == 0;
        EXPECT_EQ(paramRow.def, on ? 1.0f : 0.0f) << paramRow.id;
    }
}
