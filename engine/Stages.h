#pragma once

// The fixed effect chain after the layer sum. Each stage has the same shape:
//   prepare(fs)          sizes its buffers (not real-time; OD and Dirt have none)
//   reset()              clears its state, keeps buffer sizes and write positions
//   beginBlock(p, fs)    per-block coefficients from the block's parameters
//   process(L, R)        one stereo sample, in place
//   processRun(L, R, n)  n samples in place, the same bits as process() sample by sample
// The engine runs each stage over a run of samples in chain order:
// OD, Dirt, Rumble, Widener, Delay, Output.

#include "OdDirt.h"
#include "OutputStage.h"
#include "Rumble.h"
#include "StereoStages.h"

namespace karun
{
} // namespace karun
