// Every thread that touches the processor at once, for a few seconds: the audio callback with
// note-ons; a host thread saving and restoring state and changing programs; another automating
// parameters; an editor reading and resetting the meters and raising the trigger; the message
// loop running the parameter tree's own timer. Built with ThreadSanitizer this shows races;
// in any build it shows deadlocks and crashes.
#include "common/TempHome.h"
#include "common/XErrors.h"
#include "processor/PluginProcessor.h"
#include "ui/PluginEditor.h"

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

constexpr int kEditorToggleMs = 40;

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

// The host's audio thread: a burst of notes every few blocks; counts blocks and any sample that is
// not finite.
struct AudioThread
{
    std::atomic<long> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread start(KarunAudioProcessor& processor, const std::atomic<bool>& stop)
    {
        return std::thread(
            [this, &processor, &stop]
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
            });
    }
};

// Runs the message loop on this thread (the message thread) for the stress time, then stops it.
void runMessageLoopForTheStressTime(std::atomic<bool>& stop)
{
    std::thread stopper(
        [&stop]
        {
            std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds()));
            stop = true;
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
    juce::MessageManager::getInstance()->runDispatchLoop();
    stopper.join();
}

// The editor as a host opens it: asked of the processor, in a window of its own on the desktop.
std::unique_ptr<juce::AudioProcessorEditor> openEditor(KarunAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    if (editor != nullptr)
    {
        editor->addToDesktop(0);
        editor->setVisible(true);
    }
    return editor;
}

// Opens and closes the editor on every tick of the message loop's timer.
class EditorToggler final : private juce::Timer
{
public:
    explicit EditorToggler(KarunAudioProcessor& p) : processor(p) { startTimer(kEditorToggleMs); }
    ~EditorToggler() override { stopTimer(); }

    int opened = 0;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

private:
    void timerCallback() override
    {
        if (editor != nullptr)
        {
            editor = nullptr;
            return;
        }
        editor = openEditor(processor);
        if (dynamic_cast<KarunAudioProcessorEditor*>(editor.get()) != nullptr)
            ++opened;
    }

    KarunAudioProcessor& processor;
};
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

// Every parameter set to random normalised values from a host thread, each round all of them,
// while the audio thread plays and the editor is open on the message thread, its timer, listeners
// and repaints running.
TEST(Stress, ParameterFuzzWhileTheEditorIsOpen)
{
    useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI runtime;
    tolerateXErrors();
    KarunAudioProcessor processor;
    processor.prepareToPlay(kSampleRate, kBlockSize);
    auto editor = openEditor(processor);
    ASSERT_NE(dynamic_cast<KarunAudioProcessorEditor*>(editor.get()), nullptr);

    std::atomic<bool> stop { false };
    std::atomic<long> rounds { 0 };
    AudioThread audio;
    std::vector<std::thread> threads;
    threads.push_back(audio.start(processor, stop));
    threads.push_back(loopUntil(stop,
                                [&processor, &rounds, rng = std::mt19937(3)]() mutable
                                {
                                    for (auto* param : processor.getParameters())
                                        param->setValueNotifyingHost(
                                            std::uniform_real_distribution<float>(0.0f, 1.0f)(rng));
                                    rounds.fetch_add(1);
                                }));
    runMessageLoopForTheStressTime(stop);
    for (auto& t : threads)
        t.join();

    editor = nullptr;
    EXPECT_GT(rounds.load(), 0);
    EXPECT_GT(audio.blocks.load(), 0);
    EXPECT_TRUE(audio.finite.load());
}

// The editor opened and closed again and again on the message thread while a host thread saves
// and restores the state and changes programs, and the audio thread plays.
TEST(Stress, StateAndProgramsFromAnotherThreadWhileTheEditorOpensAndCloses)
{
    useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI runtime;
    tolerateXErrors();
    KarunAudioProcessor processor;
    processor.prepareToPlay(kSampleRate, kBlockSize);

    juce::MemoryBlock other;
    processor.setCurrentProgram(7);
    processor.getStateInformation(other);
    processor.setCurrentProgram(0);

    std::atomic<bool> stop { false };
    std::atomic<long> restores { 0 };
    AudioThread audio;
    std::vector<std::thread> threads;
    threads.push_back(audio.start(processor, stop));
    threads.push_back(loopUntil(stop,
                                [&processor, &other, &restores, rng = std::mt19937(4)]() mutable
                                {
                                    juce::MemoryBlock saved;
                                    processor.getStateInformation(saved);
                                    processor.setCurrentProgram(static_cast<int>(rng() % kNumFactoryPresets));
                                    const auto& blob = rng() % 2 == 0 ? other : saved;
                                    processor.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
                                    restores.fetch_add(1);
                                }));
    int opened = 0;
    {
        EditorToggler toggler(processor);
        runMessageLoopForTheStressTime(stop);
        for (auto& t : threads)
            t.join();
        opened = toggler.opened;
    }

    EXPECT_GT(opened, 1);
    EXPECT_GT(restores.load(), 0);
    EXPECT_GT(audio.blocks.load(), 0);
    EXPECT_TRUE(audio.finite.load());
    // Afterwards a restore still takes whole.
    processor.setStateInformation(other.getData(), static_cast<int>(other.getSize()));
    juce::MemoryBlock restored;
    processor.getStateInformation(restored);
    EXPECT_EQ(restored, other);
}
