/*
 * Builds the engine's record row by row, either from the tree alone or with pending controller
 * values put first.
 */
#include "model/EngineBinding.h"
#include "processor/PluginProcessor.h"

namespace karun
{
EngineParams KarunAudioProcessor::getEngineParams() const
{
    return bindEngineParams([this](int row) { return rawParams[static_cast<size_t>(row)]->load(); });
}

EngineParams KarunAudioProcessor::blockParams() const
{
    return bindEngineParams(
        [this](int row)
        {
            const auto r = static_cast<size_t>(row);
            float normalised = 0.0f;
            // A pending value is normalised, while raw values are in the row's own units, hence
            // the conversion.
            if (tableParams[r] != nullptr && midiLearn.routing.pendingValue(row, normalised))
                return tableParams[r]->convertFrom0to1(normalised);
            return rawParams[r]->load();
        });
}
} // namespace karun
