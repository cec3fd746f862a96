/*
 * Turns parameter gestures, preset loads and map changes into steps on two stacks. Gestures gather
 * in the edit list until the last open one ends; finishEdit then compares values and pushes one
 * step. The record methods instead close a pending edit, read the state before and after a
 * callback, and push the difference. Undo and redo move a step from one stack to the other and
 * replay it under Ignore, so that the replay's own gestures are not recorded.
 */
#include "presets/EditHistory.h"

#include "model/ParamTable.h"
#include "presets/PresetLibrary.h"

#include <algorithm>

namespace karun
{
EditHistory::EditHistory(PresetLibrary& owner, juce::AudioProcessorValueTreeState& tree) : library(owner)
{
    // The listener reports a parameter's index, while params follows the table's rows, so
    // rowByIndex translates. With rowByIndex empty, index 2 grows it to three slots; the unfilled
    // ones stay nullopt and are skipped later.
    for (const auto& paramRow : paramSpecs())
    {
        auto* param = tree.getParameter(paramRow.id);
        if (param != nullptr)
        {
            const auto index = static_cast<std::size_t>(std::max(param->getParameterIndex(), 0));
            if (rowByIndex.size() <= index)
                rowByIndex.resize(index + 1);
            rowByIndex[index] = params.size();
            param->addListener(this);
        }
        // Missing parameters are pushed as null too, otherwise later rows would shift against the
        // table.
        params.push_back(param);
    }
}

EditHistory::~EditHistory()
{
    for (auto* param : params)
        if (param != nullptr)
            param->removeListener(this);
}

void EditHistory::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    if (!juce::MessageManager::existsAndIsCurrentThread() || parameterIndex < 0 ||
        static_cast<std::size_t>(parameterIndex) >= rowByIndex.size())
        return;
    const auto row = rowByIndex[static_cast<std::size_t>(parameterIndex)];
    if (!row.has_value())
        return;
    auto touch = std::find_if(edit.begin(), edit.end(), [&](const Touch& t) { return t.row == *row; });

    if (gestureIsStarting)
    {
        if (ignoring.load() > 0)
            return;
        // The value before is read only at a row's first begin. A knob let go and grabbed again
        // while another gesture is still open reopens its touch and keeps that first value.
        if (touch == edit.end())
            edit.push_back({ *row, params[*row]->getValue(), true });
        else if (!touch->open)
            touch->open = true;
        else
            return; // a second begin without an end
        ++openGestures;
        return;
    }

    // An end closes a gesture the history saw begin, whatever happens meanwhile; one made while ignoring
    // belongs to a begin that was ignored too (a controller moving a knob the user is dragging).
    if (touch == edit.end() || !touch->open || ignoring.load() > 0)
        return;
    touch->open = false;
    if (--openGestures == 0)
        finishEdit();
}

void EditHistory::finishEdit()
{
    Step step;
    for (const auto& touch : edit)
    {
        const float after = params[touch.row]->getValue();
        if (!juce::exactlyEqual(after, touch.before))
            step.changes.push_back({ touch.row, touch.before, after });
    }
    // closeEdit can arrive here with gestures still open. Emptying the list and the count makes
    // their late ends find no touch and return, so the count never goes negative.
    edit.clear();
    openGestures = 0;
    // A click that moved nothing is no step.
    if (step.changes.empty())
        return;
    step.name = editName(step.changes);
    push(std::move(step));
}

juce::String EditHistory::editName(const std::vector<Change>& changes) const
{
    constexpr int kNameChars = 64;
    auto name = params[changes.front().row]->getName(kNameChars);
    // Three changed rows give the first one's name followed by "and 2 more".
    if (changes.size() > 1)
        name << " and " << static_cast<int>(changes.size() - 1) << " more";
    return name;
}

