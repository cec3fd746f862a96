/*
 * Runs values through the same kind of parameter objects the plug-in's tree holds, one for each
 * table row and in table order, so that one index serves the table, `rows` and the engine binding.
 * A write is snapped, normalised and read back in plain units before the engine record is bound
 * from it.
 */
#include "processor/DetachedParameters.h"

#include "model/EngineBinding.h"
#include "processor/PluginProcessor.h"

namespace karun
{
DetachedParameters::DetachedParameters()
{
    rows.reserve(paramSpecs().size());
    for (const auto& paramRow : paramSpecs())
    {
        Row row;
        row.parameter = KarunAudioProcessor::createParameter(paramRow);
        // The tree starts from the range's view of the default, not snapped to it.
        row.raw = row.parameter->getNormalisableRange().convertFrom0to1(row.parameter->getDefaultValue());
        rows.push_back(std::move(row));
    }
}

void DetachedParameters::applyPreset(const Preset& preset)
{
    const auto& table = paramSpecs();
    for (size_t row = 0; row < table.size(); ++row)
    {
        const auto found = preset.values.find(table[row].id);
        // A row the preset does not name goes to its table default, so nothing of the sound before
        // it stays behind.
        setPlainValue(static_cast<int>(row), found != preset.values.end() ? found->second : table[row].def);
    }
}

void DetachedParameters::setPlainValue(int index, float value)
{
    auto& row = rows[static_cast<size_t>(index)];
    auto& parameter = *row.parameter;
    const auto& range = parameter.getNormalisableRange();
    parameter.setValue(range.convertTo0to1(range.snapToLegalValue(value)));
    // What the tree reads back on the change notice.
    const float now = parameter.convertFrom0to1(parameter.getValue());
    // Within tolerance the old bits stay, even though the parameter object has already taken the
    // new value.
    if (row.changed && juce::approximatelyEqual(row.raw, now))
        return;
    row.raw = now;
    row.changed = true;
}

EngineParams DetachedParameters::engineParams() const
{
    return bindEngineParams([this](int row) { return rawValue(row); });
}
} // namespace karun
