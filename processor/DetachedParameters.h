#pragma once

#include "engine/EngineTypes.h"
#include "model/ParamTable.h"
#include "model/Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace karun
{
// The raw values that a processor's parameter tree would hold, without the processor, its tree or a
// message loop: for tools that need a sound, not a plug-in. The values go through the tree's own
// parameter objects, and a change within float tolerance of the value held is no change, as in the
// tree, so that the same writes leave the same raw values bit for bit.
class DetachedParameters
{
public:
    // Every row at its default, as in a tree just built.
    DetachedParameters();

    // As the preset library applies a preset: every row to the preset's value, or to its default.
    void applyPreset(const Preset& preset);

    // A value in the row's own units, as a host or the preset library writes it: snapped to the
    // range, then normalised.
    void setPlainValue(int row, float value);

    float rawValue(int row) const { return rows[static_cast<size_t>(row)].raw; }

    EngineParams engineParams() const;

private:
    struct Row
    {
        std::unique_ptr<juce::RangedAudioParameter> parameter;
        float raw = 0.0f;
        bool changed = false; // the tree takes its first change whatever it holds
    };
    std::vector<Row> rows;
};
} // namespace karun
