// Editor costs a host feels: opening the editor and one full repaint in the software renderer.
#include "processor/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

using namespace karun;

namespace
{
constexpr int kDesignWidth = 1344;
constexpr int kDesignHeight = 714;

void paintAtScale(benchmark::State& state, int scale)
{
    KarunAudioProcessor processor;
    KarunAudioProcessorEditor editor(processor);
    editor.setSize(kDesignWidth * scale, kDesignHeight * scale);
    editor.setVisible(true);

    juce::Image target(juce::Image::RGB, editor.getWidth(), editor.getHeight(), false, juce::SoftwareImageType());
    {
        // The first paint fills the background cache a host would also have filled on opening.
        juce::Graphics g(target);
        editor.paintEntireComponent(g, true);
    }
    for (auto _ : state)
    {
        juce::Graphics g(target);
        editor.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(target.getPixelAt(1, 1));
    }
}

void editor_paint_1x(benchmark::State& state)
{
    paintAtScale(state, 1);
}

void editor_paint_2x(benchmark::State& state)
{
    paintAtScale(state, 2);
}

void editor_construct(benchmark::State& state)
{
    KarunAudioProcessor processor;
    for (auto _ : state)
    {
        auto editor = std::make_unique<KarunAudioProcessorEditor>(processor);
        benchmark::DoNotOptimize(editor.get());
    }
}
// The first opening in a process also decodes every picture.
void editor_construct_cold(benchmark::State& state)
{
    KarunAudioProcessor processor;
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
        auto editor = std::make_unique<KarunAudioProcessorEditor>(processor);
        benchmark::DoNotOptimize(editor.get());
    }
}
} // namespace

BENCHMARK(editor_paint_1x)->Unit(benchmark::kMillisecond);
BENCHMARK(editor_paint_2x)->Unit(benchmark::kMillisecond);
BENCHMARK(editor_construct)->Unit(benchmark::kMillisecond);
BENCHMARK(editor_construct_cold)->Unit(benchmark::kMillisecond);
