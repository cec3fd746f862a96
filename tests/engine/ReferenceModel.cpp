/*
 * Renders kick notes one sample at a time: each active voice yields three layer values, which are
 * panned, summed and sent through the effect chain. The running state of a note (phases, filters,
 * noise, gain, sample count) lives in its KickVoice, while the values that hold for a block are in
 * a VoiceBlock shared by all voices. An engine has to be prepared before it renders, and render
 * fills the block values before any note starts or sounds, because both starting and sampling a
 * voice read them.
 */
#include "ReferenceModel.h"

#include "engine/VecMath.h"
#include "engine/VoiceShape.h"

#include <cmath>

namespace karun::reference
{
using namespace voiceshape;

namespace
{
float clip(const VoiceBlock::Clip& c, float x)
{
    return c.on ? vmath::tanh(c.k * x) / c.norm : x;
}

float envelopePower(float env, float power)
{
    return power > 0.0f ? std::pow(env, power) : 1.0f;
}

void advancePhase(double& phase, float increment)
{
    // Counts cycles, in double to keep rounding errors from building up. One subtraction is enough
    // for increments below 1: 0.75 + 0.5 becomes 0.25.
    phase += static_cast<double>(increment);
    if (phase >= 1.0)
        phase -= 1.0;
}

float sweptFrequency(float ratio, float tune, float t, float ptime, float penv)
{
    // At t = 0 the exponent is penv / kSemitonesPerOctave, so a penv of two octaves starts at four
    // times ratio * tune; the pitch then falls towards ratio * tune.
    return ratio * tune * vmath::exp2(vmath::exp(-t / ptime) * penv / kSemitonesPerOctave);
}
} // namespace

LayerValues sample(KickVoice& voice, const VoiceBlock& b)
{
    const float fs = b.fs;
    // Taken before the count advances, so a note's first sample has t = 0.
    const float t = static_cast<float>(voice.sampleCount / b.fsD);
    voice.sampleCount += 1.0;

    // L1, the body
    const float f1 = sweptFrequency(voice.ratio, b.tune1, t, b.ptime1, b.penv1);
    advancePhase(voice.phase[0], f1 / fs);
    const float osc1 = vmath::sin(dsp::kTwoPi * static_cast<float>(voice.phase[0]) + b.phase1);
    float env1 = vmath::exp(-kEnv1Rate * vmath::pow(t / b.decay1, kEnv1Exponent)) *
                 std::fmin(t / kEnv1AttackSeconds + kEnv1Floor, 1.0f);
    if (t > b.fadeStart1)
        env1 *= std::fmax(1.0f - (t - b.fadeStart1) / b.fadeLen1, 0.0f);
    const float v1 = clip(b.clip1, env1 * osc1) * envelopePower(env1, b.clip1.power) * b.vol1;

    // L2, the punch
    const float f2 = sweptFrequency(voice.ratio, b.tune2, t, b.ptime2, b.penv2);
    advancePhase(voice.phase[1], f2 / fs);
    // Redesigned for every sample because the cutoff follows the falling pitch, up to its cap.
    dsp::designSvf(voice.noiseFilter2, std::fmin(kNoiseCutoffPerHz2 * f2, b.noiseCutoffMax2), kNoiseQ2, fs);
    const float burst = dsp::svfStep(voice.noiseFilter2, dsp::noiseStep(voice.noiseState)).band;
    const float ph2 = dsp::kTwoPi * static_cast<float>(voice.phase[1]) + b.phase2;
    const float tone2 = kOctaveLevel2 * vmath::sin(2.0f * ph2) * vmath::exp(-t / kOctaveSeconds2) + vmath::sin(ph2) +
                        kBurstLevel2 * burst * vmath::exp(-t / kBurstSeconds2);
    float env2 = vmath::exp(-t / b.decayTime2) * std::fmin(t / kEnv2AttackSeconds + kEnv2Floor, 1.0f);
    // A straight fade on top of the decay: with decay2 at 0.09 it starts at 0.09, has halved the
    // level at 0.135 and reaches zero at 0.18.
    if (t > b.decay2)
        env2 *= std::fmax(1.0f - (t - b.decay2) / b.decay2, 0.0f);
    const float v2 = clip(b.clip2, kClipInput2 * env2 * tone2) * envelopePower(env2, b.clip2.power) * b.vol2;

    // L3, the click
    const float f3 = voice.ratio * b.tune3;
    // Draws from the same noise state as the punch's burst above; swapping the two draws would
    // change both layers.
    const dsp::SvfOut n3 = dsp::svfStep(voice.noiseFilter3, dsp::noiseStep(voice.noiseState));
    const float noise3 = b.color3 >= kColorSplit3 ? 2.0f * n3.band : n3.low + (2.0f * n3.band - n3.low) * b.colorMix3;
    // The factor is 2 at t = 0 and falls to 1, so the click starts an octave above f3.
    advancePhase(voice.phase[2], (1.0f + vmath::exp(-t / kChirpSeconds3)) * f3 / fs);
    const float osc3 = vmath::sin(dsp::kTwoPi * static_cast<float>(voice.phase[2]) + b.phase3);
    const float mix3 = b.sineMix3 * osc3 + b.noiseMix3 * noise3;
    float env3 = vmath::exp(-t / b.decay3) * std::fmin(t / kEnv3AttackSeconds, 1.0f);
    if (t > b.fadeStart3)
        env3 *= std::fmax(1.0f - (t - b.fadeStart3) / b.fadeLen3, 0.0f);
    const float v3 = clip(b.clip3, env3 * mix3) * b.vol3;

    voice.length = b.length;

    LayerValues out;
    out.v[0] = v1 * voice.gain;
    out.v[1] = v2 * voice.gain;
    out.v[2] = v3 * voice.gain;

    // The gain drops after it was applied, so the fade's first step is heard in the next sample. A
    // step of 0 means no fade.
    if (voice.fadeStep > 0.0f)
    {
        voice.gain -= voice.fadeStep;
        if (voice.gain <= 0.0f)
            voice.active = false;
    }
    if (voice.sampleCount > voice.length)
        voice.active = false;
    return out;
}

uint32_t noiseSeed(uint32_t trigger)
{
    // The sum may wrap around, which is well defined for unsigned values; a result of 0 is
    // replaced by 1.
    const uint32_t seed = KickEngine::kSeedBase + trigger * KickEngine::kSeedStep;
    return seed != 0 ? seed : 1u;
}

void PlainEngine::prepare(float rate)
{
    fs = rate;
    rumble.prepare(fs);
    widener.prepare(fs);
    delay.prepare(fs);
    output.prepare(fs);
    od.reset();
    dirt.reset();
    rumble.reset();
    widener.reset();
    delay.reset();
    output.reset();
}

void PlainEngine::trigger(int note)
{
    // Fades what is sounding before a voice is chosen, so the new note is not faded itself. From a
    // gain of 1 the fade lasts kFadeSeconds.
    for (auto& v : voices)
        if (v.active)
            v.fadeOut(1.0f / (fs * KickEngine::kFadeSeconds));
    KickVoice* c = nullptr;
    for (auto& v : voices)
        if (!v.active && c == nullptr)
            c = &v;
    // With no voice free, the quietest one is cut off and reused.
    if (c == nullptr)
    {
        c = &voices[0];
        for (auto& v : voices)
            if (v.gain < c->gain)
                c = &v;
    }
    c->start(note, vb);
    ++triggers;
    c->noiseState = noiseSeed(triggers);
}

void PlainEngine::render(float* left, float* right, int n, const EngineParams& p, const TriggerEvent* ev, int count)
{
    vb.set(p, fs);
    for (auto& v : voices)
        if (v.active)
            v.beginBlock(vb);
    od.beginBlock(p, fs);
    dirt.beginBlock(p, fs);
    rumble.beginBlock(p, fs);
    widener.beginBlock(p, fs);
    delay.beginBlock(p, fs);
    output.beginBlock(p, fs);
    int next = 0;
    for (int i = 0; i < n; ++i)
    {
        // Expects events in order of offset. One with offset i starts before sample i is computed
        // and is heard in it.
        while (next < count && ev[next].offset <= i)
            trigger(ev[next++].note);
        float L = 0.0f, R = 0.0f;
        for (auto& v : voices)
        {
            if (!v.active)
                continue;
            const LayerValues lv = sample(v, vb);
            for (int k = 0; k < kNumLayers; ++k)
            {
                // A pan of -1 gives an angle of 0: the cosine sends the layer left and the sine
                // leaves nothing for the right.
                const float theta = (p.layers[k].pan + 1.0f) * KickEngine::kPanQuarterTurns * dsp::kPi;
                L += lv.v[k] * (std::cos(theta) * KickEngine::kSqrt2);
                R += lv.v[k] * (std::sin(theta) * KickEngine::kSqrt2);
            }
        }
        L = KickEngine::kSumScale * L;
        R = KickEngine::kSumScale * R;
        od.process(L, R);
        dirt.process(L, R);
        rumble.process(L, R);
        widener.process(L, R);
        delay.process(L, R);
        output.process(L, R);
        left[i] = L;
        right[i] = R;
    }
    // Events at or beyond the block's end are not dropped; they start now and first sound in the
    // next block.
    while (next < count)
        trigger(ev[next++].note);
}
} // namespace karun::reference
