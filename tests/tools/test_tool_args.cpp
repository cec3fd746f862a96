#include "common/TempHome.h"
#include "engine/StageMath.h"
#include "model/EngineBinding.h"
#include "processor/PluginProcessor.h"
#include "tools/common/ToolArgs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace karun;

namespace
{
// Every field the table fills, as bits, in table order.
std::vector<float> boundFields(const EngineParams& p)
{
    std::vector<float> fields;
    for (const auto& b : kFieldBindings)
        switch (b.kind)
        {
            case FieldKind::Number:
                fields.push_back(b.layer < 0 ? p.*b.number : p.layers[b.layer].*b.layerNumber);
                break;
            case FieldKind::Switch:
                fields.push_back((b.layer < 0 ? p.*b.flag : p.layers[b.layer].*b.layerFlag) ? 1.0f : 0.0f);
                break;
            case FieldKind::Choice:
                fields.push_back(static_cast<float>(p.*b.choice));
                break;
        }
    return fields;
}
} // namespace

// The tools render factory programs without a processor; the sound must be the one a processor
// given the same program and settings hands its engine, to the bit.
TEST(ToolArgs, AFactorySoundWithoutAProcessorIsTheProcessorsToTheBit)
{
    useTemporaryHome();
    struct Case
    {
        int preset;
        std::vector<tools::Setting> settings;
    };
    // Program 0's l1_tune is 46 and l1_decay 0.5: a float off is within the tree's tolerance of them.
    const Case cases[] = {
        { -1, {} },
        { 0, {} },
        { 1, {} },
        { 42, {} },
        { 99, {} },
        { -1, { { "l1_tune", std::nextafter(46.0f, 100.0f) }, { "l1_decay", std::nextafter(0.5f, 0.0f) } } },
        { 7, { { "l1_tune", 61.0f }, { "od_mode", 3.0f }, { "l2_mute", 1.0f }, { "master", -24.0f } } },
        { 63, { { "st_wet", 0.3f }, { "st_wet", 0.0f }, { "cp_ratio", 20.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("program " + std::to_string(c.preset));
        KarunAudioProcessor processor;
        juce::String error;
        ASSERT_TRUE(tools::applyPresetAndSettings(processor, c.preset, c.settings, error)) << error;
        const auto expected = boundFields(processor.getEngineParams());
        const auto got = boundFields(tools::factorySoundParams(c.preset, c.settings));
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(sameBits(got[i], expected[i])) << kParamTable[static_cast<size_t>(kFieldBindings[i].row)].id
                                                       << ": " << got[i] << " instead of " << expected[i];
    }
}
