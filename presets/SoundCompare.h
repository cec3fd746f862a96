#pragma once

#include "presets/CaptionState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace karun
{
class PresetLibrary;

// Two sounds per instance, A and B, for comparing: the tree plays the one in use, the other waits here
// with the caption it had. Switching and copying are steps of the editor's history, on the message
// thread; the state calls, which a host may make on another thread, take the waiting sound under a lock.
class SoundCompare
{
public:
    static constexpr int kSlotA = 0;
    static constexpr int kSlotB = 1;

    SoundCompare(PresetLibrary& library, juce::AudioProcessorValueTreeState& tree);

    int activeSlot() const { return active.load(); }
    static juce::String slotName(int slot) { return slot == kSlotB ? "B" : "A"; }

    // The slot not in use becomes the sound that plays now, and A is in use: a new instance, and a state
    // saved before there were two slots.
    void reset();
    // One step of the history; nothing when `slot` is in use already.
    void switchTo(int slot);
    // "Copy A to B", "Copy B to A": one step of the history, even onto the slot not in use.
    void copy(int from, int to);

    // The sound of the slot not in use: normalised values by table row, and its caption.
    struct Sound
    {
        std::vector<float> values;
        CaptionState caption;
    };
    Sound waiting() const;
    // A restored state: which slot plays, and what waits in the other (values by table row).
    void restore(int slotInUse, Sound waitingSound);

private:
    Sound capture() const;
    void play(const Sound& sound);
    void setWaiting(Sound sound);

    PresetLibrary& library;
    std::vector<juce::RangedAudioParameter*> params; // by table row; nullptr where the tree lacks one
    std::atomic<int> active { kSlotA };
    mutable std::mutex guard; // over `other`
    Sound other;
};
} // namespace karun
