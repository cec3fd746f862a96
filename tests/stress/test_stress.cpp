// Every thread that touches the processor at once, for a few seconds: the audio callback with
// note-ons; a host thread saving and restoring state and changing programs; another automating
// parameters; an editor reading and resetting the meters and raising the trigger; the message
// loop running the parameter tree's own timer. Built with ThreadSanitizer this shows races;
// in any build it shows deadlocks and crashes.
#include "common/TempHome.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

using namespace karun;

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 256;
constexpr int kNoteEveryBlocks = 3;
constexpr int kBurstNotes = 4;
constexpr double kDefaultSeconds = 3.0;

double runSeconds()
{
    if (const char* text = std::getenv("KARUN_STRESS_SECONDS"))
        return std::atof(text);
    return kDefaultSeconds;
}

// Runs `body` in a loop on its own thread until `stop` is set.
template <typename Body>
std::thread loopUntil(const std::atomic<bool>& stop, Body body)
{
    return std::thread(
        [&stop, body]() mutable
        {
            while (!stop.load())
                body();
        });
}
} // namespace

TEST(Stress, AllThreadsAtOnce)
{
    useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI runtime;
    KarunAudioProcessor processor;
    processor.prepareToPlay(kSampleRate, kBlockSize);

    juce::MemoryBlock other;
    processor.setCurrentProgram(5);
    processor.getStateInformation(other);
    processor.setCurrentProgram(0);

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::atomic<bool> finite { true };
    std::vector<std::thread> threads;

    threads.push_back(std::thread(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, kBlockSize);
            juce::MidiBuffer midi;
            midi.ensureSize(kBurstNotes * 8);
            for (long n = 0; !stop.load(); ++n)
            {
                midi.clear();
                if (n % kNoteEveryBlocks == 0)
                    for (int k = 0; k < kBurstNotes; ++k)
                        midi.addEvent(juce::MidiMessage::noteOn(1, 30 + k, juce::uint8(100)), k * 37);
                processor.processBlock(buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < kBlockSize; ++i)
                        if (!std::isfinite(buffer.getSample(ch, i)))
                            finite = false;
                blocks.fetch_add(1);
            }
        }));

    // Programs and state share the host's message thread: the preset library takes no lock.
    threads.push_back(loopUntil(stop,
                                [&processor, &other, rng = std::mt19937(1)]() mutable
                                {
                                    juce::MemoryBlock saved;
                                    processor.getStateInformation(saved);
                                    processor.setCurrentProgram(static_cast<int>(rng() % kNumPrograms));
                                    (void)processor.getProgramName(static_cast<int>(rng() % kNumPrograms));
                                    const auto& blob = rng() % 2 == 0 ? other : saved;
                                    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
                                    (void)processor.getCurrentProgram();
                                }));

    threads.push_back(loopUntil(stop,
                                [&processor, rng = std::mt19937(2)]() mutable
                                {
                                    const auto& table = paramSpecs();
                                    const auto& paramRow = table[rng() % table.size()];
                                    auto* param = processor.apvts.getParameter(paramRow.id);
                                    param->beginChangeGesture();
                                    param->setValueNotifyingHost(
                                        std::uniform_real_distribution<float>(0.0f, 1.0f)(rng));
                                    param->endChangeGesture();
                                }));

    threads.push_back(loopUntil(stop,
                                [&processor]
                                {
                                    for (int cell = 0; cell < EngineMeters::NumFloatCells; ++cell)
                                        (void)processor.meters.take(cell);
                                    (void)processor.meters.triggerCount.load();
                                    (void)processor.triggerPending.exchange(true);
                                    (void)processor.getEngineParams();
                                    std::this_thread::yield();
                                }));

    // This thread is the message thread: the parameter tree's timer runs here meanwhile.
    std::thread stopper(
        [&stop]
        {
            std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds()));
            stop = true;
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
    juce::MessageManager::getInstance()->runDispatchLoop();
    stopper.join();
    for (auto& t : threads)
        t.join();

    EXPECT_GT(blocks.load(), 0);
    EXPECT_TRUE(finite.load());
}
