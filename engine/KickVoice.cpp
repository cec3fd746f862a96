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

    velLevel = p.velLevel;
    velPunch = p.velPunch;

    const float longest = std::max(std::max(kEnd1 * a.decay, kEnd2 * b.decay), kEnd3 * c.decay);
    length = static_cast<double>(sampleRate * longest) + kTailSamples;
}

void KickVoice::clear()
{
    active = false;
    note = kReferenceNote;
    velocity = velocity::kFull;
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
    shape = velocity::Shape {};
    burstGone = false;
    chirpGone = false;
}

void KickVoice::start(int32_t newNote, const VoiceBlock& b, int32_t newVelocity)
{
    clear();
    active = true;
    note = newNote;
    velocity = newVelocity;
    noteRatio = std::pow(2.0f, static_cast<float>(newNote - kReferenceNote) / kSemitonesPerOctave);
    beginBlock(b);
}

void KickVoice::beginBlock(const VoiceBlock& b)
{
    ratio = b.fixedNote ? 1.0f : noteRatio;
    shape = velocity::shapeFor(velocity, b.velLevel, b.velPunch);
    // L3's filter depends only on block values, so one design serves the whole block.
    dsp::designSvf(noiseFilter3, ratio * b.tune3, b.q3, b.fs);
}

// The phases of render are forced inline into it: the compiler then sees the scratch arrays as
// its locals again and generates the same loops as one function.

namespace
{
// Four-lane forms of the scalar steps. Each SSE operation rounds exactly as its scalar one, so
// keeping every operation and its order gives the same bits lane by lane.
[[gnu::always_inline]] inline __m128 load4(const float* x)
{
    return _mm_loadu_ps(x);
}

[[gnu::always_inline]] inline __m128 splat(float x)
{
    return _mm_set1_ps(x);
}

[[gnu::always_inline]] inline __m128 negate4(__m128 x)
{
    return _mm_xor_ps(x, _mm_set1_ps(-0.0f));
}

// atMostOne lane by lane: minps gives its first operand where it is below the second.
[[gnu::always_inline]] inline __m128 atMostOne4(__m128 x)
{
    return _mm_min_ps(x, _mm_set1_ps(1.0f));
}

// Whole groups of four covering n samples: the four-lane passes run over [0, groupsEnd(n)).
constexpr int groupsEnd(int n)
{
    return (n + 3) & ~3;
}

// x = clip(x) of a layer drive over the groups covering n samples: tanh(k·x)/tanh(k), or x as it
// is when the drive is off.
[[gnu::always_inline]] inline void clipPass(const VoiceBlock::Clip& c, float* x, int n)
{
    if (!c.on)
        return;
    for (int i = 0; i < groupsEnd(n); i += 4)
        _mm_storeu_ps(x + i, _mm_div_ps(vmath::tanh4(_mm_mul_ps(splat(c.k), load4(x + i))), splat(c.norm)));
}

// Fills x[n, groupsEnd(n)) with value, so that a pass reading the last group whole reads defined
// values (their lanes' results are never used).
[[gnu::always_inline]] inline void padGroup(float* x, int n, float value = 0.0f)
{
    for (int i = n; i < groupsEnd(n); ++i)
        x[i] = value;
}
} // namespace

// Time and voice gain of up to n samples, then the end test; returns how many samples the voice
// still sounds (m ≤ n).
[[gnu::always_inline]] inline int KickVoice::beginChunk(const VoiceBlock& b, int n, ChunkInputs& in)
{
    for (int i = 0; i < n; ++i)
        in.t[i] = static_cast<float>((sampleCount + static_cast<double>(i)) / b.fsD); // counts stay exact
    padGroup(in.t, n);
    length = b.length;
    int m = 0;
    if (active && !(fadeStep > 0.0f) && !(sampleCount + static_cast<double>(n) > length))
    {
        // No fade and the end beyond the chunk: the counts before n are smaller still, so no
        // sample of it ends the voice and the gain stays.
        for (int i = 0; i < n; ++i)
            in.g[i] = gain;
        m = n;
    }
    else
    {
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
    }
    sampleCount += static_cast<double>(m);
    return m;
}

// The voice's exp, exp2, sin, drive tanh and envelope shape power come from vmath, four samples
// at a time over each pass: the same bits as its one-sample forms, which the reference model
// uses. The drives' envelope powers stay std::pow: vmath::pow is as close, but with it there too
// the last-bit changes move the golden records' most sensitive tail frames past their tolerance.

