/*
 * Fills and empties a MIDI buffer whose room is reserved once at construction; events past the
 * count limit, empty ones and ones over three bytes are skipped.
 */
#include "standalone/CycleMidi.h"

namespace karun
{
CycleMidi::CycleMidi()
{
    midi.ensureSize(kReservedBytes);
}

void CycleMidi::clear() noexcept
{
    midi.clear();
    count = 0;
}

void CycleMidi::add(const juce::uint8* data, size_t size, int frame) noexcept
{
    if (count == kMaxEvents || size == 0 || size > kMaxMessageBytes)
        return;
    midi.addEvent(data, static_cast<int>(size), frame);
    ++count;
}

CycleMidi& jackCycleMidi()
{
    static CycleMidi cycle;
    return cycle;
}
} // namespace karun
