// Engine cost benchmarks. Every benchmark runs with denormals flushed to zero, as the audio
// callback does. "rtf" is seconds of audio rendered per CPU second.
#include "common/KickTestParams.h"
#include "engine/KickEngine.h"
#include "model/FactoryBank.h"
#include "model/ParamTable.h"

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace karun;

namespace
{
constexpr unsigned kFlushToZero = 0x8000u;      // MXCSR FTZ
constexpr unsigned kDenormalsAreZero = 0x0040u; // MXCSR DAZ
constexpr double kAudioSeconds = 1.0;

void flushDenormals()
{
    _mm_setcsr(_mm_getcsr() | kFlushToZero | kDenormalsAreZero);
}

// The factory-default kick with every stage of the chain doing work.
EngineParams busyParams()
{
    EngineParams p = kickDefaults();
    p.odMix = 0.5f;
    p.bcCrush = 0.2f;
    p.bcCutoff = 8000.0f;
    p.bcReso = 0.3f;
    p.rbAmount = 0.4f;
    p.stWidth = 0.15f;
    p.stWet = 0.3f;
    p.eqLow = 2.0f;
    p.eqLowMid = -1.5f;
    p.eqHighMid = 1.0f;
    p.eqHigh = 2.5f;
    return p;
}

// A factory program as the processor delivers it: its values over the defaults.
EngineParams programParams(size_t index)
{
    const auto bank = buildFactoryBank();
    const auto& values = bank.at(index).values;
    float flat[kNumParams];
    const auto& table = paramSpecs();
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto it = values.find(table[i].id);
        flat[i] = it != values.end() ? it->second : table[i].def;
    }
    return makeEngineParams(flat);
}

// The factory program that costs the most to render, found by measuring all of them (one kick,
// 1 s at 48 kHz / 512): drive on all three layers, FUZZ overdrive, crush and rate reduction,
// Rumble, widener and delay, a compressor that works throughout, the limiter's soft clip.
constexpr size_t kHeavyProgram = 20;

