#include "OdDirt.h"

#include <emmintrin.h>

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

// x = roundHalfAway(x * scale) / scale over x[0..n), four at a time: lane by lane the operations
// of dsp::roundHalfAway, its branches as bit masks. Where |x| is 2^23 or more, or a NaN, the
// conversions give nonsense that the last select drops; elsewhere the truncated integer is exact
// and never -0, so adding 0 in the lanes that keep it leaves it as it is.
void crushRun(float* x, int n, float scale)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
    const __m128 allIntegral = _mm_set1_ps(8388608.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 s = _mm_set1_ps(scale);
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const __m128 v = _mm_mul_ps(_mm_loadu_ps(x + j), s);
        const __m128 keep = _mm_cmpnlt_ps(_mm_and_ps(v, magnitude), allIntegral);
        __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
        const __m128 up = _mm_cmpge_ps(_mm_and_ps(_mm_sub_ps(v, t), magnitude), half);
        const __m128 away = _mm_or_ps(one, _mm_and_ps(_mm_cmplt_ps(v, _mm_setzero_ps()), sign)); // x < 0 ? -1 : 1
        t = _mm_add_ps(t, _mm_and_ps(up, away));
        t = _mm_or_ps(_mm_and_ps(t, magnitude), _mm_and_ps(v, sign));
        const __m128 rounded = _mm_or_ps(_mm_and_ps(keep, v), _mm_andnot_ps(keep, t));
        _mm_storeu_ps(x + j, _mm_div_ps(rounded, s));
    }
    for (; j < n; ++j)
        x[j] = dsp::roundHalfAway(x[j] * scale) / scale;
}

void svfLowRun(dsp::Svf& f, float* x, int n)
{
    const dsp::SvfCoeffs c = f.c;
    float ic1 = f.ic1eq;
    float ic2 = f.ic2eq;
    for (int j = 0; j < n; ++j)
    {
        const float v3 = x[j] - ic2;
        const float band = c.a1 * ic1 + c.a2 * v3;
        const float low = ic2 + c.a2 * ic1 + c.a3 * v3;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        x[j] = low;
    }
    f.ic1eq = ic1;
    f.ic2eq = ic2;
}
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
void DirtStage::processRun(float* L, float* R, int n)
{
    // Each part takes the run as the one before left it, so the parts can take it in turn.
    if (holdStep < 1.0f)
    {
        float phase = holdPhase;
        const float step = holdStep;
        float hL = held[0];
        float hR = held[1];
        for (int j = 0; j < n; ++j)
        {
            phase = phase + step;
            if (phase >= 1.0f)
            {
                hL = L[j];
                hR = R[j];
                phase = phase - 1.0f;
            }
            L[j] = hL;
            R[j] = hR;
        }
        holdPhase = phase;
        held[0] = hL;
        held[1] = hR;
    }
    if (crush)
    {
        crushRun(L, n, quantScale);
        crushRun(R, n, quantScale);
    }
    if (filterActive)
    {
        svfLowRun(filter[0], L, n);
        svfLowRun(filter[1], R, n);
    }
    if (softClip)
    {
        const float norm = softNorm;
        for (int j = 0; j < n; ++j)
        {
            const float sL = dsp::fastTanh(kSoftClipDrive * L[j]) / norm;
            R[j] = sameBits(L[j], R[j]) ? sL : dsp::fastTanh(kSoftClipDrive * R[j]) / norm;
            L[j] = sL;
        }
    }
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
    if (mode == kFuzzMode)
        clip ? filterRun<true, true>(L, R, w[0], w[1], n) : filterRun<true, false>(L, R, w[0], w[1], n);
    else
        clip ? filterRun<false, true>(L, R, w[0], w[1], n) : filterRun<false, false>(L, R, w[0], w[1], n);
}

// processChannel over the run, both channels, with the states and settings in locals (stores
// through L and R would otherwise reload them every sample).
template <bool fuzz, bool hardClip>
void OdStage::filterRun(float* L, float* R, const float* wL, const float* wR, int n)
{
    const float gain = norm;
    const float tone = toneCoef;
    const float dc = dcCoef;
    const float wet = mix;
    float yL = toneState[0];
    float yR = toneState[1];
    float zL = dcState[0];
    float zR = dcState[1];
    for (int j = 0; j < n; ++j)
    {
        const float xL = L[j];
        const float xR = R[j];
        float cL = gain * wL[j];
        float cR = gain * wR[j];
        if (fuzz)
        {
            zL = (cL - zL) * dc + zL;
            cL = cL - zL;
            zR = (cR - zR) * dc + zR;
            cR = cR - zR;
        }
        yL = (cL - yL) * tone + yL;
        yR = (cR - yR) * tone + yR;
        float oL = xL + (yL - xL) * wet;
        float oR = xR + (yR - xR) * wet;
        if (hardClip)
        {
            oL = oL < -1.0f ? -1.0f : (oL > 1.0f ? 1.0f : oL);
            oR = oR < -1.0f ? -1.0f : (oR > 1.0f ? 1.0f : oR);
        }
        L[j] = oL;
        R[j] = oR;
    }
    toneState[0] = yL;
    toneState[1] = yR;
    dcState[0] = zL;
    dcState[1] = zR;
}
} // namespace karun
