#include "OutputStage.h"

namespace karun
{
namespace
{
constexpr float kMinCompAttackMs = 0.05f;
constexpr float kMinCompReleaseMs = 5.0f;
constexpr float kMinLimiterReleaseMs = 1.0f;
constexpr float kMsToSeconds = 0.001f;
constexpr float kDbToExponent = 0.05f;
constexpr float kLimiterAttackFraction = 0.35f; // of the lookahead, in samples
constexpr float kMeterSeconds = 0.3f;
constexpr double kKneeLowOffsetDb = 3.0;   // the knee starts 3 dB under the threshold
constexpr double kKneeSkipMarginDb = 0.01; // safety margin for skipping the detector's log
constexpr float kMaxSkipThreshDb = 150.0f; // keeps the -180 dB silence floor under the knee

float dbToGain(float db)
{
    return std::pow(10.0f, db * kDbToExponent);
}

// Exact equality where a NaN on either side counts as a difference.
bool sameGain(float a, float b)
{
    return !std::isunordered(a, b) && !std::islessgreater(a, b);
}
} // namespace

void OutputStage::prepare(float fs)
{
    lookahead = lookaheadFor(fs);
    limiterLine[0].resize(kLimiterLineLength);
    limiterLine[1].resize(kLimiterLineLength);
}

void OutputStage::reset()
{
    eq[0].clear();
    eq[1].clear();
    eqDesigned = false;
    compReduction = 0.0f;
    limiterLine[0].clear();
    limiterLine[1].clear();
    requiredGain.clear();
    limiterGain = 1.0f;
    masterGain = -1.0f;
    meanSquare[0] = 0.0f;
    meanSquare[1] = 0.0f;
}

void OutputStage::beginBlock(const EngineParams& p, float fs)
{
    const float gains[4] = { p.eqLow, p.eqLowMid, p.eqHighMid, p.eqHigh };
    bool same = eqDesigned;
    for (int i = 0; i < 4; ++i)
        same = same && sameGain(gains[i], designedGains[i]);
    if (!same)
    {
        for (int i = 0; i < 4; ++i)
            designedGains[i] = gains[i];
        eqDesigned = true;
        dsp::designEqBands(eq[0], p.eqLow, p.eqLowMid, p.eqHighMid, p.eqHigh, fs);
        dsp::designEqBands(eq[1], p.eqLow, p.eqLowMid, p.eqHighMid, p.eqHigh, fs);
    }

    compAttack = std::exp(-1.0f / (std::fmax(p.cpAttack, kMinCompAttackMs) * kMsToSeconds * fs));
    compRelease = std::exp(-1.0f / (std::fmax(p.cpRelease, kMinCompReleaseMs) * kMsToSeconds * fs));
    compThresh = p.cpThresh;
    compSlope = 1.0f - 1.0f / p.cpRatio;
    belowKneePeak = 0.0f;
    if (std::fabs(p.cpThresh) <= kMaxSkipThreshDb)
    {
        // 0.01 dB under the knee's lower end, far more than the rounding of the level in dB.
        const double kneeLowDb = static_cast<double>(p.cpThresh) - kKneeLowOffsetDb - kKneeSkipMarginDb;
        belowKneePeak = static_cast<float>(std::pow(10.0, kneeLowDb / 20.0));
    }

    makeupGain = dbToGain(p.cpMakeup);
    driveGain = dbToGain(p.lmDrive);
    ceiling = dbToGain(p.lmCeiling);
    softClip = p.lmSoftclip;

    const float release = std::exp(-1.0f / (std::fmax(p.lmRelease, kMinLimiterReleaseMs) * kMsToSeconds * fs));
    const float attack = std::exp(-1.0f / std::fmax(kLimiterAttackFraction * static_cast<float>(lookahead), 1.0f));
    limiterAttackStep = 1.0f - attack;
    limiterReleaseStep = 1.0f - release;

    masterTarget = dbToGain(p.master);
    if (masterGain < 0.0f)
        masterGain = masterTarget;
    meterStep = 1.0f - dsp::timeCoef(kMeterSeconds, fs);

    figures = {};
}
} // namespace karun
