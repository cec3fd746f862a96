#include "Rumble.h"

namespace karun
{
namespace
{
// Comb and all-pass lengths in samples at the reference rate.
constexpr float kReferenceRateHz = 44100.0f;
constexpr int kCombLengths[RumbleStage::kNumCombs] = { 1116, 1188, 1277, 1356, 1422, 1491 };
constexpr int kAllPassLengths[RumbleStage::kNumAllPasses] = { 556, 441, 341 };

constexpr float kOnThreshold = 0.0005f;
constexpr float kDecayToFeedback = 0.285f;
constexpr float kMinFeedback = 0.7f; // 0.7 .. 0.985
constexpr float kLowpassQ = 0.707f;
constexpr float kHighPassHz = 28.0f;
constexpr float kDuckAttackSeconds = 0.001f;
constexpr float kDuckReleaseSeconds = 0.14f;

int scaledLength(float fs, int length)
{
    const int n = static_cast<int>(fs / kReferenceRateHz * static_cast<float>(length));
    return n < 1 ? 1 : n;
}
} // namespace

void RumbleStage::prepare(float fs)
{
    for (int i = 0; i < kNumCombs; ++i)
    {
        combs[i].line.resize(scaledLength(fs, kCombLengths[i]));
        combs[i].damp = 0.0f;
    }
    for (int i = 0; i < kNumAllPasses; ++i)
        allPasses[i].resize(scaledLength(fs, kAllPassLengths[i]));
}

void RumbleStage::reset()
{
    for (auto& c : combs)
    {
        c.line.clear();
        c.damp = 0.0f;
    }
    for (auto& ap : allPasses)
        ap.clear();
    lowpass[0].clear();
    lowpass[1].clear();
    hpState = 0.0f;
    duckEnv = 0.0f;
}

void RumbleStage::beginBlock(const EngineParams& p, float fs)
{
    feedback = kDecayToFeedback * p.rbDecay + kMinFeedback;
    dsp::designSvf(lowpass[0], p.rbLowpass, kLowpassQ, fs);
    dsp::designSvf(lowpass[1], p.rbLowpass, kLowpassQ, fs);
    hpCoef = dsp::onePoleCoef(kHighPassHz, fs);
    duckAttack = dsp::timeCoef(kDuckAttackSeconds, fs);
    duckRelease = dsp::timeCoef(kDuckReleaseSeconds, fs);
    amount = p.rbAmount;
    duck = p.rbDuck;
    active = p.rbAmount > kOnThreshold;
}
void RumbleStage::processRun(float* L, float* R, int n)
{
    float env[kMaxRun];
    float x[kMaxRun];
    for (int j = 0; j < n; ++j)
    {
        const float m = 0.5f * (L[j] + R[j]);
        follow(m);
        env[j] = duckEnv;
        if (active)
            x[j] = kSaturation * reverb(kInputGain * m);
    }
    if (!active)
        return;
    vmath::tanh(x, x, n);
    for (int j = 0; j < n; ++j)
    {
        const float out = tailOut(x[j], env[j]);
        L[j] = L[j] + out;
        R[j] = R[j] + out;
    }
}
} // namespace karun
