#pragma once

#include "engine/EngineTypes.h"
#include "engine/KickEngine.h"
#include "model/ParamTable.h"
#include "presets/PresetLibrary.h"
#include "presets/SoundCompare.h"
#include "processor/MidiLearn.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace karun
{
// Text the host shows for a value of a parameter table row.
juce::String formatParamValue(const ParamSpec& paramRow, float value);

class KarunAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int kMaxEventsPerBlock = 64;
    static constexpr int kUiTriggerNote = 36;

    KarunAudioProcessor();
    ~KarunAudioProcessor() override = default;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    EngineParams getEngineParams() const;
    // The tree's current raw value of the table row `row`, without a lookup by id.
    float parameterValue(int row) const { return rawParams[static_cast<size_t>(row)]->load(); }

    // The block's trigger events: the editor's trigger first, then note-ons with a non-zero
    // velocity, offsets clamped into the block; at most kMaxEventsPerBlock. Returns the count.
    static int collectTriggerEvents(const juce::MidiBuffer& midi, int numSamples, bool uiTrigger, TriggerEvent* events);
    // Hands every controller message of the block to the MIDI learn routing, in buffer order.
    static void readControllers(const juce::MidiBuffer& midi, ControllerRouting& routing);
    // Adds the note-ons of a second buffer to `count` collected events, in offset order (at equal
    // offsets after those already there); at most kMaxEventsPerBlock, the earliest. Returns the count.
    static int mergeTriggerEvents(const juce::MidiBuffer& midi, int numSamples, TriggerEvent* events, int count);
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    // The tree's parameter object for one table row.
    static std::unique_ptr<juce::RangedAudioParameter> createParameter(const ParamSpec& paramRow);

    juce::AudioProcessorValueTreeState apvts;
    PresetLibrary presets;
    // After the library, whose history holds its steps.
    MidiLearn midiLearn;
    // The A and B sounds; after the library, whose history holds its steps.
    SoundCompare compare;
    EngineMeters meters;
    std::atomic<bool> triggerPending { false };
    // MIDI that processBlock reads beside the host's buffer, timed in the same block: the standalone
    // app's JACK input, filled by the device callback that calls processBlock and empty outside it.
    // What it points to must outlive the processor.
    std::atomic<const juce::MidiBuffer*> extraMidi { nullptr };
    // The editor's width as last shown, carried in the state so that a project reopens at its size;
    // 0 while no editor was shown and the state named none. Written by the editor and the state restore.
    std::atomic<int> editorWidth { 0 };

private:
    void followHostTimeline();
    // The A/B sound not in use, for the state; invalid while it is the sound in use, with A in use.
    juce::ValueTree waitingSoundTree() const;
    // From the state's element; an invalid tree (an older state) makes B the restored sound.
    void restoreWaitingSound(const juce::ValueTree& tree);
    // The block's record: the tree's values, and a controller's value that has not reached its parameter yet.
    EngineParams blockParams() const;
    // Whether every parameter still holds the value the last state restore left.
    bool soundIsAsRestored() const;
    // The start of a block: undoes what a host handed back of the program call before the last
    // restore, and ends the time in which a program call may be the host's announcement.
    void settleRestoredState();
    // Tells the processor's listeners (the wrapper) every parameter's current value.
    void announceParameterValues();

    KickEngine engine;
    // The tree's raw value of every table row, by row.
    std::array<std::atomic<float>*, kNumParams> rawParams {};
    // The tree's parameter object of every table row, by row (nullptr where the tree lacks it).
    std::array<juce::RangedAudioParameter*, kNumParams> tableParams {};

    // Hosts announce the session's program around the state restore (Ardour: before it). Neither the
    // announcement nor what it leaves behind may replace the restored sound with the preset's values
    // of today. Restore and program calls may come on different host threads, the resets below on
    // the audio thread.
    //
    // The program the last restore named, until the host's next program call or the first block
    // rendered after it (kNoRestoredProgram then), and every row's normalised value the restore left.
    static constexpr int kNoRestoredProgram = -1;
    std::atomic<int> restoredProgram { kNoRestoredProgram };
    std::array<std::atomic<float>, kNumParams> restoredValues {};
    // A host program call since the last block, and the normalised values it reported to the host.
    // A host that queues reported values for its next block (Ardour) hands them back after a restore
    // that followed; that block puts the restored values back (echoesPending).
    std::atomic<bool> programReported { false };
    std::array<std::atomic<float>, kNumParams> reportedValues {};
    std::atomic<bool> echoesPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KarunAudioProcessor)
};
} // namespace karun
