// Processor construction (hosts build every plug-in when scanning and opening projects) and state
// save/restore, with a full user bank in a throw-away preset folder; and the audio callback's cost
// in the silent tail after a kick.
#include "common/HostParameters.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace karun;

namespace
{
void fillUserBank()
{
    static bool filled = false;
    if (filled)
        return;
    KarunAudioProcessor processor;
    for (int slot = 0; slot < kNumUserSlots; ++slot)
    {
        processor.presets.apply(slot % kNumFactoryPresets);
        processor.presets.storeToSlot(slot, "BENCH " + juce::String(slot));
    }
    filled = true;
}

void processor_construct(benchmark::State& state)
{
    fillUserBank();
    for (auto _ : state)
    {
        KarunAudioProcessor processor;
        benchmark::DoNotOptimize(processor.presets.user.data());
    }
    KarunAudioProcessor check;
    state.counters["user_presets"] = static_cast<double>(std::count_if(
        check.presets.user.begin(), check.presets.user.end(), [](const Preset& p) { return !p.values.empty(); }));
}
BENCHMARK(processor_construct)->Unit(benchmark::kMillisecond);

void state_roundtrip(benchmark::State& state)
{
    fillUserBank();
    KarunAudioProcessor processor;
    juce::MemoryBlock blob;
    for (auto _ : state)
    {
        blob.reset();
        processor.getStateInformation(blob);
        processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    }
    state.counters["bytes"] = static_cast<double>(blob.getSize());
}
BENCHMARK(state_roundtrip)->Unit(benchmark::kMillisecond);

// One kick of program 0 through processBlock at 48 kHz / 512, then silence to 10 s. After the
// voices end, the filters, delay lines and rumble decay into the denormal range, where arithmetic
// takes the CPU's slow path unless the callback flushes denormals. tail_to_kick is the mean cost of
// a tail block (2 s to 10 s) over that of a kick block (its first 0.5 s); it rises when the tail
// runs on denormals. Argument 1 adds the delay and Dirt's rate reduction and raises the rumble and
// the widener, so that every stage with a state decays.
void processor_tail_after_kick(benchmark::State& state)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr double kKickSeconds = 0.5;
    constexpr double kTailStartSeconds = 2.0;
    constexpr double kTailEndSeconds = 10.0;
    constexpr int kKickNote = 36;
    constexpr juce::uint8 kVelocity = 100;

    KarunAudioProcessor processor;
    if (state.range(0) != 0)
        for (const auto& [id, value] : { std::pair<const char*, float> { "rb_amount", 0.6f },
                                         { "st_width", 0.6f },
                                         { "st_wet", 0.4f },
                                         { "st_feedback", 0.6f },
                                         { "bc_rate", 12000.0f } })
            setPlainValue(*processor.apvts.getParameter(id), value);

    const auto blockIndex = [](double seconds) { return static_cast<int>(seconds * kRate / kBlock); };
    const int kickBlocks = blockIndex(kKickSeconds);
    const int tailStart = blockIndex(kTailStartSeconds);
    const int tailEnd = blockIndex(kTailEndSeconds);

    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    using Clock = std::chrono::steady_clock;
    Clock::duration kickTime {}, tailTime {};
    juce::int64 kickCount = 0, tailCount = 0;

