#pragma once

#include "model/ControllerMap.h"
#include "presets/CaptionState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace karun
{
class PresetLibrary;

// The editor's undo history: parameter edits, preset loads and MIDI mapping changes, message thread only.
//
// An edit is what happens between a parameter's begin and end of gesture; gestures that overlap in time
// (several parameters in one drag) make one step. Only the plug-in's own code starts gestures: a host's
// automation and its own gestures reach the processor as plain value changes without them, so host
// changes never become steps. Gestures are taken only on the message thread, where the editor makes
// them, and never while a preset is written or a step replayed (both gesture every parameter
// themselves). Value callbacks, which may come on the audio thread, are ignored; nothing here runs there.
//
// The history belongs to the processor's preset library, so it outlives any editor; it is not saved.
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    // A parameter edit takes tens of bytes; a preset load about 1.5 kB, up to some 12 kB where it
    // leaves or reaches a user slot, whose values are kept to tell later whether the slot changed.
    // 200 steps therefore stay under about 2.5 MB.
    static constexpr std::size_t kMaxSteps = 200;

    EditHistory(PresetLibrary& library, juce::AudioProcessorValueTreeState& tree);
    ~EditHistory() override;

    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }
    std::size_t undoCount() const { return undoSteps.size(); }

    // What the next undo or redo would do, for the editor's buttons: the parameter's name ("L1 Tune"), the
    // preset a load chose ("load 014 SHOCK THERAPY") or "MIDI mapping"; empty when there is none.
    juce::String undoName() const { return undoSteps.empty() ? juce::String() : undoSteps.back().name; }
    juce::String redoName() const { return redoSteps.empty() ? juce::String() : redoSteps.back().name; }

    // Sets the step's parameters back (or forth), each with a gesture of its own so that hosts record it,
    // and for a preset load the caption too. An unfinished edit is closed first.
    void undo();
    void redo();

    // Ends the edit in progress as it stands: its gestures' ends will never come (the editor that made
    // them closes), and later edits must not wait for them.
    void closeEdit();

    // Runs `load`, which chooses a preset, as one step restoring every value and the caption.
    void recordLoad(const std::function<void()>& load);
    // As recordLoad, for a change that also moves what lies beside the sound (the A/B slots): `name` is the
    // step's, and `beside` runs first whenever the step is undone (false) or redone (true). A step even
    // where no value and no caption moved.
    void recordChange(const juce::String& name, const std::function<void()>& change,
                      std::function<void(bool forward)> beside);

    // A change of the MIDI controller map, as one step; undo and redo hand the map to `replayMap`.
    void recordMapping(const ControllerMap& before, const ControllerMap& after);
    std::function<void(const ControllerMap&)> replayMap;

    // Keeps gestures out of the history while it lives. Counted atomically: a host's program change may
    // write a preset on another thread.
    class Ignore
    {
    public:
        explicit Ignore(EditHistory& h) : history(h) { ++history.ignoring; }
        ~Ignore() { --history.ignoring; }
        Ignore(const Ignore&) = delete;
        Ignore& operator=(const Ignore&) = delete;

    private:
        EditHistory& history;
    };

private:
    struct Change
    {
        std::size_t row;
        float before; // normalised values
        float after;
    };

    struct Step
    {
        std::vector<Change> changes;
        std::optional<CaptionState> captionBefore; // preset loads only
        std::optional<CaptionState> captionAfter;
        std::optional<ControllerMap> mapBefore; // mapping changes only
        std::optional<ControllerMap> mapAfter;
        std::function<void(bool)> beside;
        juce::String name;
    };

    // A gesture of the edit in progress.
    struct Touch
    {
        std::size_t row;
        float before;
        bool open;
    };

    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;

    void finishEdit();
    juce::String editName(const std::vector<Change>& changes) const;
    juce::String loadName(const CaptionState& caption) const;
    void push(Step step);
    void replay(const Step& step, bool forward);
    std::vector<float> currentValues() const;

    PresetLibrary& library;
    std::vector<juce::RangedAudioParameter*> params; // by table row; nullptr where the tree lacks one
    std::vector<std::optional<std::size_t>> rowByIndex;
    std::deque<Step> undoSteps;
    std::deque<Step> redoSteps;
    std::vector<Touch> edit;
    int openGestures = 0;
    std::atomic<int> ignoring { 0 };
};
} // namespace karun
