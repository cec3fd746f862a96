#include "standalone/CycleMidi.h"

#include <cstdint>

namespace karun
{
namespace
{
// What a MidiBuffer stores per event: its position, its size and the bytes.
constexpr size_t kBytesPerEvent = sizeof(int32_t) + sizeof(uint16_t) + CycleMidi::kMaxMessageBytes;
} // namespace

CycleMidi::CycleMidi()
{
    midi.ensureSize(kMaxEvents * kBytesPerEvent);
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