    for (auto _ : state)
    {
        // The caller's thread must keep denormals, or the figure cannot show whether the callback
        // flushes them itself.
        if (juce::FloatVectorOperations::areDenormalsDisabled())
        {
            state.SkipWithError("denormals are flushed outside processBlock");
            break;
        }
        processor.prepareToPlay(kRate, kBlock);
        for (int block = 0; block < tailEnd; ++block)
        {
            midi.clear();
            if (block == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, kKickNote, kVelocity), 0);
            const auto begin = Clock::now();
            processor.processBlock(buffer, midi);
            const auto spent = Clock::now() - begin;
            if (block < kickBlocks)
            {
                kickTime += spent;
                ++kickCount;
            }
            else if (block >= tailStart)
            {
                tailTime += spent;
                ++tailCount;
            }
        }
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }

    using Micros = std::chrono::duration<double, std::micro>;
    const double kickMicros = kickCount > 0 ? Micros(kickTime).count() / static_cast<double>(kickCount) : 0.0;
    const double tailMicros = tailCount > 0 ? Micros(tailTime).count() / static_cast<double>(tailCount) : 0.0;
    state.counters["kick_us_per_block"] = kickMicros;
    state.counters["tail_us_per_block"] = tailMicros;
    state.counters["tail_to_kick"] = kickMicros > 0.0 ? tailMicros / kickMicros : 0.0;
}
BENCHMARK(processor_tail_after_kick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A host's audio callback at 48 kHz / 128 with program 0 playing: 10,000 blocks (26.7 s), a note
// every 48 blocks (128 ms) at an offset that moves through the block, so each kick overlaps the
// tail of the one before. Reports the mean and the worst block; the worst is what decides
// whether a callback meets its deadline (2.67 ms here).
void processor_host_blocks(benchmark::State& state)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 128;
    constexpr int kBlocks = 10000;
    constexpr int kBlocksPerNote = 48;
    constexpr int kKickNote = 36;
    constexpr juce::uint8 kVelocity = 100;

    KarunAudioProcessor processor;
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    using Clock = std::chrono::steady_clock;
    using Micros = std::chrono::duration<double, std::micro>;
    double sum = 0.0, worst = 0.0;
    juce::int64 count = 0;

    for (auto _ : state)
    {
        processor.prepareToPlay(kRate, kBlock);
        for (int block = 0; block < kBlocks; ++block)
        {
            midi.clear();
            if (block % kBlocksPerNote == 0)
            {
                const int offset = (block / kBlocksPerNote * 37) % kBlock;
                midi.addEvent(juce::MidiMessage::noteOn(1, kKickNote, kVelocity), offset);
            }
            const auto begin = Clock::now();
            processor.processBlock(buffer, midi);
            const double spent = Micros(Clock::now() - begin).count();
            sum += spent;
            worst = std::max(worst, spent);
            ++count;
        }
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.counters["mean_us_per_block"] = count > 0 ? sum / static_cast<double>(count) : 0.0;
    state.counters["worst_us_per_block"] = worst;
}
BENCHMARK(processor_host_blocks)->Unit(benchmark::kMillisecond);

// prepareToPlay of the only instance in the process, as a host's first plug-in pays it: the
// processor is built and destroyed outside the timing, so no other engine shares its rate tables.
// Argument: the sample rate.
void processor_prepare_first(benchmark::State& state)
{
    const auto rate = static_cast<double>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto processor = std::make_unique<KarunAudioProcessor>();
        state.ResumeTiming();
        processor->prepareToPlay(rate, 512);
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(processor_prepare_first)->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMillisecond);

// The standalone app's periodic autosave check when nothing changed: one state snapshot compared
// with the one last written.
void state_unchanged_check(benchmark::State& state)
{
    fillUserBank();
    KarunAudioProcessor processor;
    juce::MemoryBlock written;
    processor.getStateInformation(written);
    for (auto _ : state)
    {
        juce::MemoryBlock current;
        processor.getStateInformation(current);
        benchmark::DoNotOptimize(current == written);
    }
}
BENCHMARK(state_unchanged_check)->Unit(benchmark::kMicrosecond);

// The per-block parameter snapshot the audio callback takes before rendering.
void snapshot_per_block(benchmark::State& state)
{
    KarunAudioProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    for (auto _ : state)
    {
        const EngineParams params = processor.getEngineParams();
        benchmark::DoNotOptimize(params);
    }
}
BENCHMARK(snapshot_per_block)->Unit(benchmark::kNanosecond);

// The audio callback at 48 kHz / 512 with every parameter following one of 16 controllers and
// range(0) controller messages in each block: what MIDI learn adds to a silent block, with the values
// still waiting for the message thread, so the block plays them itself.
void processor_block_with_controllers(benchmark::State& state)
{
    constexpr int kBlock = 512;
    constexpr int kControllers = 16;
    KarunAudioProcessor processor;
    processor.prepareToPlay(48000.0, kBlock);
    auto map = emptyControllerMap();
    for (std::size_t row = 0; row < map.size(); ++row)
        map[row] = static_cast<std::int8_t>(row % kControllers);
    processor.midiLearn.restore(map);
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    int value = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < state.range(0); ++i)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, i % kControllers, ++value % 128), i);
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
}
BENCHMARK(processor_block_with_controllers)->Arg(0)->Arg(64)->Unit(benchmark::kMicrosecond);
} // namespace
