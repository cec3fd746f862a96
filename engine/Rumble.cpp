#include "Rumble.h"

#include <emmintrin.h>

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

// The next n slots of a line from pos, in order, as contiguous spans: f(slots, at, count) with at
// the offset in the run. Returns the position after them.
template <typename F>
int32_t overSlots(dsp::DelayLine& line, int32_t pos, int n, F f)
{
    float* data = line.buf.data();
    const int32_t size = static_cast<int32_t>(line.buf.size());
    for (int at = 0; at < n;)
    {
        const int count = n - at < size - pos ? n - at : size - pos;
        f(data + pos, at, count);
        at += count;
        pos += count;
        if (pos == size)
            pos = 0;
    }
    return pos;
}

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
    int piece = kMaxRun;
    for (const auto& c : combs)
        piece = c.line.size() < piece ? c.line.size() : piece;
    for (int at = 0; at < n; at += piece)
        processPiece(L + at, R + at, n - at < piece ? n - at : piece);
}

// n is at most the shortest comb, so the slots a comb reads over the piece are distinct and hold
// what was written before it: all reads come first, the damping recursion next, all writes last.
// The all-passes have no such bound; each goes over its slots in order, which is the same.
void RumbleStage::processPiece(float* L, float* R, int n)
{
    alignas(16) float mid[kMaxRun];
    alignas(16) float in[kMaxRun];
    for (int j = 0; j < n; ++j)
        mid[j] = 0.5f * (L[j] + R[j]);

    if (!active)
    {
        float env = duckEnv;
        for (int j = 0; j < n; ++j)
            env = follow(env, std::fabs(mid[j]), duckAttack, duckRelease);
        duckEnv = env;
        return;
    }

    alignas(16) float x[kMaxRun];
    alignas(16) float taken[kNumCombs][kMaxRun];
    for (int j = 0; j < n; ++j)
    {
        in[j] = kInputGain * mid[j];
        x[j] = 0.0f;
    }

    // Reads: the sum over the combs in their order, and the damping's share of each read.
    const __m128 take = _mm_set1_ps(kDampTake);
    for (int k = 0; k < kNumCombs; ++k)
    {
        float* t = taken[k];
        overSlots(combs[k].line, combs[k].line.pos, n,
                  [&](float* v, int at, int count)
                  {
                      float* s = x + at;
                      float* tk = t + at;
                      int i = 0;
                      for (; i + 4 <= count; i += 4)
                      {
                          const __m128 vi = _mm_loadu_ps(v + i);
                          _mm_storeu_ps(s + i, _mm_add_ps(_mm_loadu_ps(s + i), vi));
                          _mm_storeu_ps(tk + i, _mm_mul_ps(take, vi));
                      }
                      for (; i < count; ++i)
                      {
                          s[i] = s[i] + v[i];
                          tk[i] = kDampTake * v[i];
                      }
                  });
    }

    const __m128 gain = _mm_set1_ps(kAllPassGain);
    for (auto& ap : allPasses)
        ap.pos = overSlots(ap, ap.pos, n,
                           [&](float* b, int at, int count)
                           {
                               float* y = x + at;
                               int i = 0;
                               for (; i + 4 <= count; i += 4)
                               {
                                   const __m128 bi = _mm_loadu_ps(b + i);
                                   const __m128 yi = _mm_loadu_ps(y + i);
                                   _mm_storeu_ps(b + i, _mm_add_ps(_mm_mul_ps(gain, bi), yi));
                                   _mm_storeu_ps(y + i, _mm_sub_ps(bi, yi));
                               }
                               for (; i < count; ++i)
                               {
                                   const float bi = b[i];
                                   b[i] = kAllPassGain * bi + y[i];
                                   y[i] = bi - y[i];
                               }
                           });
    for (int j = 0; j < n; ++j)
        x[j] = kSaturation * x[j];
    vmath::tanh(x, x, n);

    // The recursions, each in locals; they do not depend on each other, so one loop lets their
    // latencies overlap. x becomes the filtered tail, mid the follower's value.
    {
        float damp[kNumCombs];
        for (int k = 0; k < kNumCombs; ++k)
            damp[k] = combs[k].damp;
        dsp::Svf first = lowpass[0];
        dsp::Svf second = lowpass[1];
        float hp = hpState;
        float env = duckEnv;
        const float attack = duckAttack;
        const float release = duckRelease;
        for (int j = 0; j < n; ++j)
        {
            env = follow(env, std::fabs(mid[j]), attack, release);
            mid[j] = env;
            for (int k = 0; k < kNumCombs; ++k)
            {
                damp[k] = kDampKeep * damp[k] + taken[k][j];
                taken[k][j] = damp[k];
            }
            x[j] = tailFilter(x[j], first, second, hp);
        }
        for (int k = 0; k < kNumCombs; ++k)
            combs[k].damp = damp[k];
        lowpass[0] = first;
        lowpass[1] = second;
        hpState = hp;
        duckEnv = env;
    }

    // Writes.
    const __m128 fb = _mm_set1_ps(feedback);
    for (int k = 0; k < kNumCombs; ++k)
    {
        const float* t = taken[k];
        combs[k].line.pos = overSlots(
            combs[k].line, combs[k].line.pos, n,
            [&](float* w, int at, int count)
            {
                const float* tk = t + at;
                const float* u = in + at;
                int i = 0;
                for (; i + 4 <= count; i += 4)
                    _mm_storeu_ps(w + i, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(tk + i), fb), _mm_loadu_ps(u + i)));
                for (; i < count; ++i)
                    w[i] = tk[i] * feedback + u[i];
            });
    }

    for (int j = 0; j < n; ++j)
    {
        const float out = duckGain(x[j], mid[j]);
        L[j] = L[j] + out;
        R[j] = R[j] + out;
    }
}
} // namespace karun
