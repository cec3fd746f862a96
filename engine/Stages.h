#pragma once

// The fixed effect chain after the layer sum. Each stage has the same shape:
//   prepare(fs)          sizes its buffers (not real-time; OD and Dirt have none)
//   reset()              clears its state, keeps buffer sizes and write positions
//   beginBlock(p, fs)    per-block coefficients from the block's parameters
//   process(L, R)        one stereo sample, in place
// The engine calls them in chain order for every sample:
// OD, Dirt, Rumble, Widener, Delay, Output.

#include "OdDirt.h"
#include "OutputStage.h"
#include "Rumble.h"
#include "StereoStages.h"

namespace karun
{
} // namespace karun
