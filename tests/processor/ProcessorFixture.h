#pragma once

#include "common/HostParameters.h"
#include "common/TempHome.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace karun;

// A host transport: playing or stopped, and where the next block starts.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    bool playing = false;
    std::optional<juce::int64> samples;
    std::optional<double> seconds;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        if (samples)
            info.setTimeInSamples(*samples);
        if (seconds)
            info.setTimeInSeconds(*seconds);
        return info;
    }
};

// A fresh processor in a throw-away home folder.
class ProcessorTest : public ::testing::Test
{
protected:
    ProcessorTest()
    {
        useTemporaryHome();
        processor = std::make_unique<KarunAudioProcessor>();
    }

    juce::RangedAudioParameter& param(const char* id) { return *processor->apvts.getParameter(id); }

    // Sets a parameter in its own units, as a host would.
    void set(const char* id, float value) { setPlainValue(param(id), value); }

    float raw(const char* id) { return processor->apvts.getRawParameterValue(id)->load(); }

    std::unique_ptr<KarunAudioProcessor> processor;
};
