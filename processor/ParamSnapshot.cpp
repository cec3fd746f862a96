#include "model/EngineBinding.h"
#include "processor/PluginProcessor.h"

namespace karun
{
EngineParams KarunAudioProcessor::getEngineParams() const
{
    return bindEngineParams([this](int row) { return rawParams[static_cast<size_t>(row)]->load(); });
}
} // namespace karun
