#pragma once

#include "engine/EngineTypes.h"

using namespace karun;

// The factory-default sound as the processor's snapshot delivers it: the layer values of the
// parameter table's defaults, with the snapshot's fallbacks where a layer has no such parameter.
// EngineParams already carries the table's effect-chain defaults.
inline EngineParams kickDefaults()
{
    EngineParams p;
    p.fixedNote = true;

    LayerParams& l1 = p.layers[0];
    l1.tune = 48.0f;
    l1.penv = 24.0f;
    l1.ptime = 32.0f;
    l1.decay = 0.55f;
    l1.drive = 0.25f;
    l1.phase = 90.0f;
    l1.vol = 0.85f;
    l1.color = 0.5f;

    LayerParams& l2 = p.layers[1];
    l2.tune = 150.0f;
    l2.penv = 30.0f;
    l2.ptime = 9.0f;
    l2.decay = 0.09f;
    l2.drive = 0.35f;
    l2.phase = 0.0f;
    l2.vol = 0.55f;
    l2.color = 0.5f;

    LayerParams& l3 = p.layers[2];
    l3.tune = 3500.0f;
    l3.penv = 0.0f;
    l3.ptime = 10.0f;
    l3.decay = 0.012f;
    l3.color = 0.45f;
    l3.drive = 0.2f;
    l3.phase = 0.0f;
    l3.vol = 0.35f;
    return p;
}

// The effect chain with every optional stage off (no OD, Dirt, Rumble, Widener, Delay, EQ or
// Comp) and the limiter's drive, soft clip and the master level neutral; the channels stay
// independent, so a signal panned hard left never reaches the right output.
inline EngineParams neutralChain(EngineParams p)
{
    p.odMix = 0.0f;
    p.odClip = false;
    p.bcCrush = 0.0f;
    p.bcRate = 48000.0f;
    p.bcCutoff = 20000.0f;
    p.bcReso = 0.1f;
    p.bcSoftclip = false;
    p.rbAmount = 0.0f;
    p.stWidth = 0.0f;
    p.stWet = 0.0f;
    p.eqLow = p.eqLowMid = p.eqHighMid = p.eqHigh = 0.0f;
    p.cpRatio = 1.0f;
    p.cpMakeup = 0.0f;
    p.lmDrive = 0.0f;
    p.lmCeiling = 0.0f;
    p.lmSoftclip = false;
    p.master = 0.0f;
    return p;
}
