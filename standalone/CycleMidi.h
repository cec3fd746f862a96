#pragma once

#include "processor/PluginProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <cstdint>

namespace karun
{
// The MIDI of one JACK cycle, timed in its frames, which the processor reads beside the host's buffer
// (KarunAudioProcessor::extraMidi). It keeps room for as many note messages as a block can trigger,
// so filling it on the audio thread never allocates; what does not fit is dropped, and so are
// messages longer than a note's (SysEx), which trigger nothing.
class CycleMidi
{
public:
    static constexpr int kMaxEvents = KarunAudioProcessor::kMaxEventsPerBlock;
    static constexpr size_t kMaxMessageBytes = 3;
    // What the buffer reserves: a MidiBuffer stores each event's position, size and bytes.
    static constexpr size_t kReservedBytes = kMaxEvents * (sizeof(int32_t) + sizeof(uint16_t) + kMaxMessageBytes);

    CycleMidi();

    void clear() noexcept;
    void add(const juce::uint8* data, size_t size, int frame) noexcept;
    const juce::MidiBuffer& events() const noexcept { return midi; }

private:
    juce::MidiBuffer midi;
    int count = 0;
};

// The one the JACK device fills; it lives as long as the program, so a processor may point at it.
CycleMidi& jackCycleMidi();
} // namespace karun
