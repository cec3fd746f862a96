#pragma once

#include "engine/EngineTypes.h"
#include "model/ParamTable.h"

namespace karun
{
// The engine's record from one value per table row (kNumParams values, in table order, in the
// parameters' own units). The processor's per-block snapshot and the offline tools share it, so
// both hand the engine exactly the same fields.
EngineParams makeEngineParams(const float* values);
} // namespace karun
