#include "KickVoice.h"
#include "StageMath.h"
#include "VecMath.h"
#include "VoiceShape.h"

#include <algorithm>
#include <cmath>

namespace karun
{
using namespace voiceshape;

namespace
{
VoiceBlock::Clip makeClip(float amount, float powerPerDrive)
{
    VoiceBlock::Clip c;
    c.on = amount > kClipThreshold;
    c.k = 1.0f + kClipCurve * amount * amount;
    c.norm = dsp::fastTanh(c.k);
    c.power = powerPerDrive * amount;
    return c;
}

inline void advancePhase(double& phase, float increment)
{
    phase += static_cast<double>(increment);
    if (phase >= 1.0)
        phase -= 1.0;
}

// min(x, 1) for the attack ramps, x never NaN.
inline float atMostOne(float x)
{
    return x < 1.0f ? x : 1.0f;
}

// The linear fade at the end of an envelope: 1 before `start`, then down to 0 over `span`.
// Returns false when the fade has reached 0, which silences the layer.
inline bool endFade(float t, float start, float span, float& factor)
{
    if (!(t > start))
    {
        factor = 1.0f;
        return true;
    }
    const float left = 1.0f - (t - start) / span;
    factor = left > 0.0f ? left : 0.0f;
    return factor > 0.0f;
}
} // namespace

void VoiceBlock::set(const EngineParams& p, float sampleRate)
{
    fs = sampleRate;
    fsD = static_cast<double>(sampleRate);
    fixedNote = p.fixedNote;

    const LayerParams& a = p.layers[0];
    tune1 = a.tune;
    penv1 = a.penv;
    ptime1 = a.ptime * kMsToSeconds;
    decay1 = a.decay;
    fadeStart1 = kFade1Start * a.decay;
    fadeLen1 = kFade1Length * a.decay;
    phase1 = a.phase * kDegToRad;
    vol1 = a.vol;
    clip1 = makeClip(a.drive, kPower1);

    const LayerParams& b = p.layers[1];
    tune2 = b.tune;
    penv2 = b.penv;
    ptime2 = b.ptime * kMsToSeconds;
    decay2 = b.decay;
    decayTime2 = kEnv2DecayScale * b.decay;
    phase2 = b.phase * kDegToRad;
    vol2 = b.vol;
    noiseCutoffMax2 = kNoiseCutoffMax2 * sampleRate;
    clip2 = makeClip(b.drive, kPower2);

    const LayerParams& c = p.layers[2];
    tune3 = c.tune;
    color3 = c.color;
    q3 = kQPerColor3 * c.color + kQBase3;
    colorMix3 = 2.0f * c.color;
    sineMix3 = 2.0f * std::max(c.color - kColorSplit3, 0.0f);
    noiseMix3 = 1.0f - kNoiseAtFullSine3 * sineMix3;
    decay3 = c.decay;
    fadeStart3 = kFade3Start * c.decay;
    fadeLen3 = kFade3Length * c.decay;
    phase3 = c.phase * kDegToRad;
    vol3 = c.vol;
    clip3 = makeClip(c.drive, 0.0f);

    const float longest = std::max(std::max(kEnd1 * a.decay, kEnd2 * b.decay), kEnd3 * c.decay);
    length = static_cast<double>(sampleRate * longest) + kTailSamples;
}

void KickVoice::clear()
{
    active = false;
    note = kReferenceNote;
    sampleCount = 0.0;
    length = 1e9;
    phase[0] = phase[1] = phase[2] = 0.0;
    gain = 1.0f;
    fadeStep = 0.0f;
    noiseFilter2 = dsp::Svf {};
    noiseFilter2.c.k = kNoiseFilterDamping;
    noiseFilter3 = noiseFilter2;
    noiseCutoff2 = 0.0f;
    noiseRate2 = 0.0f;
    noiseFilter2Designed = false;
    noiseState = kClearedNoiseState;
    noteRatio = 1.0f;
    ratio = 1.0f;
    burstGone = false;
    chirpGone = false;
}

void KickVoice::start(int32_t newNote, const VoiceBlock& b)
{
    clear();
    active = true;
    note = newNote;
    noteRatio = std::pow(2.0f, static_cast<float>(newNote - kReferenceNote) / kSemitonesPerOctave);
    beginBlock(b);
}

void KickVoice::beginBlock(const VoiceBlock& b)
{
    ratio = b.fixedNote ? 1.0f : noteRatio;
    // L3's filter depends only on block values, so one design serves the whole block.
    dsp::designSvf(noiseFilter3, ratio * b.tune3, b.q3, b.fs);
}

// The phases of render are forced inline into it: the compiler then sees the scratch arrays as
// its locals again and generates the same loops as one function.

// Time and voice gain of up to n samples, then the end test; returns how many samples the voice
// still sounds (m ≤ n) and draws their noise, two values per sample: L2's, then L3's.
[[gnu::always_inline]] inline int KickVoice::beginChunk(const VoiceBlock& b, int n, ChunkInputs& in)
{
    for (int i = 0; i < n; ++i)
        in.t[i] = static_cast<float>((sampleCount + static_cast<double>(i)) / b.fsD); // counts stay exact
    length = b.length;
    int m = 0;
    while (m < n)
    {
        in.g[m] = gain;
        ++m;
        if (fadeStep > 0.0f)
        {
            gain -= fadeStep;
            if (gain <= 0.0f)
                active = false;
        }
        if (sampleCount + static_cast<double>(m) > length)
            active = false;
        if (!active)
            break;
    }
    sampleCount += static_cast<double>(m);
    for (int i = 0; i < m; ++i)
    {
        in.noise2[i] = dsp::noiseStep(noiseState);
        in.noise3[i] = dsp::noiseStep(noiseState);
    }
    return m;
}

// The voice's exp, exp2, sin, drive tanh and envelope shape power come from vmath, four samples
// at a time over each pass: the same bits as its one-sample forms, which the reference model
// uses. The drives' envelope powers stay std::pow: vmath::pow is as close, but with it there too
// the last-bit changes move the golden records' most sensitive tail frames past their tolerance.

namespace
{
// How many of the first m samples still sound under an end fade, each with its factor. The fade
// only falls as t grows, so once it has reached 0 the rest of the chunk is silent too.
[[gnu::always_inline]] inline int soundingSamples(const float* t, int m, float start, float span, float* fade)
{
    int live = 0;
    while (live < m && endFade(t[live], start, span, fade[live]))
        ++live;
    return live;
}

// The pitch sweep ratio·tune·2^(exp(−t/ptime)·penv/12) of the first m samples into f; a is
// scratch. Once the sweep has settled, 2^x is exactly 1 and f is ratio·tune: if |x| < 2^-27 on
// the first sample, the exponent stays below 2^-26 for the chunk (exp only falls as t grows and
// vmath::exp is within an ulp of it), where exp2 rounds to 1.
[[gnu::always_inline]] inline void sweptFrequencies(const float* t, int m, float ratioTune, float ptime, float penv,
                                                    float* a, float* f)
{
    constexpr float kSettled = 0x1p-27f;
    if (m > 0 && std::fabs(vmath::exp(-t[0] / ptime) * penv / kSemitonesPerOctave) < kSettled)
    {
        for (int i = 0; i < m; ++i)
            f[i] = ratioTune;
        return;
    }
    for (int i = 0; i < m; ++i)
        a[i] = -t[i] / ptime;
    vmath::exp(a, a, m);
    for (int i = 0; i < m; ++i)
        f[i] = a[i] * penv / kSemitonesPerOctave;
    vmath::exp2(f, f, m);
    for (int i = 0; i < m; ++i)
        f[i] = ratioTune * f[i];
}

// y = clip(x) of a layer drive over n samples (in place allowed).
[[gnu::always_inline]] inline void clipRun(const VoiceBlock::Clip& c, const float* x, float* y, int n)
{
    if (!c.on)
    {
        for (int i = 0; i < n; ++i)
            y[i] = x[i];
        return;
    }
    for (int i = 0; i < n; ++i)
        y[i] = c.k * x[i];
    vmath::tanh(y, y, n);
    for (int i = 0; i < n; ++i)
        y[i] = y[i] / c.norm;
}

// out = clipped · env^power · vol · g over n samples; an exponent of exactly 0 gives a factor of
// exactly 1, which is left out. p is scratch.
[[gnu::always_inline]] inline void layerOutput(const float* clipped, const float* env, float power, float vol,
                                               const float* g, float* p, float* out, int n)
{
    if (power > 0.0f)
    {
        for (int i = 0; i < n; ++i)
            p[i] = std::pow(env[i], power);
        for (int i = 0; i < n; ++i)
            out[i] = clipped[i] * p[i] * vol * g[i];
    }
    else
    {
        for (int i = 0; i < n; ++i)
            out[i] = clipped[i] * vol * g[i];
    }
}
} // namespace

[[gnu::always_inline]] inline void KickVoice::renderBody(const VoiceBlock& b, const ChunkInputs& in, int m, Scratch& s,
                                                         float* v1)
{
    const float fs = b.fs;
    const float* const t = in.t;
    sweptFrequencies(t, m, ratio * b.tune1, b.ptime1, b.penv1, s.a, s.f);
    for (int i = 0; i < m; ++i)
    {
        advancePhase(phase[0], s.f[i] / fs);
        s.ph[i] = static_cast<float>(phase[0]);
    }
    const int live = soundingSamples(t, m, b.fadeStart1, b.fadeLen1, s.fade);
    for (int i = 0; i < live; ++i)
        s.x[i] = dsp::kTwoPi * s.ph[i] + b.phase1;
    vmath::sin(s.x, s.x, live); // osc1
    for (int i = 0; i < live; ++i)
        s.y[i] = t[i] / b.decay1;
    vmath::pow(s.y, kEnv1Exponent, s.y, live);
    for (int i = 0; i < live; ++i)
        s.y[i] = -kEnv1Rate * s.y[i];
    vmath::exp(s.y, s.y, live);
    for (int i = 0; i < live; ++i)
    {
        float env1 = s.y[i] * atMostOne(t[i] / kEnv1AttackSeconds + kEnv1Floor);
        if (t[i] > b.fadeStart1)
            env1 *= s.fade[i];
        s.y[i] = env1;
        s.z[i] = env1 * s.x[i];
    }
    clipRun(b.clip1, s.z, s.z, live);
    layerOutput(s.z, s.y, b.clip1.power, b.vol1, in.g, s.w, v1, live);
    for (int i = live; i < m; ++i)
        v1[i] = 0.0f;
}

[[gnu::always_inline]] inline void KickVoice::renderPunch(const VoiceBlock& b, const ChunkInputs& in, int m, Scratch& s,
                                                          float* v2)
{
    const float fs = b.fs;
    const float* const t = in.t;
    sweptFrequencies(t, m, ratio * b.tune2, b.ptime2, b.penv2, s.a, s.f);
    for (int i = 0; i < m; ++i)
    {
        advancePhase(phase[1], s.f[i] / fs);
        s.ph[i] = dsp::kTwoPi * static_cast<float>(phase[1]) + b.phase2;
    }
    // a[] now holds the burst term 0.9·b2·exp(−t/0.004).
    if (!burstGone)
    {
        for (int i = 0; i < m; ++i)
            s.y[i] = -t[i] / kBurstSeconds2;
        vmath::exp(s.y, s.y, m);
    }
    for (int i = 0; i < m; ++i)
    {
        if (burstGone)
        {
            s.a[i] = 0.0f;
            continue;
        }
        float cutoff = kNoiseCutoffPerHz2 * s.f[i];
        cutoff = cutoff < b.noiseCutoffMax2 ? cutoff : b.noiseCutoffMax2;
        if (!noiseFilter2Designed || !sameBits(cutoff, noiseCutoff2) || !sameBits(fs, noiseRate2))
        {
            dsp::designSvf(noiseFilter2, cutoff, kNoiseQ2, fs);
            noiseCutoff2 = cutoff;
            noiseRate2 = fs;
            noiseFilter2Designed = true;
        }
        const float burst = dsp::svfStep(noiseFilter2, in.noise2[i]).band;
        const float decay = s.y[i];
        burstGone = !(decay > 0.0f);
        s.a[i] = kBurstLevel2 * burst * decay;
    }
    const int live = soundingSamples(t, m, b.decay2, b.decay2, s.fade);
    for (int i = 0; i < live; ++i)
        s.x[i] = 2.0f * s.ph[i];
    vmath::sin(s.x, s.x, live); // the octave
    for (int i = 0; i < live; ++i)
        s.y[i] = -t[i] / kOctaveSeconds2;
    vmath::exp(s.y, s.y, live);
    vmath::sin(s.ph, s.z, live); // the fundamental
    for (int i = 0; i < live; ++i)
        s.x[i] = kOctaveLevel2 * s.x[i] * s.y[i] + s.z[i] + s.a[i]; // tone2
    for (int i = 0; i < live; ++i)
        s.y[i] = -t[i] / b.decayTime2;
    vmath::exp(s.y, s.y, live);
    for (int i = 0; i < live; ++i)
    {
        float env2 = s.y[i] * atMostOne(t[i] / kEnv2AttackSeconds + kEnv2Floor);
        if (t[i] > b.decay2)
            env2 *= s.fade[i];
        s.y[i] = env2;
        s.z[i] = kClipInput2 * env2 * s.x[i];
    }
    clipRun(b.clip2, s.z, s.z, live);
    layerOutput(s.z, s.y, b.clip2.power, b.vol2, in.g, s.w, v2, live);
    for (int i = live; i < m; ++i)
        v2[i] = 0.0f;
}

[[gnu::always_inline]] inline void KickVoice::renderClick(const VoiceBlock& b, const ChunkInputs& in, int m, Scratch& s,
                                                          float* v3)
{
    const float fs = b.fs;
    const float* const t = in.t;
    const float f3 = ratio * b.tune3;
    for (int i = 0; i < m; ++i)
    {
        const dsp::SvfOut n3 = dsp::svfStep(noiseFilter3, in.noise3[i]);
        s.a[i] = b.color3 >= kColorSplit3 ? 2.0f * n3.band : n3.low + (2.0f * n3.band - n3.low) * b.colorMix3;
    }
    if (!chirpGone)
    {
        for (int i = 0; i < m; ++i)
            s.y[i] = -t[i] / kChirpSeconds3;
        vmath::exp(s.y, s.y, m);
    }
    for (int i = 0; i < m; ++i)
    {
        float sweep = 0.0f;
        if (!chirpGone)
        {
            sweep = s.y[i];
            chirpGone = !(sweep > 0.0f);
        }
        s.f[i] = (1.0f + sweep) * f3 / fs;
    }
    for (int i = 0; i < m; ++i)
    {
        advancePhase(phase[2], s.f[i]);
        s.ph[i] = static_cast<float>(phase[2]);
    }
    const int live = soundingSamples(t, m, b.fadeStart3, b.fadeLen3, s.fade);
    for (int i = 0; i < live; ++i)
        s.x[i] = dsp::kTwoPi * s.ph[i] + b.phase3;
    vmath::sin(s.x, s.x, live); // osc3
    for (int i = 0; i < live; ++i)
        s.y[i] = -t[i] / b.decay3;
    vmath::exp(s.y, s.y, live);
    for (int i = 0; i < live; ++i)
    {
        const float mix3 = b.sineMix3 * s.x[i] + b.noiseMix3 * s.a[i];
        float env3 = s.y[i] * atMostOne(t[i] / kEnv3AttackSeconds);
        if (t[i] > b.fadeStart3)
            env3 *= s.fade[i];
        s.z[i] = env3 * mix3;
    }
    clipRun(b.clip3, s.z, s.z, live);
    for (int i = 0; i < live; ++i)
        v3[i] = s.z[i] * b.vol3 * in.g[i];
    for (int i = live; i < m; ++i)
        v3[i] = 0.0f;
}

// The per-sample arithmetic reorganised: one pass per layer and stage, each pass with few
// live values around its library call, so that consecutive calls overlap in the pipeline.
void KickVoice::render(const VoiceBlock& b, int n, float* const out[kNumLayers])
{
    ChunkInputs in;
    const int m = beginChunk(b, n, in);
    Scratch s;
    renderBody(b, in, m, s, out[0]);
    renderPunch(b, in, m, s, out[1]);
    renderClick(b, in, m, s, out[2]);
    for (int k = 0; k < kNumLayers; ++k)
        for (int i = m; i < n; ++i)
            out[k][i] = 0.0f;
}
} // namespace karun
