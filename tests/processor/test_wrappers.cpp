// What the processor tells the wrapper that created it: the LV2 wrapper learns every value when
// it prepares the processor and lists the factory presets only; other wrappers see neither.

#include "common/TempHome.h"
#include "model/Preset.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>

using namespace karun;

namespace
{
struct ValueRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override { seen[index] = value; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> seen;
};

struct WrapperCase
{
    const char* name;
    juce::AudioProcessor::WrapperType type;
    int programs;
    bool announcesValues;
};

void PrintTo(const WrapperCase& c, std::ostream* os)
{
    *os << c.name;
}

class WrapperTest : public ::testing::TestWithParam<WrapperCase>
{
protected:
    WrapperTest()
    {
        useTemporaryHome();
        juce::AudioProcessor::setTypeOfNextNewPlugin(GetParam().type);
        processor = std::make_unique<KarunAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    }

    std::unique_ptr<KarunAudioProcessor> processor;
};

TEST_P(WrapperTest, ListsItsProgramsAndAnnouncesValuesOnPrepare)
{
    ASSERT_EQ(processor->wrapperType, GetParam().type);
    EXPECT_EQ(processor->getNumPrograms(), GetParam().programs);

    // The user bank stays reachable whatever the wrapper lists: an empty slot is skipped, a stored one applies.
    processor->presets.apply(3);
    processor->presets.storeToSlot(0, "MINE");
    processor->setCurrentProgram(1);
    processor->setCurrentProgram(kNumFactoryPresets);
    EXPECT_EQ(processor->getCurrentProgram(), kNumFactoryPresets);

    ValueRecorder recorder;
    processor->addListener(&recorder);
    processor->prepareToPlay(48000.0, 512);
    processor->removeListener(&recorder);

    if (!GetParam().announcesValues)
    {
        // A VST3 host would take every notification for an edit of the user's.
        EXPECT_TRUE(recorder.seen.empty());
        return;
    }
    const auto& params = processor->getParameters();
    ASSERT_EQ(recorder.seen.size(), static_cast<size_t>(params.size()));
    for (auto* param : params)
    {
        SCOPED_TRACE(param->getName(64).toStdString());
        ASSERT_EQ(recorder.seen.count(param->getParameterIndex()), 1u);
        EXPECT_EQ(recorder.seen[param->getParameterIndex()], param->getValue());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wrappers, WrapperTest,
    ::testing::Values(WrapperCase { "VST3", juce::AudioProcessor::wrapperType_VST3, kNumPrograms, false },
                      WrapperCase { "Standalone", juce::AudioProcessor::wrapperType_Standalone, kNumPrograms, false },
                      WrapperCase { "LV2", juce::AudioProcessor::wrapperType_LV2, kNumFactoryPresets, true }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });
} // namespace
