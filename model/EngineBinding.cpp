/*
 * Builds the engine's record from an array of values or from the table's defaults, through
 * bindEngineParams().
 */
#include "model/EngineBinding.h"

namespace karun
{
EngineParams makeEngineParams(const float* values)
{
    return bindEngineParams([values](int row) { return values[row]; });
}

EngineParams defaultEngineParams()
{
    return bindEngineParams([](int row) { return kParamTable[static_cast<std::size_t>(row)].def; });
}
} // namespace karun