// Renders kAudioSeconds per iteration in `block`-sample blocks, with kicks at the given times.
// "voice_rtf" counts the seconds each sounding voice renders, so a run of three voices that
// costs three times one voice keeps the one-voice figure; "s_per_sample" is CPU time per output
// sample.
void renderLoad(benchmark::State& state, double fs, int block, std::vector<double> kickSeconds,
                const EngineParams& p = busyParams())
{
    flushDenormals();
    KickEngine engine;
    EngineMeters meters;
    engine.meters = &meters;
    engine.prepare(fs);
    const int total = static_cast<int>(fs * kAudioSeconds);
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    std::vector<TriggerEvent> events;
    double voiceSamples = 0.0;

    for (auto _ : state)
    {
        for (int pos = 0; pos < total; pos += block)
        {
            const int n = std::min(block, total - pos);
            events.clear();
            for (double s : kickSeconds)
            {
                const int at = static_cast<int>(s * fs);
                if (at >= pos && at < pos + n)
                    events.push_back({ at - pos, 36 });
            }
            engine.render(left.data(), right.data(), n, p, events.data(), static_cast<int>(events.size()), nullptr);
            for (int v = 0; v < KickEngine::kNumVoices; ++v)
                voiceSamples += engine.voice(v).active ? n : 0;
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    state.counters["rtf"] =
        benchmark::Counter(kAudioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["voice_rtf"] = benchmark::Counter(voiceSamples / fs, benchmark::Counter::kIsRate);
    state.counters["s_per_sample"] =
        benchmark::Counter(static_cast<double>(total) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void engine_1voice(benchmark::State& state)
{
    renderLoad(state, 48000.0, 512, { 0.0 });
}

// Each new kick fades the sounding ones out over 4 ms, so the overlaps are short.
void engine_3voices(benchmark::State& state)
{
    renderLoad(state, 48000.0, 512, { 0.0, 0.002, 0.004 });
}

void engine_1voice_program0(benchmark::State& state)
{
    renderLoad(state, 48000.0, 512, { 0.0 }, programParams(0));
}

void engine_1voice_heavy(benchmark::State& state)
{
    renderLoad(state, 48000.0, 512, { 0.0 }, programParams(kHeavyProgram));
}

// A kick every 2 ms: with the 4 ms fade of the superseded ones, three voices sound throughout.
std::vector<double> denseKicks()
{
    std::vector<double> at;
    for (int i = 0; i < 500; ++i)
        at.push_back(0.002 * i);
    return at;
}

void engine_3voices_dense(benchmark::State& state)
{
    renderLoad(state, 48000.0, 512, denseKicks());
}

void engine_3voices_dense_heavy(benchmark::State& state)
{
    renderLoad(state, 48000.0, 512, denseKicks(), programParams(kHeavyProgram));
}

// The same second at 192 kHz: s_per_sample against engine_1voice's shows whether cost scales
// with the rate.
void engine_192k(benchmark::State& state)
{
    renderLoad(state, 192000.0, 512, { 0.0 });
}

// s_per_sample against engine_1voice's: what the per-block overhead costs at small blocks.
void block_64(benchmark::State& state)
{
    renderLoad(state, 48000.0, 64, { 0.0 });
}

void block_64_heavy(benchmark::State& state)
{
    renderLoad(state, 48000.0, 64, { 0.0 }, programParams(kHeavyProgram));
}

void engine_192k_heavy(benchmark::State& state)
{
    renderLoad(state, 192000.0, 512, { 0.0 }, programParams(kHeavyProgram));
}

// The float math-library calls one output sample of engine_1voice needs, 48000 times, on
// arguments that change every sample the way the engine's do. Per sample:
//   voice L1 (body):  exp (pitch sweep), pow (2^x), sin (oscillator), pow ((t/decay)^1.6),
//                     exp (envelope), tanh (drive), pow (envelope power)
//   voice L2 (punch): exp (pitch sweep), pow (2^x), tan (noise filter design), sin (octave),
//                     exp (octave decay), sin (fundamental), exp (burst decay), exp (envelope),
//                     tanh (drive), pow (envelope power)
//   voice L3 (click): exp (chirp sweep), sin (oscillator), exp (envelope), tanh (drive)
//   OD (TUBE curve):  tanh per channel                                              = 2 tanh
//   Rumble:           tanh (saturation)                                             = 1 tanh
//   Widener:          sin and cos (delay modulation)                                = 1 sin, 1 cos
//   Comp:             log10 (detector level), pow (10^(-gr/20))                     = 1 log10, 1 pow
// Total 28: exp 8, pow 6, sin 5, cos 1, tan 1, tanh 6, log10 1.
// Not counted, because no sample needs them: what depends only on the block (the L3 filter
// design, the drive normalisations tanh(k), tanh(0.25) of the curve, Dirt's crush rounding,
// which is not one of these functions); nor the data-dependent calls (the limiter soft clip's
// tanh above 0.55 of the ceiling, the limiter reduction's log10 while it reduces).
void math_floor(benchmark::State& state)
{
    flushDenormals();
    constexpr int kSamples = 48000;
    constexpr float kFs = 48000.0f;
    for (auto _ : state)
    {
        float acc = 0.0f;
        for (int i = 0; i < kSamples; ++i)
        {
            const float t = static_cast<float>(i) / kFs;
            const float ph = t * 48.0f - std::floor(t * 48.0f);
            const float x = 0.0f;
            // L1
            acc += std::exp(-t / 0.032f + x);
            acc += std::pow(2.0f, 2.0f * (1.0f - t) + x);
            acc += std::sin(6.2831855f * ph + 1.5707964f + x);
            acc += std::pow(t / 0.55f + x, 1.6f);
            acc += std::exp(-3.0f * t + x);
            acc += std::tanh(1.5625f * (0.9f - t) + x);
            acc += std::pow(0.1f + t + x, 0.1375f);
            // L2
            acc += std::exp(-t / 0.009f + x);
            acc += std::pow(2.0f, 2.5f * (1.0f - t) + x);
            acc += std::tan(0.0025f + 0.03f * (1.0f - t) + x);
            acc += std::sin(12.566371f * ph + x);
            acc += std::exp(-t / 0.012f + x);
            acc += std::sin(6.2831855f * ph + 0.5f + x);
            acc += std::exp(-t / 0.004f + x);
            acc += std::exp(-t / 0.0405f + x);
            acc += std::tanh(2.1025f * (0.5f - t) + x);
            acc += std::pow(0.05f + t + x, 0.175f);
            // L3
            acc += std::exp(-t / 0.0015f + x);
            acc += std::sin(6.2831855f * (1.0f - ph) + x);
            acc += std::exp(-t / 0.012f - 0.1f + x);
            acc += std::tanh(1.36f * (0.3f - t) + x);
            // OD, Rumble
            acc += std::tanh(0.7f * ph + 0.25f + x);
            acc += std::tanh(0.7f * ph + 0.2f + x);
            acc += std::tanh(0.3f * (ph - 0.5f) + x);
            // Widener
            acc += std::sin(6.2831855f * t * 0.45f + x);
            acc += std::cos(6.2831855f * t * 0.45f + x);
            // Comp
            acc += std::log10(0.01f + ph + x);
            acc += std::pow(10.0f, -0.05f * ph + x);
        }
        benchmark::DoNotOptimize(acc);
    }
    state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Library math calls per output sample that the formulas make, each transcendental taken from the
// library (the engine itself now replaces some, e.g. tanh, with cheaper forms of its own): counted
// with callgrind over one second of a single kick at 48 kHz / 512 (engine_1voice_program0 and
// engine_1voice_heavy), block set-up included.
struct MathMix
{
    float powf;
    float expf;
    float tanhf;
    float sinf;
    float sincosf;
    float log10f;
    float tanf;
    float roundf;
};
constexpr MathMix kProgram0Mix { 4.374f, 3.400f, 3.717f, 1.200f, 1.006f, 0.476f, 0.425f, 0.0f };
constexpr MathMix kHeavyMix { 5.212f, 4.157f, 3.771f, 1.560f, 1.006f, 0.914f, 0.426f, 2.000f };

// Calls `rate` times per sample on average, spread evenly over the samples.
template <typename Call>
inline float callAtRate(float& credit, float rate, Call call)
{
    float acc = 0.0f;
    credit += rate;
    while (credit >= 1.0f)
    {
        credit -= 1.0f;
        acc += call();
    }
    return acc;
}

// The mix of calls alone, one second of samples, on arguments that change every call in the
// ranges the engine passes: the floor under engine_1voice_program0/_heavy. Engine cost over this
// cost is how far the engine stays above the arithmetic it cannot avoid.
void mathMixLoad(benchmark::State& state, const MathMix& mix)
{
    flushDenormals();
    constexpr int kSamples = 48000;
    for (auto _ : state)
    {
        float credit[8] = {};
        float acc = 0.0f;
        float u = 0.0f;
        for (int i = 0; i < kSamples; ++i)
        {
            u = u + 0.618034f;
            u = u >= 1.0f ? u - 1.0f : u; // [0, 1), a new value every sample
            const float x = u + static_cast<float>(i) * 1e-9f;
            acc += callAtRate(credit[0], mix.powf, [&] { return std::pow(2.0f, 4.0f * x - 1.0f); });
            acc += callAtRate(credit[1], mix.expf, [&] { return std::exp(-12.0f * x); });
            acc += callAtRate(credit[2], mix.tanhf, [&] { return std::tanh(3.0f * x - 1.2f); });
            acc += callAtRate(credit[3], mix.sinf, [&] { return std::sin(6.2831855f * x + 0.3f); });
            acc += callAtRate(credit[4], mix.sincosf, [&] { return std::sin(2.8e-3f * x) + std::cos(2.8e-3f * x); });
            acc += callAtRate(credit[5], mix.log10f, [&] { return std::log10(0.01f + x); });
            acc += callAtRate(credit[6], mix.tanf, [&] { return std::tan(0.01f + 0.05f * x); });
            acc += callAtRate(credit[7], mix.roundf, [&] { return std::round(4000.0f * x - 2000.0f); });
        }
        benchmark::DoNotOptimize(acc);
    }
    state.counters["s_per_sample"] =
        benchmark::Counter(static_cast<double>(kSamples) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void math_floor_program0(benchmark::State& state)
{
    mathMixLoad(state, kProgram0Mix);
}

void math_floor_heavy(benchmark::State& state)
{
    mathMixLoad(state, kHeavyMix);
}

// One stage of the chain alone, over the input it gets in engine_1voice_program0 (argument 0 = 0)
// or _heavy (1): the layer sum of one kick panned and scaled as the engine does, then passed
// through the stages before it. Argument 1 picks the stage: OD, Dirt, Rumble, Widener, Delay,
// Output (EQ and dynamics). "s_per_sample" adds up to the chain's share of the engine's.
struct ChainStages
{
    OdStage od;
    DirtStage dirt;
    RumbleStage rumble;
    WidenerStage widener;
    DelayStage delay;
    OutputStage output;

    void prepare(float fs)
    {
        rumble.prepare(fs);
        widener.prepare(fs);
        delay.prepare(fs);
        output.prepare(fs);
    }

    void reset(int stage)
    {
        switch (stage)
        {
            case 0:
                od.reset();
                break;
            case 1:
                dirt.reset();
                break;
            case 2:
                rumble.reset();
                break;
            case 3:
                widener.reset();
                break;
            case 4:
                delay.reset();
                break;
            default:
                output.reset();
                break;
        }
    }

    void run(int stage, const EngineParams& p, float fs, float* L, float* R, int n)
    {
        switch (stage)
        {
            case 0:
                od.beginBlock(p, fs);
                od.processRun(L, R, n);
                break;
            case 1:
                dirt.beginBlock(p, fs);
                dirt.processRun(L, R, n);
                break;
            case 2:
                rumble.beginBlock(p, fs);
                rumble.processRun(L, R, n);
                break;
            case 3:
                widener.beginBlock(p, fs);
                widener.processRun(L, R, n);
                break;
            case 4:
                delay.beginBlock(p, fs);
                delay.processRun(L, R, n);
                break;
            default:
                output.beginBlock(p, fs);
                output.processRun(L, R, n);
                break;
        }
    }
};
constexpr int kNumChainStages = 6;

void chain_stage(benchmark::State& state)
{
    flushDenormals();
    constexpr float kFs = 48000.0f;
    constexpr int kBlock = 512;
    constexpr int kSamples = 48000;
    const EngineParams p = programParams(state.range(0) != 0 ? kHeavyProgram : 0);
    const int stage = static_cast<int>(state.range(1));

    // The chain's input: the engine's layer sum with the engine's pan and headroom.
    std::vector<float> layers[kNumLayers];
    {
        KickEngine engine;
        engine.prepare(kFs);
        std::vector<float> l(kBlock), r(kBlock);
        for (auto& layer : layers)
            layer.assign(kSamples, 0.0f);
        for (int pos = 0; pos < kSamples; pos += kBlock)
        {
            LayerCapture capture;
            for (int k = 0; k < kNumLayers; ++k)
                capture.layer[k] = layers[k].data() + pos;
            const TriggerEvent kick { 0, 36 };
            engine.render(l.data(), r.data(), std::min(kBlock, kSamples - pos), p, &kick, pos == 0 ? 1 : 0, &capture);
        }
    }
    std::vector<float> inL(kSamples, 0.0f), inR(kSamples, 0.0f);
    for (int k = 0; k < kNumLayers; ++k)
    {
        const float theta = (p.layers[k].pan + 1.0f) * KickEngine::kPanQuarterTurns * dsp::kPi;
        const float gl = std::cos(theta) * KickEngine::kSqrt2;
        const float gr = std::sin(theta) * KickEngine::kSqrt2;
        for (int j = 0; j < kSamples; ++j)
        {
            inL[static_cast<size_t>(j)] += layers[k][static_cast<size_t>(j)] * gl;
            inR[static_cast<size_t>(j)] += layers[k][static_cast<size_t>(j)] * gr;
        }
    }
    for (int j = 0; j < kSamples; ++j)
    {
        inL[static_cast<size_t>(j)] *= KickEngine::kSumScale;
        inR[static_cast<size_t>(j)] *= KickEngine::kSumScale;
    }

    // Through the stages before the measured one, in runs of the engine's chunk.
    ChainStages chain;
    chain.prepare(kFs);
    constexpr int kChunk = KickVoice::kMaxChunk;
    for (int s = 0; s < stage; ++s)
        for (int pos = 0; pos < kSamples; pos += kChunk)
            chain.run(s, p, kFs, inL.data() + pos, inR.data() + pos, std::min(kChunk, kSamples - pos));

    std::vector<float> L(kSamples), R(kSamples);
    for (auto _ : state)
    {
        state.PauseTiming();
        chain.reset(stage);
        L = inL;
        R = inR;
        state.ResumeTiming();
        for (int pos = 0; pos < kSamples; pos += kChunk)
            chain.run(stage, p, kFs, L.data() + pos, R.data() + pos, std::min(kChunk, kSamples - pos));
        benchmark::DoNotOptimize(L.data());
        benchmark::DoNotOptimize(R.data());
        benchmark::ClobberMemory();
    }
    state.counters["s_per_sample"] =
        benchmark::Counter(static_cast<double>(kSamples) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(engine_1voice)->Unit(benchmark::kMillisecond);
BENCHMARK(engine_1voice_program0)->Unit(benchmark::kMillisecond);
BENCHMARK(engine_1voice_heavy)->Unit(benchmark::kMillisecond);
BENCHMARK(engine_3voices)->Unit(benchmark::kMillisecond);
BENCHMARK(engine_3voices_dense)->Unit(benchmark::kMillisecond);
BENCHMARK(engine_3voices_dense_heavy)->Unit(benchmark::kMillisecond);
BENCHMARK(engine_192k)->Unit(benchmark::kMillisecond);
BENCHMARK(engine_192k_heavy)->Unit(benchmark::kMillisecond);
BENCHMARK(math_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(block_64)->Unit(benchmark::kMillisecond);
BENCHMARK(block_64_heavy)->Unit(benchmark::kMillisecond);
BENCHMARK(math_floor_program0)->Unit(benchmark::kMillisecond);
BENCHMARK(math_floor_heavy)->Unit(benchmark::kMillisecond);

BENCHMARK(chain_stage)
    ->ArgsProduct({ { 0, 1 }, benchmark::CreateDenseRange(0, kNumChainStages - 1, 1) })
    ->ArgNames({ "heavy", "stage" })
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
