#include "model/EngineBinding.h"
#include "processor/PluginProcessor.h"

namespace karun
{
EngineParams KarunAudioProcessor::getEngineParams() const
{
    float values[kNumParams];
    for (int i = 0; i < kNumParams; ++i)
        values[i] = rawParams[static_cast<size_t>(i)]->load();
    return makeEngineParams(values);
}
} // namespace karun
