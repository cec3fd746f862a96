#pragma once

#include "engine/EngineTypes.h"
#include "engine/KickEngine.h"
#include "model/ParamTable.h"
#include "presets/PresetLibrary.h"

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
    // Adds the note-ons of a second buffer to `count` collected events, in offset order (at equal
    // offsets after those already there); at most kMaxEventsPerBlock, the earliest. Returns the count.
    static int mergeTriggerEvents(const juce::MidiBuffer& midi, int numSamples, TriggerEvent* events, int count);
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    // The tree's parameter object for one table row.
    static std::unique_ptr<juce::RangedAudioParameter> createParameter(const ParamSpec& paramRow);

    juce::AudioProcessorValueTreeState apvts;
    PresetLibrary presets;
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
    // Tells the processor's listeners (the wrapper) every parameter's current value.
    void announceParameterValues();

    KickEngine engine;
    // The tree's raw value of every table row, by row.
    std::array<std::atomic<float>*, kNumParams> rawParams {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KarunAudioProcessor)
};
} // namespace karun
