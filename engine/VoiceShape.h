#pragma once

// The constants of a kick voice's formulas, in one place for the voice's block set-up, its run
// renderer and any per-sample model of it.
namespace karun::voiceshape
{
constexpr float kDegToRad = 0.017453292f; // π/180
constexpr float kSemitonesPerOctave = 12.0f;
constexpr float kMsToSeconds = 0.001f;
constexpr float kClipThreshold = 0.0005f; // drive at or below this passes unchanged
constexpr float kClipCurve = 9.0f;        // k = 1 + 9·amount²
constexpr double kTailSamples = 64.0;     // lets every envelope finish at 0

// L1
constexpr float kEnv1Exponent = 1.6f;
constexpr float kEnv1Rate = 3.0f;
constexpr float kEnv1AttackSeconds = 0.0004f;
constexpr float kEnv1Floor = 0.15f;
constexpr float kFade1Start = 1.3f; // × decay
constexpr float kFade1Length = 0.3f;
constexpr float kPower1 = 0.55f; // envelope power per unit drive

// L2
constexpr float kNoiseCutoffPerHz2 = 2.5f; // noise band-pass at 2.5·f2
constexpr float kNoiseCutoffMax2 = 0.4f;   // × fs
constexpr float kNoiseQ2 = 1.2f;
constexpr float kOctaveLevel2 = 0.3f;
constexpr float kOctaveSeconds2 = 0.012f;
constexpr float kBurstLevel2 = 0.9f;
constexpr float kBurstSeconds2 = 0.004f;
constexpr float kEnv2DecayScale = 0.45f;
constexpr float kEnv2AttackSeconds = 0.0002f;
constexpr float kEnv2Floor = 0.1f;
constexpr float kClipInput2 = 0.85f;
constexpr float kPower2 = 0.5f;

// L3
constexpr float kQPerColor3 = 2.5f;
constexpr float kQBase3 = 0.5f;
constexpr float kColorSplit3 = 0.5f;
constexpr float kNoiseAtFullSine3 = 0.7f; // noise falls to 1 − 0.7 at color 1
constexpr float kChirpSeconds3 = 0.0015f;
constexpr float kEnv3AttackSeconds = 0.00005f;
constexpr float kFade3Start = 6.0f;
constexpr float kFade3Length = 2.0f;

// Voice length in decays of each layer: where its envelope reaches 0.
constexpr float kEnd1 = 1.6f;
constexpr float kEnd2 = 2.0f;
constexpr float kEnd3 = 8.0f;
} // namespace karun::voiceshape
