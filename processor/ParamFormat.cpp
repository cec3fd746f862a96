#include "engine/Dsp.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
// Integer text of the nearest integer, halves away from zero.
juce::String nearestText(float v)
{
    return juce::String(static_cast<juce::int64>(std::lround(v)));
}

// Adding +0 turns a negative zero into zero, which reads "0.0" rather than "-0.0".
juce::String fixed(float v, int decimals)
{
    return juce::String(static_cast<double>(v) + 0.0, decimals);
}

constexpr float kKiloHertz = 1000.0f;
constexpr float kSilentGain = 0.001f;
constexpr float kPositiveDbThreshold = 0.05f;
constexpr float kCrushOffThreshold = 0.001f;
} // namespace

juce::String formatParamValue(const ParamSpec& paramRow, float v)
{
    switch (paramRow.format)
    {
        case ValueFormat::Percent:
            return nearestText(v * 100.0f) + " %";
        case ValueFormat::Hertz:
            if (v >= kKiloHertz)
                return fixed(v / kKiloHertz, 2) + " kHz";
            return nearestText(v) + " Hz";
        case ValueFormat::Semitones:
            return "+" + fixed(v, 1) + " st";
        case ValueFormat::Milliseconds:
            if (v < 10.0f)
                return fixed(v, 1) + " ms";
            return nearestText(v) + " ms";
        case ValueFormat::Seconds:
            if (v < 1.0f)
                return nearestText(v * 1000.0f) + " ms";
            return fixed(v, 2) + " s";
        case ValueFormat::Degrees:
            return nearestText(v) + juce::String(juce::CharPointer_UTF8("\xc2\xb0"));
        case ValueFormat::Decibels:
            // Layer volumes are linear gains shown in dB; every other dB row already holds dB.
            if (std::strstr(paramRow.id, "_vol") != nullptr)
            {
                if (v < kSilentGain)
                    return "-inf dB";
                return fixed(dsp::gainToDb(v), 1) + " dB";
            }
            return juce::String(v > kPositiveDbThreshold ? "+" : "") + fixed(v, 1) + " dB";
        case ValueFormat::Pan:
        {
            const long p = std::lround(v * 100.0f);
            if (p == 0)
                return "C";
            return p < 0 ? "L" + juce::String(-p) : "R" + juce::String(p);
        }
        case ValueFormat::Bits:
            if (v < kCrushOffThreshold)
                return "OFF";
            return fixed(24.0f - 21.0f * v, 1) + " bit";
        case ValueFormat::Ratio:
            return fixed(v, 1) + ":1";
        case ValueFormat::Plain:
        default:
            return fixed(v, 2);
    }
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
