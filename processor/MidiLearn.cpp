/*
 * Ties MIDI controllers to parameter rows and brings their values to the message thread. Each
 * timer tick runs `update`, which first passes moved values to the parameters and then completes a
 * learning. Edits to the map go through `change`, which publishes, records and saves them, while
 * `restore` only publishes. The map exists twice, in `current` for callers here and in `routing`,
 * and `publish` sets both.
 */
#include "processor/MidiLearn.h"

#include "presets/EditHistory.h"
#include "presets/UserSettings.h"

namespace karun
{
MidiLearn::MidiLearn(juce::AudioProcessorValueTreeState& tree, EditHistory& h) : apvts(tree), history(h)
{
    for (std::size_t row = 0; row < params.size(); ++row)
        params[row] = apvts.getParameter(kParamTable[row].id);
    // A replayed step passes false, or replaying it would record another step.
    history.replayMap = [this](const ControllerMap& map) { change(map, false); };
    restore(readControllerMapSetting());
}

MidiLearn::~MidiLearn()
{
    stopTimer();
    // The callback holds `this`, and the history is only referenced here, so it must not keep the
    // callback after this object is gone.
    history.replayMap = nullptr;
}

void MidiLearn::learn(int row)
{
    if (row < 0 || row >= kNumParams)
        return;
    listening = row;
    routing.listen(row);
    runTimerWhileNeeded();
}

void MidiLearn::cancelLearning()
{
    listening = kNoController;
    routing.listen(kNoController);
    runTimerWhileNeeded();
}

void MidiLearn::forget(int row)
{
    if (row < 0 || row >= kNumParams)
        return;
    auto next = map();
    next[static_cast<std::size_t>(row)] = static_cast<std::int8_t>(kNoController);
    change(next);
}

int MidiLearn::controllerOf(int row) const
{
    if (row < 0 || row >= kNumParams)
        return kNoController;
    const std::lock_guard<std::mutex> lock(mapLock);
    return current[static_cast<std::size_t>(row)];
}

ControllerMap MidiLearn::map() const
{
    const std::lock_guard<std::mutex> lock(mapLock);
    return current;
}

void MidiLearn::restore(const ControllerMap& next)
{
    publish(next);
    // The timer belongs to the message thread; a host may restore a state on another.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        cancelLearning();
        return;
    }
    // The map is already in force; only the end of the learning waits. The weak reference covers
    // an object deleted before the message runs.
    juce::MessageManager::callAsync(
        [self = juce::WeakReference<MidiLearn>(this)]
        {
            if (self != nullptr)
                self->cancelLearning();
        });
}

void MidiLearn::change(const ControllerMap& next, bool asStep)
{
    const auto before = map();
    if (before == next)
        return;
    publish(next);
    if (asStep)
        history.recordMapping(before, next);
    // A failed write costs only the default of new instances: this session keeps the map in its state.
    writeControllerMapSetting(next);
    runTimerWhileNeeded();
}

void MidiLearn::publish(const ControllerMap& next)
{
    // One lock spans both copies, so two threads publishing at once cannot leave them with
    // different maps. The mutex is not recursive: a caller must not hold it here or when calling
    // `map`.
    const std::lock_guard<std::mutex> lock(mapLock);
    current = next;
    routing.publish(next);
}

void MidiLearn::expectHandedOverValues()
{
    // A second of ticks: the first block after a restore comes within it wherever audio runs.
    constexpr int kTicks = 1000 / kUpdateIntervalMs;
    auto start = [self = juce::WeakReference<MidiLearn>(this)]
    {
        if (self == nullptr)
            return;
        // 1000 / 10 gives 100 ticks. A second call starts the count again at 100 instead of adding
        // to it.
        self->handOverTicks = kTicks;
        self->runTimerWhileNeeded();
    };
    if (juce::MessageManager::existsAndIsCurrentThread())
        start();
    else
        juce::MessageManager::callAsync(start);
}

void MidiLearn::update()
{
    routing.takeMoved(
        [this](int row, float normalised)
        {
            auto* param = params[static_cast<std::size_t>(row)];
            if (param == nullptr)
                return;
            // A controller is no editor edit: the host records it, the history does not.
            const EditHistory::Ignore ignore(history);
            param->beginChangeGesture();
            param->setValueNotifyingHost(normalised);
            param->endChangeGesture();
        });

    // Only the tick that takes the count from 1 to 0 looks at the timer again, which then stops
    // unless a learning or a mapped controller needs it.
    if (handOverTicks > 0 && --handOverTicks == 0)
        runTimerWhileNeeded();
    if (listening == kNoController)
        return;
    const int controller = routing.takeLearned();
    if (controller == kNoController)
        return;
    const int row = listening;
    // Cleared before `change`, so that the timer check there no longer counts this learning.
    listening = kNoController;
    auto next = map();
    next[static_cast<std::size_t>(row)] = static_cast<std::int8_t>(controller);
    change(next);
}

void MidiLearn::runTimerWhileNeeded()
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
        return;
    if (listening != kNoController || handOverTicks > 0 || hasAnyController(map()))
    {
        // Starting a running timer would restart its interval and put off the next tick.
        if (!isTimerRunning())
            startTimer(kUpdateIntervalMs);
    }
    else
    {
        stopTimer();
    }
}
} // namespace karun
