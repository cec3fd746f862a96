#pragma once

#include "engine/EngineTypes.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace karun
{
class KarunAudioProcessor;
}

// Argument handling shared by the command-line tools, so every tool reports bad input alike.
namespace karun::tools
{
constexpr int kExitBadInput = 2;
constexpr int kExitWriteFailed = 1;

// The whole text as a finite number; anything else is no number.
std::optional<double> parseNumber(const juce::String& text);

// The whole text as a decimal integer of at most 15 digits.
std::optional<juce::int64> parseInteger(const juce::String& text);

struct Setting
{
    juce::String id;
    float value = 0.0f;
};

// "ID=VALUE" for a parameter of the table, with the value inside the parameter's range. On failure
// `error` names the problem.
std::optional<Setting> parseSetting(const juce::String& text, juce::String& error);

// Program number 0..199.
std::optional<int> parsePreset(const juce::String& text, juce::String& error);

// Starts from program `preset` (when >= 0; an empty user slot is an error), then sets each value
// through its parameter object, snapped to the range, as a host would.
bool applyPresetAndSettings(KarunAudioProcessor& processor, int preset, const std::vector<Setting>& settings,
                            juce::String& error);

// The engine's record that applyPresetAndSettings leaves in a new processor, for factory program
// `preset` (< kNumFactoryPresets) or none, bit for bit, without building a processor: no user bank
// is read and no message loop needed.
EngineParams factorySoundParams(int preset, const std::vector<Setting>& settings);
} // namespace karun::tools
