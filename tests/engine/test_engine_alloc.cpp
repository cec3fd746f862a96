/*
 * Renders forty blocks at each of two sample rates, with effect stages on and meters attached, and
 * expects no heap allocation along the way.
 */
#include "common/AllocationCounter.h"
#include "common/KickTestParams.h"
#include "engine/KickEngine.h"

#include <gtest/gtest.h>

#include <vector>

TEST(EngineAlloc, RenderAllocatesNothing)
{
    EngineParams p = kickDefaults();
    // Every stage on, so each one's per-sample path runs.
    p.odMix = 0.6f;
    p.bcCrush = 0.3f;
    p.bcRate = 22000.0f;
    p.bcCutoff = 6000.0f;
    p.bcSoftclip = true;
    p.rbAmount = 0.5f;
    p.stWidth = 0.8f;
    p.stWet = 0.4f;
    p.eqLow = 3.0f;
    p.eqHigh = -2.0f;
    p.velLevel = 0.8f;
    p.velPunch = 0.6f;

    KickEngine engine;
    EngineMeters meters;
    engine.meters = &meters;
    std::vector<float> left(512), right(512),
        cap[3] = { std::vector<float>(512), std::vector<float>(512), std::vector<float>(512) };
    LayerCapture capture;
    for (int k = 0; k < 3; ++k)
        capture.layer[k] = cap[k].data();
    // Five kicks in one block outnumber the voices, so stealing runs too; offset 700 lies past the
    // 512 samples, so that kick first sounds in the next block.
    const TriggerEvent events[] = { { 0, 36, 127 }, { 100, 48, 20 }, { 200, 24, 1 }, { 300, 36, 90 }, { 700, 40, 64 } };

    for (double fs : { 44100.0, 96000.0 })
    {
        engine.prepare(fs);
        // Created after prepare, so sizing the buffers for the new rate stays out of the count.
        AllocationCounter counter;
        for (int block = 0; block < 40; ++block)
        {
            p.eqLowMid = static_cast<float>(block % 3); // redesigns the EQ now and then
            // Blocks 4, 9, 14 and so on are empty; block 24 also divides by 8, so all five
            // triggers meet zero samples.
            const int n = block % 5 == 4 ? 0 : 512;
            engine.render(left.data(), right.data(), n, p, events, block % 8 == 0 ? 5 : 0,
                          block % 2 == 0 ? &capture : nullptr);
        }
        EXPECT_EQ(counter.count(), 0) << fs;
    }
}
