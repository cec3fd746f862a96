#include "StereoStages.h"

#include "LineTaps.h"
#include "Silence.h"
#include "StageMath.h"

#include <algorithm>
#include <initializer_list>

namespace karun
{
namespace
{
constexpr float kWidenerLineSeconds = 0.04f;
constexpr float kDelayLineSeconds = 1.1f;
constexpr int kMinLineLength = 4;

constexpr float kWidthThreshold = 0.001f;
constexpr float kLfoHz = 0.45f;
constexpr float kSplitHz = 170.0f;

constexpr float kWetThreshold = 0.0005f;
constexpr float kMsToSeconds = 0.001f;
constexpr float kDelayHighPassHz = 180.0f;
constexpr float kDelayLowPassHz = 7000.0f;

int lineLength(float fs, float seconds)
{
    const int n = static_cast<int>(fs * seconds);
    return n < kMinLineLength ? kMinLineLength : n;
}
} // namespace

void WidenerStage::prepare(float sampleRate)
{
    const int n = lineLength(sampleRate, kWidenerLineSeconds);
    line.resize(n);
}

void WidenerStage::reset()
{
    line.clear();
    splitState[0] = 0.0f;
    splitState[1] = 0.0f;
    lfoPhase = kResetLfoPhase;
}

void WidenerStage::beginBlock(const EngineParams& p, float sampleRate)
{
    fs = sampleRate;
    lfoStep = lfoStepFor(sampleRate);
    splitCoef = dsp::onePoleCoef(kSplitHz, sampleRate);
    width = p.stWidth;
    active = p.stWidth > kWidthThreshold;
}

float WidenerStage::lfoStepFor(float sampleRate)
{
    return kLfoHz / sampleRate;
}

bool WidenerStage::statesBelow(float limit) const
{
    return quiet::below(splitState[0], limit) && quiet::below(splitState[1], limit);
}

bool WidenerStage::linesBelow(float limit) const
{
    return quiet::allBelow(line, limit);
}

void WidenerStage::flushQuiet()
{
    quiet::clear(line);
    splitState[0] = 0.0f;
    splitState[1] = 0.0f;
}

void WidenerStage::idleRun(int n)
{
    if (!active)
        return;
    float phase = lfoPhase;
    const float step = lfoStep;
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j)
        advanceLfo(phase, step);
    lfoPhase = phase;
    quiet::advance(line, n);
}

void WidenerStage::processRun(float* L, float* R, int n)
{
    if (!active)
        return;
    for (int at = 0; at < n; at += kMaxRun)
        processPiece(L + at, R + at, n - at < kMaxRun ? n - at : kMaxRun);
}

void WidenerStage::processPiece(float* L, float* R, int n)
{
    // The taps' delays first: the sine and cosine are the one library call per sample, and across
    // a call no state can stay in a register. The write position each sample reads from is known
    // ahead too, so the taps are found four at a time.
    float dA[kMaxRun];
    float dB[kMaxRun];
    int32_t posAfter[kMaxRun];
    const int32_t size = line.size();
    float phase = lfoPhase;
    int32_t pos = line.pos;
    const float step = lfoStep;
    const float rate = fs;
    for (int j = 0; j < n; ++j)
    {
        advanceLfo(phase, step);
        const float angle = dsp::kTwoPi * phase;
        dA[j] = (kModDepthSeconds * std::sin(angle) + kDelayASeconds) * rate;
        dB[j] = (kModDepthSeconds * std::cos(angle) + kDelayBSeconds) * rate;
        pos = pos + 1 < size ? pos + 1 : 0;
        posAfter[j] = pos;
    }
    lfoPhase = phase;
    LineTapRun tapA;
    LineTapRun tapB;
    tapA.set(size, posAfter, dA, n);
    tapB.set(size, posAfter, dB, n);

    float* const buf = line.buf.data();
    int32_t at = line.pos;
    float zL = splitState[0];
    float zR = splitState[1];
    const float c = splitCoef;
    const float sideGain = 1.0f + width;
    const float k = kDelayMix * width;
    for (int j = 0; j < n; ++j)
    {
        const float xL = L[j];
        const float xR = R[j];
        zL = (xL - zL) * c + zL;
        zR = (xR - zR) * c + zR;
        const float hL = xL - zL;
        const float hR = xR - zR;

        // Written before the taps read: the shortest tap reads this sample.
        const float v = 0.5f * (hL + hR);
        buf[at] = v;
        at = posAfter[j];
        const float a = tapA.read(buf, j);
        const float b = tapB.read(buf, j);

        const float mid = 0.5f * (zL + zR) + v;
        const float side = 0.5f * (hL - hR) * sideGain;
        L[j] = mid + side + (a - b) * k;
        R[j] = mid - side + (b - a) * k;
    }
    line.pos = pos;
    splitState[0] = zL;
    splitState[1] = zR;
}

void DelayStage::prepare(float fs)
{
    const int n = lineLength(fs, kDelayLineSeconds);
    left.line.resize(n);
    right.line.resize(n);
}