namespace
{
// How many of the first m samples still sound under an end fade, each with its factor (1 before
// the fade; fade is padded with 1 to the group's end). The fade only falls as t grows, so once it
// has reached 0 the rest of the chunk is silent too. Returns false in `fading` when no sample
// reaches the fade (fade is then left unwritten).
[[gnu::always_inline]] inline int soundingSamples(const float* t, int m, float start, float span, float* fade,
                                                  bool& fading)
{
    fading = m > 0 && t[m - 1] > start;
    if (!fading)
        return m;
    int live = 0;
    while (live < m && endFade(t[live], start, span, fade[live]))
        ++live;
    padGroup(fade, live, 1.0f);
    return live;
}

// The pitch sweep ratio·tune·2^(exp(−t/ptime)·penv/12) of the first m samples into f (when
// given) and its phase increment f/fs into inc. Once the sweep has settled, 2^x is exactly 1 and
// f is ratio·tune: if |x| < 2^-27 on the first sample, the exponent stays below 2^-26 for the
// chunk (exp only falls as t grows and vmath::exp is within an ulp of it), where exp2 rounds to 1.
[[gnu::always_inline]] inline void sweptIncrements(const float* t, int m, float ratioTune, float ptime, float penv,
                                                   float fs, float* f, float* inc)
{
    constexpr float kSettled = 0x1p-27f;
    if (m > 0 && std::fabs(vmath::exp(-t[0] / ptime) * penv / kSemitonesPerOctave) < kSettled)
    {
        const float step = ratioTune / fs;
        for (int i = 0; i < m; ++i)
            inc[i] = step;
        if (f != nullptr)
            for (int i = 0; i < m; ++i)
                f[i] = ratioTune;
        return;
    }
    for (int i = 0; i < groupsEnd(m); i += 4)
        _mm_storeu_ps(inc + i, vmath::exp4(_mm_div_ps(negate4(load4(t + i)), splat(ptime))));
    for (int i = 0; i < groupsEnd(m); i += 4)
    {
        const __m128 x = _mm_div_ps(_mm_mul_ps(load4(inc + i), splat(penv)), splat(kSemitonesPerOctave));
        const __m128 fi = _mm_mul_ps(splat(ratioTune), vmath::exp2_4(x));
        if (f != nullptr)
            _mm_storeu_ps(f + i, fi);
        _mm_storeu_ps(inc + i, _mm_div_ps(fi, splat(fs)));
    }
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

// The phase increments of the three layers over the chunk: the two pitch sweeps and L3's chirp.
[[gnu::always_inline]] inline void KickVoice::sweepLayers(const VoiceBlock& b, const ChunkInputs& in, int m, Scratch& s)
{
    const float fs = b.fs;
    const float* const t = in.t;
    // A sweep scale of exactly 1 (full velocity) leaves the depths' bits as they are.
    sweptIncrements(t, m, ratio * b.tune1, b.ptime1, b.penv1 * shape.sweepScale, fs, nullptr, s.inc[0]);
    sweptIncrements(t, m, ratio * b.tune2, b.ptime2, b.penv2 * shape.sweepScale, fs, s.f2, s.inc[1]);

    const float f3 = ratio * b.tune3;
    float* const inc3 = s.inc[2];
    int i = 0;
    if (!chirpGone)
    {
        for (int j = 0; j < groupsEnd(m); j += 4)
            _mm_storeu_ps(s.a + j, vmath::exp4(_mm_div_ps(negate4(load4(t + j)), splat(kChirpSeconds3))));
        for (; i < m && !chirpGone; ++i)
        {
            const float sweep = s.a[i];
            chirpGone = !(sweep > 0.0f);
            inc3[i] = (1.0f + sweep) * f3 / fs;
        }
    }
    // Once the chirp is gone its term is 0 for the rest of the kick.
    const float step3 = (1.0f + 0.0f) * f3 / fs;
    for (; i < m; ++i)
        inc3[i] = step3;
}

// All three phases in one loop with the noise draws, two per sample (L2's, then L3's), and L3's
// noise filter, which runs on every sample whether the click sounds or not (a later block may
// bring it back): five independent chains that overlap in the pipeline.
[[gnu::always_inline]] inline void KickVoice::advancePhases(const VoiceBlock& b, int m, Scratch& s)
{
    double p1 = phase[0];
    double p2 = phase[1];
    double p3 = phase[2];
    dsp::Svf filter3 = noiseFilter3;
    const bool bandOnly = b.color3 >= kColorSplit3;
    const float colorMix3 = b.colorMix3;
    uint32_t state = noiseState;
    const bool keepNoise2 = !burstGone; // only the burst reads L2's draws
    for (int i = 0; i < m; ++i)
    {
        advancePhase(p1, s.inc[0][i]);
        advancePhase(p2, s.inc[1][i]);
        advancePhase(p3, s.inc[2][i]);
        s.ph[0][i] = static_cast<float>(p1);
        s.ph[1][i] = static_cast<float>(p2);
        s.ph[2][i] = static_cast<float>(p3);
        const float noise2 = dsp::noiseStep(state);
        if (keepNoise2)
            s.noise2[i] = noise2;
        const dsp::SvfOut n3 = dsp::svfStep(filter3, dsp::noiseStep(state));
        s.noise3[i] = bandOnly ? 2.0f * n3.band : n3.low + (2.0f * n3.band - n3.low) * colorMix3;
    }
    noiseState = state;
    phase[0] = p1;
    phase[1] = p2;
    phase[2] = p3;
    noiseFilter3 = filter3;
    for (auto& x : s.ph)
        padGroup(x, m);
    padGroup(s.noise3, m);
}

[[gnu::always_inline]] inline void KickVoice::renderBody(const VoiceBlock& b, const ChunkInputs& in, int m, Scratch& s,
                                                         float* v1)
{
    const float* const t = in.t;
    bool fading = false;
    const int live = soundingSamples(t, m, b.fadeStart1, b.fadeLen1, s.fade, fading);
    // One kernel per pass: the passes' iterations are short and independent, so the pipeline
    // overlaps them.
    for (int i = 0; i < groupsEnd(live); i += 4)
        _mm_storeu_ps(s.a + i, vmath::sin4(_mm_add_ps(_mm_mul_ps(splat(dsp::kTwoPi), load4(s.ph[0] + i)),
                                                      splat(b.phase1)))); // osc1
    for (int i = 0; i < groupsEnd(live); i += 4)
        _mm_storeu_ps(s.env + i, vmath::pow4(_mm_div_ps(load4(t + i), splat(b.decay1)), kEnv1Exponent));
    for (int i = 0; i < groupsEnd(live); i += 4)
        _mm_storeu_ps(s.env + i, vmath::exp4(_mm_mul_ps(splat(-kEnv1Rate), load4(s.env + i))));
    for (int i = 0; i < groupsEnd(live); i += 4)
    {
        const __m128 ti = load4(t + i);
        const __m128 attack = atMostOne4(_mm_add_ps(_mm_div_ps(ti, splat(kEnv1AttackSeconds)), splat(kEnv1Floor)));
        __m128 env1 = _mm_mul_ps(load4(s.env + i), attack);
        if (fading)
            env1 = _mm_mul_ps(env1, load4(s.fade + i)); // × 1 before the fade, exactly
        _mm_storeu_ps(s.env + i, env1);
        _mm_storeu_ps(s.z + i, _mm_mul_ps(env1, load4(s.a + i)));
    }
    clipPass(b.clip1, s.z, live);
    layerOutput(s.z, s.env, b.clip1.power, b.vol1 * shape.layerGain[0], in.g, s.w, v1, live);
    for (int i = live; i < m; ++i)
        v1[i] = 0.0f;
}

[[gnu::always_inline]] inline void KickVoice::renderPunch(const VoiceBlock& b, const ChunkInputs& in, int m, Scratch& s,
                                                          float* v2)
{
    const float fs = b.fs;
    const float* const t = in.t;
    bool fading = false;
    const int live = soundingSamples(t, m, b.decay2, b.decay2, s.fade, fading);

    // burst2 holds the burst term 0.9·b2·exp(−t/0.004), +0 once it is gone.
    int i = 0;
    if (!burstGone)
    {
        for (int j = 0; j < groupsEnd(m); j += 4)
            _mm_storeu_ps(s.a + j, vmath::exp4(_mm_div_ps(negate4(load4(t + j)), splat(kBurstSeconds2))));
        dsp::Svf filter2 = noiseFilter2;
        for (; i < m && !burstGone; ++i)
        {
            float cutoff = kNoiseCutoffPerHz2 * s.f2[i];
            cutoff = cutoff < b.noiseCutoffMax2 ? cutoff : b.noiseCutoffMax2;
            if (!noiseFilter2Designed || !sameBits(cutoff, noiseCutoff2) || !sameBits(fs, noiseRate2))
            {
                dsp::designSvf(filter2, cutoff, kNoiseQ2, fs);
                noiseCutoff2 = cutoff;
                noiseRate2 = fs;
                noiseFilter2Designed = true;
            }
            const float burst = dsp::svfStep(filter2, s.noise2[i]).band;
            const float decay = s.a[i];
            burstGone = !(decay > 0.0f);
            s.burst2[i] = kBurstLevel2 * burst * decay;
        }
        noiseFilter2 = filter2;
    }
    for (; i < groupsEnd(live); ++i)
        s.burst2[i] = 0.0f;

    for (int j = 0; j < groupsEnd(live); j += 4)
    {
        const __m128 ph2 = _mm_add_ps(_mm_mul_ps(splat(dsp::kTwoPi), load4(s.ph[1] + j)), splat(b.phase2));
        _mm_storeu_ps(s.a + j, vmath::sin4(_mm_mul_ps(splat(2.0f), ph2))); // the octave
        _mm_storeu_ps(s.w + j, ph2);
    }
    for (int j = 0; j < groupsEnd(live); j += 4)
        _mm_storeu_ps(s.env + j, vmath::exp4(_mm_div_ps(negate4(load4(t + j)), splat(kOctaveSeconds2))));
    for (int j = 0; j < groupsEnd(live); j += 4)
        _mm_storeu_ps(s.z + j, vmath::sin4(load4(s.w + j))); // the fundamental
    for (int j = 0; j < groupsEnd(live); j += 4)
    {
        const __m128 tone2 = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(_mm_mul_ps(splat(kOctaveLevel2), load4(s.a + j)), load4(s.env + j)), load4(s.z + j)),
            load4(s.burst2 + j));
        _mm_storeu_ps(s.a + j, tone2);
    }
    for (int j = 0; j < groupsEnd(live); j += 4)
        _mm_storeu_ps(s.env + j, vmath::exp4(_mm_div_ps(negate4(load4(t + j)), splat(b.decayTime2))));
    for (int j = 0; j < groupsEnd(live); j += 4)
    {
        const __m128 ti = load4(t + j);
        const __m128 attack = atMostOne4(_mm_add_ps(_mm_div_ps(ti, splat(kEnv2AttackSeconds)), splat(kEnv2Floor)));
        __m128 env2 = _mm_mul_ps(load4(s.env + j), attack);
        if (fading)
            env2 = _mm_mul_ps(env2, load4(s.fade + j));
        _mm_storeu_ps(s.env + j, env2);
        _mm_storeu_ps(s.z + j, _mm_mul_ps(_mm_mul_ps(splat(kClipInput2), env2), load4(s.a + j)));
    }
    clipPass(b.clip2, s.z, live);
    layerOutput(s.z, s.env, b.clip2.power, b.vol2 * shape.layerGain[1], in.g, s.w, v2, live);
    for (int j = live; j < m; ++j)
        v2[j] = 0.0f;
}

