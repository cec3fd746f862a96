// Engine cost benchmarks. Every benchmark runs with denormals flushed to zero, as the audio
// callback does. "rtf" is seconds of audio rendered per CPU second.
#include "common/KickTestParams.h"
#include "engine/KickEngine.h"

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

// Renders kAudioSeconds per iteration in `block`-sample blocks, with kicks at the given times.
void renderLoad(benchmark::State& state, double fs, int block, std::vector<double> kickSeconds)
{
    flushDenormals();
    const EngineParams p = busyParams();
    KickEngine engine;
    EngineMeters meters;
    engine.meters = &meters;
    engine.prepare(fs);
    const int total = static_cast<int>(fs * kAudioSeconds);
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    std::vector<TriggerEvent> events;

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
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    state.counters["rtf"] =
        benchmark::Counter(kAudioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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

void engine_192k(benchmark::State& state)
{
    renderLoad(state, 192000.0, 512, { 0.0 });
}

void block_64(benchmark::State& state)
{
    renderLoad(state, 48000.0, 64, { 0.0 });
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
} // namespace

BENCHMARK(engine_1voice)->Unit(benchmark::kMillisecond);
BENCHMARK(engine_3voices)->Unit(benchmark::kMillisecond);
BENCHMARK(engine_192k)->Unit(benchmark::kMillisecond);
BENCHMARK(math_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(block_64)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
