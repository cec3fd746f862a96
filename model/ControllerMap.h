#pragma once

#include "model/ParamTable.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace karun
{
// MIDI controllers 0..119 can drive parameters; 120..127 are channel mode messages (all notes off,
// reset all controllers), which hosts send on their own when the transport stops.
inline constexpr int kNumLearnableControllers = 120;
inline constexpr int kNoController = -1;
inline constexpr int kMaxControllerValue = 127;

// The controller each parameter table row follows, kNoController where none; several rows may share one.
using ControllerMap = std::array<std::int8_t, kNumParams>;

ControllerMap emptyControllerMap();
bool hasAnyController(const ControllerMap& map);

// "l1_tune=74 master=7", in table order; empty for a map without controllers.
std::string controllerMapText(const ControllerMap& map);
// The reverse, from text that may come from anywhere: unknown ids, numbers outside 0..119 and malformed
// pairs are skipped, the rest kept.
ControllerMap parseControllerMapText(std::string_view text);

// The normalised value a controller value 0..127 gives a row: 0 and 127 are the range's ends; a switch
// turns on from 64, a choice takes the nearest of its steps.
float controllerTarget(const ParamSpec& row, int controllerValue);

// What the audio thread and the message thread share for MIDI learn, without locks or allocation.
//
// The map reaches the audio thread as one set of rows per controller, each an array of atomic words the
// message thread stores whole: a row moves between controllers without the audio thread ever reading a
// half-written word. Values go back as one mailbox per row (the latest value and its sequence number);
// the message thread applies them to the parameters, and until it has, the audio thread plays the value
// itself, so a controller is heard in the block it arrives in.
class ControllerRouting
{
public:
    ControllerRouting();

    // Message thread.
    void publish(const ControllerMap& map);
    // The map as published; safe from any thread.
    ControllerMap publishedMap() const;
    // The next controller that arrives is handed back for `row`; kNoController stops listening.
    void listen(int row);
    // The controller that arrived while listening, or kNoController; taking it stops listening.
    int takeLearned();
    // Calls apply(row, normalised) once for each row moved since the last call, with its latest value.
    template <typename Apply>
    void takeMoved(Apply&& apply);

    // Audio thread.
    void controllerMoved(int controller, int value);
    // A value for `row` that the audio thread decided on itself, handed over like a controller's.
    void postValue(int row, float normalised);
    // The value the row plays while its last controller value has not reached the parameter yet.
    bool pendingValue(int row, float& normalised) const;

private:
    static constexpr int kWords = (kNumParams + 63) / 64;
    using RowSet = std::array<std::atomic<std::uint64_t>, kWords>;
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread must never wait");

    std::array<RowSet, kNumLearnableControllers> rowsByController;
    std::atomic<int> listeningRow { kNoController };
    std::atomic<int> learned { kNoController };

    RowSet movedRows;
    std::array<std::atomic<float>, kNumParams> movedValue;
    std::array<std::atomic<std::uint32_t>, kNumParams> movedSequence;
    std::array<std::atomic<std::uint32_t>, kNumParams> appliedSequence;

    // Audio thread only.
    std::array<std::uint32_t, kNumParams> postedSequence {};
    std::array<float, kNumParams> postedValue {};
};

template <typename Apply>
void ControllerRouting::takeMoved(Apply&& apply)
{
    for (int word = 0; word < kWords; ++word)
    {
        auto bits = movedRows[static_cast<std::size_t>(word)].exchange(0, std::memory_order_acquire);
        for (int bit = 0; bits != 0; ++bit, bits >>= 1)
        {
            if ((bits & 1u) == 0)
                continue;
            const auto row = static_cast<std::size_t>(word * 64 + bit);
            // The sequence first: the value read after it is at least as new, so a row counts as applied
            // only once the value it last posted has reached the parameter.
            const auto sequence = movedSequence[row].load(std::memory_order_acquire);
            apply(static_cast<int>(row), movedValue[row].load(std::memory_order_acquire));
            appliedSequence[row].store(sequence, std::memory_order_release);
        }
    }
}
} // namespace karun
