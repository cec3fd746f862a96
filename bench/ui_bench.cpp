// Editor costs a host feels: opening the editor, one full repaint in the software renderer, and the
// message thread's load while kicks play with the editor open in a real window.
#include "common/WindowManagerAtoms.h"
#include "processor/PluginProcessor.h"
#include "ui/EditorSize.h"
#include "ui/PluginEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

using namespace karun;

namespace
{
// Before JUCE connects: the playback benchmarks open a window on a bare X server.
[[maybe_unused]] const bool windowManagerAtoms = createWindowManagerAtoms();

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

// A host's audio thread in real time: 512-sample blocks at 48 kHz with a kick on every beat at 120 BPM.
class KickEveryBeat
{
public:
    explicit KickEveryBeat(KarunAudioProcessor& processorToPlay) : processor(processorToPlay)
    {
        processor.prepareToPlay(kRate, kBlock);
        thread = std::thread([this] { run(); });
    }

    ~KickEveryBeat()
    {
        running = false;
        thread.join();
    }

    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 512;
    static constexpr long long kSamplesPerBeat = 24000; // 120 BPM at 48 kHz
    static constexpr int kKickNote = 36;

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        const auto blockTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kBlock / kRate));
        auto deadline = std::chrono::steady_clock::now();
        long long position = 0;
        while (running)
        {
            midi.clear();
            const long long nextBeat = (position + kSamplesPerBeat - 1) / kSamplesPerBeat * kSamplesPerBeat;
            if (nextBeat < position + kBlock)
                midi.addEvent(juce::MidiMessage::noteOn(1, kKickNote, 1.0f), static_cast<int>(nextBeat - position));
            buffer.clear();
            processor.processBlock(buffer, midi);
            position += kBlock;
            deadline += blockTime;
            std::this_thread::sleep_until(deadline);
        }
    }

    KarunAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The message loop as an application runs it: timers, window events and repaints, until `ms` have passed.
void runMessageLoopFor(double ms)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::detail::dispatchNextMessageOnSystemQueue(false); // the panel's 33 ms timer wakes it
}

// The editor in a window of its own at `width` while a kick plays every beat: the panel's timer ticks
// and the window repaints what it marks, all on the message thread, in real time. cpu_per_s is that
// thread's CPU time per second of playback (0.05 is 5 % of a core).
void playbackAtWidth(benchmark::State& state, int width)
{
    constexpr double kSettleMs = 500.0;      // the window maps and paints whole once
    constexpr double kPlaybackSeconds = 4.0; // eight kicks
    KarunAudioProcessor processor;
    processor.editorWidth = width;
    KarunAudioProcessorEditor editor(processor);
    editor.setSize(width, editorHeightForWidth(width));
    editor.addToDesktop(0);
    editor.setVisible(true);
    runMessageLoopFor(kSettleMs);

    double cpuSeconds = 0.0;
    int kicks = 0;
    for (auto _ : state)
    {
        const int triggersBefore = processor.meters.triggerCount.load();
        KickEveryBeat audio(processor);
        const double cpuBefore = threadCpuSeconds();
        runMessageLoopFor(kPlaybackSeconds * 1000.0);
        cpuSeconds += threadCpuSeconds() - cpuBefore;
        kicks += processor.meters.triggerCount.load() - triggersBefore;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["cpu_per_s"] = cpuSeconds / (runs * kPlaybackSeconds);
    state.counters["kicks"] = kicks / runs;
    editor.removeFromDesktop();
}

void editor_playback_default(benchmark::State& state)
{
    playbackAtWidth(state, kDesignEditorWidth);
}

void editor_playback_largest(benchmark::State& state)
{
    playbackAtWidth(state, kMaxEditorWidth);
}
} // namespace

BENCHMARK(editor_paint_1x)->Unit(benchmark::kMillisecond);
BENCHMARK(editor_paint_2x)->Unit(benchmark::kMillisecond);
BENCHMARK(editor_construct)->Unit(benchmark::kMillisecond);
BENCHMARK(editor_construct_cold)->Unit(benchmark::kMillisecond);
// Real time: each run plays four seconds.
BENCHMARK(editor_playback_default)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(editor_playback_largest)->Unit(benchmark::kMillisecond)->Iterations(1);
