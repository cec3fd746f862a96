// Processor construction (hosts build every plug-in when scanning and opening projects) and state
// save/restore, with a full user bank in a throw-away preset folder; and the audio callback's cost
// in the silent tail after a kick.
#include "common/HostParameters.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>

using namespace karun;

namespace
{
bool filled = false;

void fillUserBank()
{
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

// The heap in use in MB: the instances' memory while they live, whatever freed memory the
// allocator reuses for them (a resident-set delta would count only what it newly maps).
double heapInUseMb()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// What a host does when it opens a drum session: construct, restore a state and prepare N
// instances, with the shared user bank empty or full. Arguments: instances, full bank (0/1).
// load_ms is the whole load; mem_mb the memory the loaded instances hold (the heap in use with
// them against without them; all of it is touched, so resident), lines_mb the delay lines of one
// instance at 48 kHz, which every instance needs whatever is shared.
void processor_load_instances(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    if (state.range(1) != 0)
        fillUserBank();
    else
    {
        presetFolder().getChildFile("user_presets.xml").deleteFile();
        filled = false;
    }
    juce::MemoryBlock blob;
    {
        KarunAudioProcessor source;
        source.setCurrentProgram(20);
        source.getStateInformation(blob);
    }
    using Clock = std::chrono::steady_clock;
    double millis = 0.0, memory = 0.0;
    int runs = 0;
    for (auto _ : state)
    {
        const double before = heapInUseMb();
        const auto begin = Clock::now();
        std::vector<std::unique_ptr<KarunAudioProcessor>> instances;
        for (int i = 0; i < count; ++i)
        {
            instances.push_back(std::make_unique<KarunAudioProcessor>());
            instances.back()->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
            instances.back()->prepareToPlay(48000.0, 512);
        }
        millis += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        memory += heapInUseMb() - before;
        ++runs;
        state.PauseTiming();
        instances.clear();
        state.ResumeTiming();
    }
    KickEngine engine;
    engine.prepare(48000.0);
    double floats = 2.0 * engine.delayStage().left.line.size() + engine.widenerStage().line.size() +
                    2.0 * engine.outputStage().limiterLine[0].size();
    for (const auto& comb : engine.rumbleStage().combs)
        floats += comb.line.size();
    for (const auto& line : engine.rumbleStage().allPasses)
        floats += line.size();
    state.counters["load_ms"] = millis / runs;
    state.counters["mem_mb"] = memory / runs;
    state.counters["lines_mb"] = floats * sizeof(float) / (1024.0 * 1024.0);
}
BENCHMARK(processor_load_instances)->ArgsProduct({ { 1, 8, 16 }, { 0, 1 } })->Unit(benchmark::kMillisecond);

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

// The cost of silence through processBlock: the mean block in the half second from 2, 10, 30 and
// 60 s after one kick (idle_2s ... idle_60s) and in an instance that never played (never_played,
// from 2 s on), each over the mean block of the kick's first half second at the same size.
// Arguments: program, block size. Under callgrind (--collect-atstart=no) each window is collected
// alone and dumped under its name, so the instruction counts of its blocks can be read apart.
void processor_idle_after_kick(benchmark::State& state)
{
    constexpr double kRate = 48000.0;
    constexpr double kWindowSeconds = 0.5;
    constexpr int kKickNote = 36;
    constexpr juce::uint8 kVelocity = 100;
    static constexpr std::pair<const char*, double> kWindows[] = {
        { "kick", 0.0 }, { "idle_2s", 2.0 }, { "idle_10s", 10.0 }, { "idle_30s", 30.0 }, { "idle_60s", 60.0 }
    };
    const int program = static_cast<int>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    const auto blockAt = [block](double seconds) { return static_cast<int>(seconds * kRate / block); };
    const int windowBlocks = std::max(blockAt(kWindowSeconds), 1);

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    using Clock = std::chrono::steady_clock;
    using Micros = std::chrono::duration<double, std::micro>;
    double spent[std::size(kWindows)] = {};
    double neverPlayed = 0.0;
    int runs = 0;

    const auto window = [&](KarunAudioProcessor& processor, const char* name, bool kick)
    {
        CALLGRIND_TOGGLE_COLLECT;
        const auto begin = Clock::now();
        for (int b = 0; b < windowBlocks; ++b)
        {
            midi.clear();
            if (kick && b == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, kKickNote, kVelocity), 0);
            processor.processBlock(buffer, midi);
        }
        const double micros = Micros(Clock::now() - begin).count() / windowBlocks;
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(name);
        return micros;
    };
    const auto until = [&](KarunAudioProcessor& processor, int& at, int end)
    {
        midi.clear();
        for (; at < end; ++at)
            processor.processBlock(buffer, midi);
    };

    for (auto _ : state)
    {
        KarunAudioProcessor processor;
        processor.setCurrentProgram(program);
        processor.prepareToPlay(kRate, block);
        int at = 0;
        for (size_t w = 0; w < std::size(kWindows); ++w)
        {
            until(processor, at, blockAt(kWindows[w].second));
            spent[w] += window(processor, kWindows[w].first, w == 0);
            at += windowBlocks;
        }

        KarunAudioProcessor fresh;
        fresh.setCurrentProgram(program);
        fresh.prepareToPlay(kRate, block);
        int freshAt = 0;
        until(fresh, freshAt, blockAt(2.0));
        neverPlayed += window(fresh, "never_played", false);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        ++runs;
    }
    const double kick = spent[0] / runs;
    state.counters["kick_us_per_block"] = kick;
    for (size_t w = 1; w < std::size(kWindows); ++w)
        state.counters[kWindows[w].first] = kick > 0.0 ? spent[w] / runs / kick : 0.0;
    state.counters["never_played"] = kick > 0.0 ? neverPlayed / runs / kick : 0.0;
}
BENCHMARK(processor_idle_after_kick)
    ->Args({ 0, 128 })
    ->Args({ 0, 512 })
    ->Args({ 20, 128 })
    ->Args({ 20, 512 })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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
