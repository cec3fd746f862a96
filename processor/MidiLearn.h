#pragma once

#include "model/ControllerMap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

namespace karun
{
class EditHistory;

// MIDI learn: which controller moves which parameter, and the hand-over of controller values from the
// audio thread to the parameters.
//
// The audio thread only reads controllers into `routing`. A timer on the message thread then sets each
// moved parameter as the host sees any edit (one gesture, outside the undo history), so the host, the
// editor and the state follow; setting parameters on the audio thread would reach listeners that post
// messages and take locks. Until then the block plays the controller's value through `routing`.
//
// A new map from the editor is one step of the history and becomes the user's default for new instances
// (the settings file); one from a state or the settings file is neither.
class MidiLearn : private juce::Timer
{
public:
    static constexpr int kUpdateIntervalMs = 10;

    MidiLearn(juce::AudioProcessorValueTreeState& tree, EditHistory& history);
    ~MidiLearn() override;

    // Message thread: the editor's commands. Learning listens for the next controller for `row`;
    // starting it for another row moves the listening there.
    void learn(int row);
    void cancelLearning();
    int learningRow() const { return listening; }
    void forget(int row);

    // Any thread.
    int controllerOf(int row) const;
    ControllerMap map() const;
    // A map from a state or the settings file: no step, no write. Ends any learning.
    void restore(const ControllerMap& next);

    // Any thread but the audio thread: the audio thread is about to hand values over through `routing`
    // without a controller (see KarunAudioProcessor::settleRestoredState); the timer runs a while for them.
    void expectHandedOverValues();

    // The timer's work, public for tests that drive it: sets moved parameters, completes a learning.
    void update();

    ControllerRouting routing;

private:
    void timerCallback() override { update(); }
    // A change by the editor: published and written for new instances; one step unless it is one replayed.
    void change(const ControllerMap& next, bool asStep = true);
    void publish(const ControllerMap& next);
    void runTimerWhileNeeded();

    juce::AudioProcessorValueTreeState& apvts;
    EditHistory& history;
    std::array<juce::RangedAudioParameter*, kNumParams> params {};

    mutable std::mutex mapLock; // host threads save and restore states; never the audio thread
    ControllerMap current = emptyControllerMap();
    int listening = kNoController; // message thread
    int handOverTicks = 0;         // message thread: ticks the timer still runs for handed-over values

    JUCE_DECLARE_WEAK_REFERENCEABLE(MidiLearn)
};
} // namespace karun
