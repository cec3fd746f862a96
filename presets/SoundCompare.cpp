/*
 * Holds one sound in the parameter tree and the other in `other`, so a switch is an exchange:
 * capture reads the tree and the caption, and play writes both back. Switching and copying run
 * through the history's recordChange, which also takes the function that puts the waiting side
 * right on undo and redo. Values are matched by table row, in the order the constructor collected
 * the parameters.
 */
#include "presets/SoundCompare.h"

#include "model/ParamTable.h"
#include "presets/EditHistory.h"
#include "presets/PresetLibrary.h"

namespace karun
{
SoundCompare::SoundCompare(PresetLibrary& presetLibrary, juce::AudioProcessorValueTreeState& tree)
    : library(presetLibrary)
{
    for (const auto& paramRow : paramSpecs())
        params.push_back(tree.getParameter(paramRow.id));
    // Needs `params` filled first, as capture and setWaiting both go by it.
    reset();
}

void SoundCompare::reset()
{
    active = kSlotA;
    setWaiting(capture());
}

SoundCompare::Sound SoundCompare::waiting() const
{
    const std::lock_guard<std::mutex> lock(guard);
    return other;
}

void SoundCompare::setWaiting(Sound sound)
{
    // One value per table row: a shorter sound is filled up with 0, a longer one cut. Done before
    // the lock is taken, which keeps the locked part short.
    sound.values.resize(params.size(), 0.0f);
    const std::lock_guard<std::mutex> lock(guard);
    other = std::move(sound);
}

SoundCompare::Sound SoundCompare::capture() const
{
    Sound sound;
    for (auto* param : params)
        sound.values.push_back(param != nullptr ? param->getValue() : 0.0f);
    sound.caption = library.captionState();
    return sound;
}

void SoundCompare::play(const Sound& sound)
{
    for (std::size_t row = 0; row < params.size() && row < sound.values.size(); ++row)
    {
        auto* param = params[row];
        // Equal values are skipped, so the host sees gestures only for parameters that move.
        if (param == nullptr || juce::exactlyEqual(param->getValue(), sound.values[row]))
            continue;
        param->beginChangeGesture();
        param->setValueNotifyingHost(sound.values[row]);
        param->endChangeGesture();
    }
    library.restoreCaption(sound.caption);
}

void SoundCompare::switchTo(int slot)
{
    if (slot == active || (slot != kSlotA && slot != kSlotB))
        return;
    // Undone or redone, the sound that plays by then goes back beside it: the history sets the values.
    const auto swapAside = [this](bool)
    {
        setWaiting(capture());
        active = 1 - active.load();
    };
    library.history().recordChange(
        "switch to " + slotName(slot),
        [this, &swapAside]
        {
            // Taken before swapAside overwrites `other` with the playing sound; the other way
            // round, play would get back what already plays.
            const auto waitingSound = waiting();
            swapAside(true);
            play(waitingSound);
        },
        swapAside);
}

void SoundCompare::copy(int from, int to)
{
    if (from == to || (from != kSlotA && from != kSlotB) || (to != kSlotA && to != kSlotB))
        return;
    const auto name = "copy " + slotName(from) + " to " + slotName(to);
    if (to == active)
    {
        // The waiting sound plays in the slot in use too; the history sets values and caption back.
        const auto source = waiting();
        library.history().recordChange(name, [this, &source] { play(source); }, {});
        return;
    }
    const auto before = waiting();
    const auto after = capture();
    // `before` and `after` are captured by value because undo can come long after this call has
    // returned.
    library.history().recordChange(
        name, [this, &after] { setWaiting(after); },
        [this, before, after](bool forward) { setWaiting(forward ? after : before); });
}

void SoundCompare::restore(int slotInUse, Sound waitingSound)
{
    // Any number but kSlotB counts as A, so a stored 7 gives A.
    active = slotInUse == kSlotB ? kSlotB : kSlotA;
    setWaiting(std::move(waitingSound));
}
} // namespace karun