[[gnu::always_inline]] inline void KickVoice::renderClick(const VoiceBlock& b, const ChunkInputs& in, int m, Scratch& s,
                                                          float* v3)
{
    const float* const t = in.t;
    bool fading = false;
    const int live = soundingSamples(t, m, b.fadeStart3, b.fadeLen3, s.fade, fading);
    for (int i = 0; i < groupsEnd(live); i += 4)
        _mm_storeu_ps(s.a + i, vmath::sin4(_mm_add_ps(_mm_mul_ps(splat(dsp::kTwoPi), load4(s.ph[2] + i)),
                                                      splat(b.phase3)))); // osc3
    for (int i = 0; i < groupsEnd(live); i += 4)
        _mm_storeu_ps(s.env + i, vmath::exp4(_mm_div_ps(negate4(load4(t + i)), splat(b.decay3))));
    for (int i = 0; i < groupsEnd(live); i += 4)
    {
        const __m128 ti = load4(t + i);
        const __m128 mix3 = _mm_add_ps(_mm_mul_ps(splat(b.sineMix3), load4(s.a + i)),
                                       _mm_mul_ps(splat(b.noiseMix3), load4(s.noise3 + i)));
        __m128 env3 = _mm_mul_ps(load4(s.env + i), atMostOne4(_mm_div_ps(ti, splat(kEnv3AttackSeconds))));
        if (fading)
            env3 = _mm_mul_ps(env3, load4(s.fade + i));
        _mm_storeu_ps(s.z + i, _mm_mul_ps(env3, mix3));
    }
    clipPass(b.clip3, s.z, live);
    const float vol3 = b.vol3 * shape.layerGain[2];
    for (int i = 0; i < live; ++i)
        v3[i] = s.z[i] * vol3 * in.g[i];
    for (int i = live; i < m; ++i)
        v3[i] = 0.0f;
}

// The per-sample arithmetic reorganised: the serial parts (phases, noise filters) in loops of
// their own, the rest of each layer in one four-lane pass over the samples it sounds.
void KickVoice::render(const VoiceBlock& b, int n, float* const out[kNumLayers])
{
    ChunkInputs in;
    const int m = beginChunk(b, n, in);
    Scratch s;
    sweepLayers(b, in, m, s);
    advancePhases(b, m, s);
    renderBody(b, in, m, s, out[0]);
    renderPunch(b, in, m, s, out[1]);
    renderClick(b, in, m, s, out[2]);
    for (int k = 0; k < kNumLayers; ++k)
        for (int i = m; i < n; ++i)
            out[k][i] = 0.0f;
}
} // namespace karun
