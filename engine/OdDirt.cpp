#include "OdDirt.h"

#include <cstring>

namespace karun
{
namespace
{
constexpr float kMixThreshold = 0.0005f;
constexpr float kFuzzDriveRange = 90.0f;
constexpr float kDriveRange = 30.0f;
constexpr float kMinCurveAtDrive = 0.05f; // keeps the normalisation finite
constexpr float kToneBaseHz = 500.0f;
constexpr float kToneSpan = 36.0f; // 500 Hz .. 18 kHz
constexpr float kMinToneHz = 1.0f;
constexpr float kMaxToneFraction = 0.49f; // of the sample rate
constexpr float kDcBlockHz = 18.0f;

constexpr float kFilterOffBelowHz = 19800.0f;
constexpr float kFilterOffResoMax = 0.2f;
constexpr float kResoToQ = 9.0f;
constexpr float kMinQ = 0.6f;
constexpr float kMaxBits = 24.0f;
constexpr float kCrushBitRange = 21.0f; // 24 bits at crush 0, 3 bits at crush 1
constexpr float kCrushThreshold = 0.001f;
constexpr float kNoHoldFromHz = 47000.0f;
} // namespace

void OdStage::reset()
{
    for (int ch = 0; ch < 2; ++ch)
    {
        toneState[ch] = 0.0f;
        dcState[ch] = 0.0f;
    }
}

void OdStage::beginBlock(const EngineParams& p, float fs)
{
    mode = p.odMode;
    const float range = p.odMode == kFuzzMode ? kFuzzDriveRange : kDriveRange;
    driveGain = p.odDrive * p.odDrive * range + 1.0f;
    norm = 1.0f / std::fmax(dsp::driveCurve(p.odMode, driveGain), kMinCurveAtDrive);

    float toneHz = kToneBaseHz * std::pow(kToneSpan, p.odTone);
    toneHz = toneHz < kMinToneHz ? kMinToneHz : toneHz;
    toneHz = toneHz > kMaxToneFraction * fs ? kMaxToneFraction * fs : toneHz;
    toneCoef = 1.0f - std::exp(-dsp::kTwoPi * toneHz / fs);
    dcCoef = dsp::onePoleCoef(kDcBlockHz, fs);

    mix = p.odMix;
    clip = p.odClip;
    active = p.odMix > kMixThreshold || p.odClip;
}

void DirtStage::reset()
{
    for (int ch = 0; ch < 2; ++ch)
    {
        filter[ch].clear();
        held[ch] = 0.0f;
    }
    holdPhase = kResetHoldPhase;
}

void DirtStage::beginBlock(const EngineParams& p, float fs)
{
    filterActive = p.bcCutoff < kFilterOffBelowHz || p.bcReso > kFilterOffResoMax;
    const float q = kResoToQ * p.bcReso + kMinQ;
    dsp::designSvf(filter[0], p.bcCutoff, q, fs);
    dsp::designSvf(filter[1], p.bcCutoff, q, fs);

    quantScale = std::pow(2.0f, (kMaxBits - kCrushBitRange * p.bcCrush) - 1.0f);
    crush = p.bcCrush > kCrushThreshold;
    holdStep = p.bcRate >= kNoHoldFromHz ? 1.0f : p.bcRate / fs;
    softClip = p.bcSoftclip;
    softNorm = dsp::fastTanh(kSoftClipDrive);
}
void OdStage::processRun(float* L, float* R, int n)
{
    if (!active)
        return;
    float w[2][kMaxRun] = {}; // zeroed: the compiler cannot see that the curves fill it
    for (int j = 0; j < n; ++j)
    {
        w[0][j] = L[j] * driveGain;
        w[1][j] = R[j] * driveGain;
    }
    // Before the widener a centred kick has two equal channels: one curve serves both.
    dsp::driveCurveRun(mode, w[0], w[0], n);
    if (std::memcmp(L, R, static_cast<size_t>(n) * sizeof(float)) == 0)
        std::memcpy(w[1], w[0], static_cast<size_t>(n) * sizeof(float));
    else
        dsp::driveCurveRun(mode, w[1], w[1], n);
    for (int j = 0; j < n; ++j)
    {
        L[j] = processChannel(L[j], norm * w[0][j], 0);
        R[j] = processChannel(R[j], norm * w[1][j], 1);
    }
}

} // namespace karun
