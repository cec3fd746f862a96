#include "OdDirt.h"

#include "Silence.h"
#include "StereoLanes.h"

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
        const __m128 rounded = vmath::select(keep, v, t);
        _mm_storeu_ps(x + j, _mm_div_ps(rounded, s));
    }
    for (; j < n; ++j)
        x[j] = dsp::roundHalfAway(x[j] * scale) / scale;
}

// The low outputs of both channels' filters over the run, the channels in two lanes.
void svfLowRun(dsp::Svf& fL, dsp::Svf& fR, float* L, float* R, int n)
{
    const __m128 a1 = lanes::pair(fL.c.a1, fR.c.a1);
    const __m128 a2 = lanes::pair(fL.c.a2, fR.c.a2);
    const __m128 a3 = lanes::pair(fL.c.a3, fR.c.a3);
    const __m128 two = _mm_set1_ps(2.0f);
    __m128 ic1 = lanes::pair(fL.ic1eq, fR.ic1eq);
    __m128 ic2 = lanes::pair(fL.ic2eq, fR.ic2eq);
    for (int j = 0; j < n; ++j)
    {
        const __m128 v3 = _mm_sub_ps(lanes::load(L + j, R + j), ic2);
        const __m128 band = _mm_add_ps(_mm_mul_ps(a1, ic1), _mm_mul_ps(a2, v3));
        const __m128 low = _mm_add_ps(_mm_add_ps(ic2, _mm_mul_ps(a2, ic1)), _mm_mul_ps(a3, v3));
        ic1 = _mm_sub_ps(_mm_mul_ps(two, band), ic1);
        ic2 = _mm_sub_ps(_mm_mul_ps(two, low), ic2);
        lanes::store(L + j, R + j, low);
    }
    fL.ic1eq = lanes::left(ic1);
    fR.ic1eq = lanes::right(ic1);
    fL.ic2eq = lanes::left(ic2);
    fR.ic2eq = lanes::right(ic2);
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
bool DirtStage::statesBelow(float limit) const
{
    bool q = true;
    for (int ch = 0; ch < 2; ++ch)
        q = q && quiet::below(filter[ch].ic1eq, limit) && quiet::below(filter[ch].ic2eq, limit) &&
            quiet::below(held[ch], limit);
    return q;
}

void DirtStage::flushQuiet()
{
    for (int ch = 0; ch < 2; ++ch)
    {
        filter[ch].clear();
        held[ch] = 0.0f;
    }
}

void DirtStage::idleRun(int n)
{
    // The held values are 0 and stay so; only the phase moves, by the recursion of processRun.
    if (!(holdStep < 1.0f))
        return;
    float phase = holdPhase;
    const float step = holdStep;
    for (int j = 0; j < n; ++j)
    {
        phase = phase + step;
        if (phase >= 1.0f)
            phase = phase - 1.0f;
    }
    holdPhase = phase;
}

void DirtStage::processRun(float* L, float* R, int n)
{
    // Each effect takes the run as the one before left it, so they can take it in turn.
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
        svfLowRun(filter[0], filter[1], L, R, n);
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

bool OdStage::statesBelow(float limit) const
{
    return quiet::below(toneState[0], limit) && quiet::below(toneState[1], limit) && quiet::below(dcState[0], limit) &&
           quiet::below(dcState[1], limit);
}

void OdStage::flushQuiet()
{
    reset();
}

void OdStage::processRun(float* L, float* R, int n)
{
    if (!active)
        return;
    auto& w = curveRun;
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

// processChannel over the run, both channels in two lanes, with the states and settings in locals
// (stores through L and R would otherwise reload them every sample). The clip is two selects:
// min(1, o) is 1 < o ? 1 : o and max(-1, t) is -1 > t ? -1 : t, which keep a NaN and -0 as the
// comparisons of processChannel do.
template <bool fuzz, bool hardClip>
void OdStage::filterRun(float* L, float* R, const float* wL, const float* wR, int n)
{
    const __m128 gain = _mm_set1_ps(norm);
    const __m128 tone = _mm_set1_ps(toneCoef);
    const __m128 dc = _mm_set1_ps(dcCoef);
    const __m128 wet = _mm_set1_ps(mix);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 minusOne = _mm_set1_ps(-1.0f);
    __m128 y = lanes::pair(toneState[0], toneState[1]);
    __m128 z = lanes::pair(dcState[0], dcState[1]);
    for (int j = 0; j < n; ++j)
    {
        const __m128 x = lanes::load(L + j, R + j);
        __m128 c = _mm_mul_ps(gain, lanes::load(wL + j, wR + j));
        if (fuzz)
        {
            z = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(c, z), dc), z);
            c = _mm_sub_ps(c, z);
        }
        y = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(c, y), tone), y);
        __m128 out = _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(y, x), wet));
        if (hardClip)
            out = _mm_max_ps(minusOne, _mm_min_ps(one, out));
        lanes::store(L + j, R + j, out);
    }
    toneState[0] = lanes::left(y);
    toneState[1] = lanes::right(y);
    dcState[0] = lanes::left(z);
    dcState[1] = lanes::right(z);
}
} // namespace karun