void DelayStage::reset()
{
    for (Line* ln : { &left, &right })
    {
        ln->line.clear();
        ln->hpState = 0.0f;
        ln->lpState = 0.0f;
    }
    smoothedTime = -1.0f;
}

void DelayStage::design(const EngineParams& p, float fs)
{
    targetTime = p.stTime * kMsToSeconds * fs;
    hpCoef = dsp::onePoleCoef(kDelayHighPassHz, fs);
    lpCoef = dsp::onePoleCoef(kDelayLowPassHz, fs);
    feedback = p.stFeedback;
    wet = p.stWet;
    active = p.stWet > kWetThreshold;
}

bool DelayStage::statesBelow(float limit, int written) const
{
    bool q = true;
    for (const Line* ln : { &left, &right })
        q = q && quiet::below(ln->hpState, limit) && quiet::below(ln->lpState, limit) &&
            quiet::recentBelow(ln->line, written, limit);
    return q;
}

void DelayStage::flushQuiet()
{
    const float time = smoothedTime;
    reset();
    smoothedTime = time;
}

void DelayStage::idleRun(int n)
{
    if (n <= 0)
        return;
    quiet::advance(left.line, n);
    quiet::advance(right.line, n);
    if (!active)
    {
        smoothedTime = targetTime;
        return;
    }
    // The glide of processPiece; once a step leaves the time as it is, it stays there.
    float t = smoothedTime;
    const float target = targetTime;
    for (int j = 0; j < n; ++j)
    {
        const float next = t + (target - t) * kTimeGlide;
        if (sameBits(next, t))
            break;
        t = next;
    }
    smoothedTime = t;
}

void DelayStage::processRun(float* L, float* R, int n)
{
    const int32_t size = left.line.size();
    // The run form shares one tap between the lines, which they are always written in step for.
    if (right.line.size() != size || right.line.pos != left.line.pos)
    {
        for (int j = 0; j < n; ++j)
            process(L[j], R[j]);
        return;
    }
    if (!active)
    {
        int32_t pos = left.line.pos;
        for (int remaining = n; remaining > 0;)
        {
            const int32_t m = std::min(remaining, size - pos);
            if (m <= 0)
                break; // no line to flush
            std::fill_n(left.line.buf.data() + pos, m, 0.0f);
            std::fill_n(right.line.buf.data() + pos, m, 0.0f);
            pos = pos + m < size ? pos + m : 0;
            remaining -= m;
        }
        left.line.pos = pos;
        right.line.pos = pos;
        if (n > 0)
            smoothedTime = targetTime;
        return;
    }
    for (int at = 0; at < n; at += kMaxRun)
        processPiece(L + at, R + at, n - at < kMaxRun ? n - at : kMaxRun);
}

void DelayStage::processPiece(float* L, float* R, int n)
{
    // The glide and the write positions do not wait on the signal: the run's taps are found ahead,
    // four at a time.
    float d[kMaxRun];
    int32_t posAt[kMaxRun];
    const int32_t size = left.line.size();
    int32_t pos = left.line.pos;
    for (int j = 0; j < n; ++j)
    {
        posAt[j] = pos;
        pos = pos + 1 < size ? pos + 1 : 0;
    }
    float t = smoothedTime;
    const float target = targetTime;
    // The glide is a function of the time alone: where a step leaves it as it is, it stays there
    // (at the target, or where the steps have become too small to move it).
    if (sameBits(t + (target - t) * kTimeGlide, t))
        std::fill_n(d, n, t);
    else
        for (int j = 0; j < n; ++j)
        {
            t = t + (target - t) * kTimeGlide;
            d[j] = t;
        }
    smoothedTime = t;
    LineTapRun taps;
    taps.set(size, posAt, d, n);

    float* const bufL = left.line.buf.data();
    float* const bufR = right.line.buf.data();
    float hpL = left.hpState;
    float lpL = left.lpState;
    float hpR = right.hpState;
    float lpR = right.lpState;
    const float hp = hpCoef;
    const float lp = lpCoef;
    const float fb = feedback;
    const float w = wet;
    for (int j = 0; j < n; ++j)
    {
        // Read before the writes: the shortest delay reads the previous sample.
        const float a = taps.read(bufL, j);
        const float e = taps.read(bufR, j);
        const float xL = L[j];
        const float xR = R[j];

        float x = 0.5f * (xL + xR) + e * fb;
        hpL = (x - hpL) * hp + hpL;
        x = x - hpL;
        lpL = (x - lpL) * lp + lpL;
        bufL[posAt[j]] = lpL;

        x = a * fb;
        hpR = (x - hpR) * hp + hpR;
        x = x - hpR;
        lpR = (x - lpR) * lp + lpR;
        bufR[posAt[j]] = lpR;

        L[j] = xL + a * w;
        R[j] = xR + e * w;
    }
    left.hpState = hpL;
    left.lpState = lpL;
    right.hpState = hpR;
    right.lpState = lpR;
    left.line.pos = pos;
    right.line.pos = pos;
}
} // namespace karun