juce::String EditHistory::loadName(const CaptionState& caption) const
{
    if (caption.unstored)
        return "load " + juce::String(caption.unstoredName);
    const bool user = caption.current >= kNumFactoryPresets;
    const auto& name = user ? caption.entry.name : library.get(caption.current).name;
    // User slots count from one again: a current of 4 gives "005", and the first user slot, at
    // kNumFactoryPresets, gives "001".
    return "load " + juce::String(caption.current % kNumFactoryPresets + 1).paddedLeft('0', 3) + " " +
           juce::String(name);
}

void EditHistory::closeEdit()
{
    if (!edit.empty())
        finishEdit();
}

void EditHistory::push(Step step)
{
    undoSteps.push_back(std::move(step));
    while (undoSteps.size() > kMaxSteps)
        undoSteps.pop_front();
    // A new step starts from the present state, so the undone steps no longer follow from it.
    redoSteps.clear();
}

std::vector<float> EditHistory::currentValues() const
{
    std::vector<float> values(params.size(), 0.0f);
    for (std::size_t row = 0; row < params.size(); ++row)
        if (params[row] != nullptr)
            values[row] = params[row]->getValue();
    return values;
}

void EditHistory::recordLoad(const std::function<void()>& load)
{
    // The pending edit must become its own step before the values are read, or its change would
    // precede this step unrecorded.
    closeEdit();
    Step step;
    const auto before = currentValues();
    step.captionBefore = library.captionState();
    {
        const Ignore ignore(*this);
        load();
    }
    const auto after = currentValues();
    step.captionAfter = library.captionState();
    // A null row reads 0 both times and never counts as changed, so replay may use
    // params[change.row] without a null check.
    for (std::size_t row = 0; row < params.size(); ++row)
        if (!juce::exactlyEqual(before[row], after[row]))
            step.changes.push_back({ row, before[row], after[row] });
    if (step.changes.empty() && step.captionBefore->sameCaption(*step.captionAfter))
        return;
    step.name = loadName(*step.captionAfter);
    push(std::move(step));
}

void EditHistory::recordChange(const juce::String& name, const std::function<void()>& change,
                               std::function<void(bool forward)> beside)
{
    closeEdit();
    Step step;
    const auto before = currentValues();
    step.captionBefore = library.captionState();
    {
        const Ignore ignore(*this);
        change();
    }
    const auto after = currentValues();
    step.captionAfter = library.captionState();
    for (std::size_t row = 0; row < params.size(); ++row)
        if (!juce::exactlyEqual(before[row], after[row]))
            step.changes.push_back({ row, before[row], after[row] });
    step.beside = std::move(beside);
    step.name = name;
    push(std::move(step));
}

void EditHistory::recordMapping(const ControllerMap& before, const ControllerMap& after)
{
    // Runs even when the maps are equal, so a pending edit is still finished.
    closeEdit();
    if (before == after)
        return;
    Step step;
    step.mapBefore = before;
    step.mapAfter = after;
    step.name = "MIDI mapping";
    push(std::move(step));
}

void EditHistory::replay(const Step& step, bool forward)
{
    const Ignore ignore(*this);
    if (step.beside)
        step.beside(forward);
    if (const auto& map = forward ? step.mapAfter : step.mapBefore; map.has_value() && replayMap)
        replayMap(*map);
    for (const auto& change : step.changes)
    {
        auto* param = params[change.row];
        param->beginChangeGesture();
        param->setValueNotifyingHost(forward ? change.after : change.before);
        param->endChangeGesture();
    }
    if (const auto& caption = forward ? step.captionAfter : step.captionBefore)
        library.restoreCaption(*caption);
}

void EditHistory::undo()
{
    closeEdit();
    if (undoSteps.empty())
        return;
    auto step = std::move(undoSteps.back());
    undoSteps.pop_back();
    replay(step, false);
    redoSteps.push_back(std::move(step));
}

void EditHistory::redo()
{
    // If the pending edit did move a value, its push empties redoSteps and nothing is redone.
    closeEdit();
    if (redoSteps.empty())
        return;
    auto step = std::move(redoSteps.back());
    redoSteps.pop_back();
    replay(step, true);
    undoSteps.push_back(std::move(step));
}
} // namespace karun
