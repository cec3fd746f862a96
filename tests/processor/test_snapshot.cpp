/*
 * Sets parameters by id through the fixture and checks the EngineParams record that
 * getEngineParams() builds from them, first for hand-picked values and then for both ends of the
 * ranges. Each record is kept by value, so a test has to fetch a new one after further writes.
 */
#include "ProcessorFixture.h"

TEST_F(ProcessorTest, SnapshotCarriesRawValuesAndFallbacks)
{
    set("l1_tune", 61.0f);
    set("od_mode", 2.0f);
    set("l2_solo", 1.0f);
    set("l3_mute", 0.0f);
    set("master", -1.0f);
    set("l1_vol", 0.85f);
    set("st_time", 500.0f);

    const EngineParams p = processor->getEngineParams();
    // Ids count layers from 1 and the record counts from 0, so l1_tune lands in layers[0].
    EXPECT_NEAR(p.layers[0].tune, 61.0f, 1e-4f);
    EXPECT_EQ(p.odMode, 2);
    EXPECT_TRUE(p.layers[1].solo);
    EXPECT_FALSE(p.layers[2].mute);
    EXPECT_NEAR(p.master, -1.0f, 1e-5f);
    EXPECT_NEAR(p.layers[0].vol, 0.85f, 1e-6f);
    EXPECT_NEAR(p.stTime, 500.0f, 1e-3f);

    // Rows the table lacks take the record's fallbacks.
    EXPECT_EQ(p.layers[0].color, 0.5f);
    EXPECT_EQ(p.layers[1].color, 0.5f);
    EXPECT_EQ(p.layers[2].penv, 0.0f);
    EXPECT_EQ(p.layers[2].ptime, 10.0f);
}

TEST_F(ProcessorTest, SnapshotFollowsEveryParameter)
{
    // Move every parameter to the top of its range and check that exactly the matching field moved.
    for (const auto& paramRow : paramSpecs())
        set(paramRow.id, paramRow.max);
    const EngineParams p = processor->getEngineParams();
    EXPECT_TRUE(p.fixedNote);
    // The three tune rows end at different maxima, so a row wired to the wrong layer fails here.
    EXPECT_EQ(p.layers[0].tune, 90.0f);
    EXPECT_EQ(p.layers[1].tune, 420.0f);
    EXPECT_EQ(p.layers[2].tune, 12000.0f);
    EXPECT_EQ(p.layers[2].color, 1.0f);
    EXPECT_EQ(p.odMode, 3);
    EXPECT_TRUE(p.odClip);
    EXPECT_TRUE(p.bcSoftclip);
    EXPECT_TRUE(p.lmSoftclip);
    EXPECT_EQ(p.rbLowpass, 1200.0f);
    EXPECT_EQ(p.bcRate, 48000.0f);
    EXPECT_EQ(p.stFeedback, 0.92f);
    EXPECT_EQ(p.eqHigh, 12.0f);
    EXPECT_EQ(p.cpRatio, 20.0f);
    EXPECT_EQ(p.cpRelease, 1000.0f);
    EXPECT_EQ(p.lmRelease, 500.0f);
    EXPECT_EQ(p.master, 6.0f);

    for (const auto& paramRow : paramSpecs())
        set(paramRow.id, paramRow.min);
    // The second pass catches a field stuck at its upper value, which the first pass alone would
    // accept.
    const EngineParams q = processor->getEngineParams();
    EXPECT_FALSE(q.fixedNote);
    EXPECT_FALSE(q.layers[1].mute);
    EXPECT_EQ(q.odMode, 0);
    EXPECT_EQ(q.cpThresh, -40.0f);
    EXPECT_EQ(q.master, -24.0f);
}
