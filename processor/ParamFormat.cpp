#include "model/ParamFormat.h"
#include "processor/PluginProcessor.h"

namespace karun
{
juce::String formatParamValue(const ParamSpec& paramRow, float v)
{
    return juce::String::fromUTF8(formatParamText(paramRow, v).c_str());
}

juce::AudioProcessorValueTreeState::ParameterLayout KarunAudioProcessor::createParameterLayout()
{
    constexpr int kVersionHint = 1;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& paramRow : paramSpecs())
    {
        const juce::ParameterID pid { paramRow.id, kVersionHint };
        switch (paramRow.kind)
        {
            case ParamKind::Float:
            {
                const juce::NormalisableRange<float> range(paramRow.min, paramRow.max, 0.0f, paramRow.skew, false);
                auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction(
                    [&paramRow](float value, int) { return formatParamValue(paramRow, value); });
                layout.add(
                    std::make_unique<juce::AudioParameterFloat>(pid, paramRow.name, range, paramRow.def, attributes));
                break;
            }
            case ParamKind::Choice:
                layout.add(std::make_unique<juce::AudioParameterChoice>(
                    pid, paramRow.name, juce::StringArray::fromTokens(paramRow.choices, "|", ""),
                    static_cast<int>(paramRow.def)));
                break;
            case ParamKind::Bool:
                layout.add(std::make_unique<juce::AudioParameterBool>(pid, paramRow.name, paramRow.def > 0.5f));
                break;
        }
    }
    return layout;
}
} // namespace karun
