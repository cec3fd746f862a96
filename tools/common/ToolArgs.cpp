/*
 * Turns command-line text into checked numbers, settings and program numbers, then applies them
 * either to a live processor or to a detached set of parameter values. Parsers return an empty
 * optional on bad input, and those for settings and presets also fill in an error message. In both
 * ways of applying, the preset comes first and the settings follow in list order, so a setting
 * overrides the preset and a later one overrides an earlier one with the same id.
 */
#include "ToolArgs.h"

#include "model/FactoryBank.h"
#include "processor/DetachedParameters.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace karun::tools
{
namespace
{
// Numbers of 15 digits lie well inside the 64-bit range, so the conversion can't overflow. Leading
// zeros count towards the limit.
constexpr int kMaxIntegerDigits = 15;
}

// The whole trimmed text has to be a finite number. For "1.5x" strtod stops at the x, so end isn't
// at the end of the string and the text is refused; "nan", "inf" and "1e999" fail the finiteness
// test.
std::optional<double> parseNumber(const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Accepts one leading minus and plain digits. "+5", "--5" and a lone "-" are refused.
std::optional<juce::int64> parseInteger(const juce::String& text)
{
    const auto t = text.trim();
    const auto digits = t.startsWithChar('-') ? t.substring(1) : t;
    if (digits.isEmpty() || !digits.containsOnly("0123456789") || digits.length() > kMaxIntegerDigits)
        return std::nullopt;
    return t.getLargeIntValue();
}

std::optional<Setting> parseSetting(const juce::String& text, juce::String& error)
{
    const int eq = text.indexOfChar('=');
    // Covers a missing sign (-1) and an empty id (0). The split is at the first '=', so a second
    // one ends up in the value and makes it fail as a number.
    if (eq <= 0)
    {
        error = "--set " + text + ": expected ID=VALUE";
        return std::nullopt;
    }
    const auto id = text.substring(0, eq);
    const auto valueText = text.substring(eq + 1);
    const int index = findParamIndex(id.toRawUTF8());
    if (index < 0)
    {
        error = "--set " + text + ": unknown parameter id '" + id + "'";
        return std::nullopt;
    }
    const auto number = parseNumber(valueText);
    if (!number)
    {
        error = "--set " + text + ": '" + valueText + "' is not a number";
        return std::nullopt;
    }
    const auto& paramRow = paramSpecs()[static_cast<size_t>(index)];
    // The ends are floats, listed in six significant digits: "0.002" reads as a double just below
    // 0.002f. Compare at the parameter's own precision so that the printed ends are inside.
    constexpr double kFloatLimit = std::numeric_limits<float>::max();
    // Converting a double beyond the float range is undefined, so it is clamped first: 1e300
    // becomes the largest float and then goes through the range check.
    const auto value = static_cast<float>(std::clamp(*number, -kFloatLimit, kFloatLimit));
    if (value < paramRow.min || value > paramRow.max)
    {
        error = "--set " + text + ": value outside the range " + juce::String(paramRow.min) + " .. " +
                juce::String(paramRow.max) + " of " + id;
        return std::nullopt;
    }
    return Setting { id, value };
}

std::optional<int> parsePreset(const juce::String& text, juce::String& error)
{
    const auto number = parseInteger(text);
    // The range is tested on the 64-bit value, before it is narrowed to int.
    if (!number || *number < 0 || *number >= kNumPrograms)
    {
        error = "--preset " + text + ": expected a program number from 0 to " + juce::String(kNumPrograms - 1);
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

// A negative preset keeps the current program. An empty user slot is refused before anything is
// changed.
bool applyPresetAndSettings(KarunAudioProcessor& processor, int preset, const std::vector<Setting>& settings,
                            juce::String& error)
{
    if (preset >= 0)
    {
        // Negative for factory programs, which skips the test for an empty slot. With 64 factory
        // presets, program 66 would be slot 2, reported as user slot 3.
        const int slot = preset - kNumFactoryPresets;
        if (slot >= 0 && processor.presets.isSlotEmpty(slot))
        {
            error = "--preset " + juce::String(preset) + ": user slot " + juce::String(slot + 1) + " is empty";
            return false;
        }
        processor.presets.apply(preset);
    }
    for (const auto& s : settings)
        if (auto* parameter = processor.apvts.getParameter(s.id))
        {
            // The host interface takes values from 0 to 1, so the plain value is snapped to the
            // parameter's legal steps and then normalised. Ids that the processor doesn't have are
            // skipped.
            const auto& range = parameter->getNormalisableRange();
            parameter->setValueNotifyingHost(range.convertTo0to1(range.snapToLegalValue(s.value)));
        }
    return true;
}

// Gets engine parameters without a processor. A negative preset stays on program 0; user programs
// aren't handled here and trip the assertion in debug builds.
EngineParams factorySoundParams(int preset, const std::vector<Setting>& settings)
{
    DetachedParameters values;
    // As the processor's constructor, which starts on program 0.
    values.applyPreset(buildFactoryPreset(0));
    jassert(preset < kNumFactoryPresets);
    if (preset >= 0 && preset < kNumFactoryPresets)
        values.applyPreset(buildFactoryPreset(preset));
    for (const auto& s : settings)
        if (const int row = findParamIndex(s.id.toRawUTF8()); row >= 0)
            values.setPlainValue(row, s.value);
    return values.engineParams();
}
} // namespace karun::tools
