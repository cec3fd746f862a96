/*
 * Turns table rows into the parameter objects used by the tree and by DetachedParameters, and
 * supplies the text shown for float values.
 */
#include "model/ParamFormat.h"
#include "processor/PluginProcessor.h"

namespace karun
{
juce::String formatParamValue(const ParamSpec& paramRow, float v)
{
    return juce::String::fromUTF8(formatParamText(paramRow, v).c_str());
}

std::unique_ptr<juce::RangedAudioParameter> KarunAudioProcessor::createParameter(const ParamSpec& paramRow)
{
    constexpr int kVersionHint = 1;
    const juce::ParameterID pid { paramRow.id, kVersionHint };
    switch (paramRow.kind)
    {
        case ParamKind::Float:
        {
            // The interval of 0 means no steps: snapping a value only clamps it to min and max.
            const juce::NormalisableRange<float> range(paramRow.min, paramRow.max, 0.0f, paramRow.skew, false);
            // The row is captured by reference and read whenever text is needed, so it must
            // outlive the parameter.
            auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction(
                [&paramRow](float value, int) { return formatParamValue(paramRow, value); });
            return std::make_unique<juce::AudioParameterFloat>(pid, paramRow.name, range, paramRow.def, attributes);
        }
        case ParamKind::Choice:
            // Choices are split at each bar and the default is an index into them: "A|B|C" with
            // 1.0 starts at B.
            return std::make_unique<juce::AudioParameterChoice>(
                pid, paramRow.name, juce::StringArray::fromTokens(paramRow.choices, "|", ""),
                static_cast<int>(paramRow.def));
        case ParamKind::Bool:
            return std::make_unique<juce::AudioParameterBool>(pid, paramRow.name, paramRow.def > 0.5f);
    }
    return nullptr;
}

juce::AudioProcessorValueTreeState::ParameterLayout KarunAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Parameters are added in table order, which becomes their order in the processor.
    for (const auto& paramRow : paramSpecs())
        layout.add(createParameter(paramRow));
    return layout;
}
} // namespace karun
