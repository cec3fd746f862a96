#pragma once

#include "engine/EngineTypes.h"
#include "model/EngineBinding.h"

using namespace karun;

// The factory-default sound as the processor's snapshot delivers it.
inline EngineParams kickDefaults()
{
    return defaultEngineParams();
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
