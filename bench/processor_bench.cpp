// Processor construction (hosts build every plug-in when scanning and opening projects) and state
// save/restore, with a full user bank in a throw-away preset folder.
#include "common/TempHome.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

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
} // namespace
