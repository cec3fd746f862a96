/*
 * Pins the parameter table from two sides: id lookup on hand-picked hits and misses, then a
 * row-by-row comparison with a separately kept expected table. Moving, adding or editing a row
 * fails here until the expected table is changed to match.
 */
#include "common/ExpectedParamTable.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <string>

TEST(ParamTable, FindParamIndexMatchesExactIdsOnly)
{
    struct Case
    {
        const char* id;
        int expected;
    };
    // The misses differ from real ids by case, a dropped last letter or a trailing space, so a
    // lookup that folds case, trims or matches prefixes fails.
    const Case cases[] = {
        { "fixed_note", 0 }, { "l1_tune", 1 },   { "master", 61 },   { "lm_softclip", 60 },
        { "l3_penv", -1 },   { "l3_ptime", -1 }, { "l1_color", -1 }, { "l2_color", -1 },
        { "", -1 },          { "MASTER", -1 },   { "l1_tun", -1 },   { "l1_tune ", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(findParamIndex(c.id), c.expected) << "id '" << c.id << "'";
}

// Every field of every row against the table written out by hand; the position is the row's index.
TEST(ParamTable, MatchesTheWrittenOutTable)
{
    const auto& table = paramSpecs();
    // These stop the test on a count mismatch, before the loop can index past the shorter table.
    ASSERT_EQ(expected::kCount, 64);
    ASSERT_EQ(kNumParams, expected::kCount);
    ASSERT_EQ(static_cast<int>(table.size()), expected::kCount);
    for (int i = 0; i < expected::kCount; ++i)
    {
        const auto& want = expected::kParams[i];
        const auto& row = table[static_cast<std::size_t>(i)];
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + want.id);
        EXPECT_STREQ(row.id, want.id);
        EXPECT_STREQ(row.name, want.name);
        EXPECT_EQ(row.kind, want.kind);
        // Numbers are compared without tolerance.
        EXPECT_EQ(row.min, want.min);
        EXPECT_EQ(row.max, want.max);
        EXPECT_EQ(row.def, want.def);
        EXPECT_EQ(row.skew, want.skew);
        EXPECT_EQ(row.format, want.format);
        if (want.choices == nullptr)
            EXPECT_EQ(row.choices, nullptr);
        else
            EXPECT_STREQ(row.choices, want.choices);
        // Two rows sharing an id would fail here, since one lookup cannot return both indices.
        EXPECT_EQ(findParamIndex(want.id), i);
    }
}
