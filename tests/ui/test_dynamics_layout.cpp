#include "ui/ArtworkTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace karun::ui;

namespace
{
std::vector<const KnobEntry*> knobsWithPrefix(const char* prefix)
{
    std::vector<const KnobEntry*> row;
    for (const auto& k : knobTable)
        if (std::strncmp(k.paramId, prefix, std::strlen(prefix)) == 0)
            row.push_back(&k);
    return row;
}

bool overlaps(const AreaEntry& a, float x, float y, float w, float h)
{
    return a.x < x + w && x < a.x + a.w && a.y < y + h && y < a.y + a.h;
}
} // namespace

// The compressor and limiter block: one knob size per row, each caption under its own knob, all inside.
TEST(DynamicsLayout, KnobsShareTheirNeighboursSizeAndCaptionsSitUnderThem)
{
    constexpr float kCaptionHeight = 12.0f; // the tallest caption the generator engraves
    constexpr float kBoundsRatio = 1.3f;    // a knob's component reaches 1.3 radii from its centre
    for (const char* prefix : { "cp_", "lm_" })
    {
        SCOPED_TRACE(prefix);
        const auto row = knobsWithPrefix(prefix);
        ASSERT_GE(row.size(), 3u);
        for (size_t i = 0; i < row.size(); ++i)
        {
            const auto& k = *row[i];
            SCOPED_TRACE(k.paramId);
            EXPECT_EQ(k.radius, row.front()->radius) << "the same size as its neighbours";
            EXPECT_EQ(k.cy, row.front()->cy) << "on one line";

            const float reach = k.radius * kBoundsRatio;
            EXPECT_GE(k.cx - reach, dynamicsArea.x);
            EXPECT_LE(k.cx + reach, dynamicsArea.x + dynamicsArea.w);
            EXPECT_GE(k.cy - reach, dynamicsArea.y);

            // Under its own knob: just below the body, and above the block's bottom edge.
            const float top = knobCaptionTop(k);
            EXPECT_GT(top, k.cy + k.radius * 0.7f);
            EXPECT_LT(top, k.cy + k.radius * 1.2f);
            EXPECT_LE(top + kCaptionHeight, dynamicsArea.y + dynamicsArea.h);

            if (i > 0)
            {
                EXPECT_GE(k.cx - row[i - 1]->cx, 2.0f * reach) << "clear of its left neighbour";
            }
        }
    }

    // The compressor's captions end above the limiter's knobs.
    const auto comp = knobsWithPrefix("cp_");
    const auto lim = knobsWithPrefix("lm_");
    EXPECT_LT(knobCaptionTop(*comp.front()) + kCaptionHeight, lim.front()->cy - lim.front()->radius * kBoundsRatio);

    // The limiter's soft-clip switch stands clear of its knobs.
    const auto* limclip = findArtwork("limclip");
    ASSERT_NE(limclip, nullptr);
    EXPECT_GE(limclip->x, lim.back()->cx + lim.back()->radius * kBoundsRatio);
}

TEST(DynamicsLayout, GainReductionMetersSitInTheOutputAreaClearOfItsOtherParts)
{
    for (const auto& m : reductionMeterTable)
    {
        SCOPED_TRACE(m.name);
        for (const auto& n : vuNeedleTable)
            EXPECT_FALSE(overlaps(m, n.x, n.y, n.w, n.h + 20.0f)) << "the VU meters and the OUTPUT title";
        EXPECT_FALSE(overlaps(m, readoutArea.x, readoutArea.y - 16.0f, readoutArea.w, readoutArea.h + 16.0f));
        EXPECT_GT(m.w, kReductionValueWidth * 3.0f) << "a bar longer than its value";
        EXPECT_LE(m.x + m.w, vuNeedleTable[1].x + vuNeedleTable[1].w + 20.0f);
    }
    const auto& a = reductionMeterTable[0];
    const auto& b = reductionMeterTable[1];
    EXPECT_FALSE(overlaps(a, b.x, b.y, b.w, b.h));

    // The scale starts at no reduction and is monotonic up to its full scale.
    EXPECT_EQ(reductionShare(0.0f), 0.0f);
    EXPECT_EQ(reductionShare(kReductionFullScaleDb), 1.0f);
    for (size_t i = 1; i < reductionScaleMarks.size(); ++i)
        EXPECT_GT(reductionShare(reductionScaleMarks[i]), reductionShare(reductionScaleMarks[i - 1]));
}
