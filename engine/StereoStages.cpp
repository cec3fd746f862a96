#include "StereoStages.h"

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

void DelayStage::beginBlock(const EngineParams& p, float fs)
{
    targetTime = p.stTime * kMsToSeconds * fs;
    if (smoothedTime < 0.0f)
        smoothedTime = targetTime;
    hpCoef = dsp::onePoleCoef(kDelayHighPassHz, fs);
    lpCoef = dsp::onePoleCoef(kDelayLowPassHz, fs);
    feedback = p.stFeedback;
    wet = p.stWet;
    active = p.stWet > kWetThreshold;
}
} // namespace karun
