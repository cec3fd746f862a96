// The standalone app's JACK MIDI path without a server: a cycle's events as the JACK device keeps
// them (CycleMidi), read by processBlock beside the host's buffer (extraMidi).
#include "ProcessorFixture.h"
#include "common/AllocationCounter.h"
#include "standalone/CycleMidi.h"

#include <vector>

namespace
{
struct Note
{
    // Frame within the block for the merge tests; CycleMidiPlaysLikeTheHostsBuffer counts it from
    // the start of the whole render instead.
    int offset;
    int note;
};

juce::MidiBuffer noteOnsAt(const std::vector<Note>& notes)
{
    juce::MidiBuffer midi;
    for (const auto& [offset, note] : notes)
        midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), offset);
    return midi;
}

// Keeps only offset and note, so the expected lists need not spell out whatever else an event
// carries.
std::vector<Note> asNotes(const TriggerEvent* events, int count)
{
    std::vector<Note> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back({ events[i].offset, events[i].note });
    return notes;
}

// Lets EXPECT_EQ compare whole vectors of notes; PrintTo below makes a mismatch readable as
// offset:note.
bool operator==(const Note& a, const Note& b)
{
    return a.offset == b.offset && a.note == b.note;
}

void PrintTo(const Note& n, std::ostream* os)
{
    *os << n.offset << ":" << n.note;
}
} // namespace

TEST(TriggerEvents, MergesASecondBufferInOffsetOrder)
{
    struct Case
    {
        const char* what;
        std::vector<Note> host;
        std::vector<Note> extra;
        bool uiTrigger;
        std::vector<Note> expected;
    };
    // Offsets are for a block of 128 frames, so the note at 600 lands on 127, the last one. The
    // editor's trigger shows up as note 36 at offset 0, ahead of an extra note at the same offset.
    const Case cases[] = {
        { "interleaved",
          { { 10, 40 }, { 90, 41 } },
          { { 5, 50 }, { 20, 51 }, { 100, 52 } },
          false,
          { { 5, 50 }, { 10, 40 }, { 20, 51 }, { 90, 41 }, { 100, 52 } } },
        { "equal offsets: the host's first", { { 7, 40 } }, { { 7, 50 } }, false, { { 7, 40 }, { 7, 50 } } },
        { "editor trigger and extra note at 0",
          {},
          { { 0, 50 }, { 3, 51 } },
          true,
          { { 0, 36 }, { 0, 50 }, { 3, 51 } } },
        { "extra only, clamped into the block", {}, { { 600, 50 } }, false, { { 127, 50 } } },
        { "nothing extra", { { 1, 40 } }, {}, false, { { 1, 40 } } },
    };
    for (const auto& c : cases)
    {
        TriggerEvent events[KarunAudioProcessor::kMaxEventsPerBlock];
        int count = KarunAudioProcessor::collectTriggerEvents(noteOnsAt(c.host), 128, c.uiTrigger, events);
        // Merges into the array that already holds the host's events: it takes their count and
        // returns the new one.
        count = KarunAudioProcessor::mergeTriggerEvents(noteOnsAt(c.extra), 128, events, count);
        EXPECT_EQ(asNotes(events, count), c.expected) << c.what;
    }
}

// The host's 40 notes take the even offsets 0 to 78 and the extra 40 the odd ones 1 to 79. Of
// these 80 the first 64 must stay, offsets 0 to 63, so host notes already collected at 64 to 78
// have to give way to earlier extra ones.
TEST(TriggerEvents, MergeKeepsTheEarliestSixtyFour)
{
    std::vector<Note> host, extra;
    for (int i = 0; i < 40; ++i)
        host.push_back({ 2 * i, 40 });
    for (int i = 0; i < 40; ++i)
        extra.push_back({ 2 * i + 1, 50 });
    TriggerEvent events[KarunAudioProcessor::kMaxEventsPerBlock];
    int count = KarunAudioProcessor::collectTriggerEvents(noteOnsAt(host), 128, false, events);
    count = KarunAudioProcessor::mergeTriggerEvents(noteOnsAt(extra), 128, events, count);
    ASSERT_EQ(count, KarunAudioProcessor::kMaxEventsPerBlock);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(events[i].offset, i) << i;
}

TEST(CycleMidi, KeepsNoteSizedMessagesUpToABlocksWorth)
{
    CycleMidi cycle;
    const juce::uint8 noteOn[3] = { 0x90, 60, 100 };
    const juce::uint8 sysex[6] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
    long allocations = 0;
    {
        AllocationCounter counter;
        cycle.add(sysex, sizeof(sysex), 0);
        cycle.add(noteOn, 0, 1);
        for (int i = 0; i < CycleMidi::kMaxEvents + 10; ++i)
            cycle.add(noteOn, sizeof(noteOn), i);
        // Read before the checks below, whose own allocations must not count.
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    // The buffer's storage grows through malloc, which the counter does not see: a full cycle must fit
    // what the buffer reserved.
    EXPECT_LE(static_cast<size_t>(cycle.events().data.size()), CycleMidi::kReservedBytes);
    EXPECT_EQ(cycle.events().getNumEvents(), CycleMidi::kMaxEvents);
    EXPECT_EQ(cycle.events().getFirstEventTime(), 0);
    // Shows that the sysex took no place: under the cap, the last note kept would then lie a frame
    // earlier, while the number of events stayed the same.
    EXPECT_EQ(cycle.events().getLastEventTime(), CycleMidi::kMaxEvents - 1);

    cycle.clear();
    EXPECT_TRUE(cycle.events().isEmpty());
    cycle.add(noteOn, sizeof(noteOn), 5);
    EXPECT_EQ(cycle.events().getNumEvents(), 1) << "clear makes room again";
}

// Notes that arrive through the cycle's buffer sound exactly as the same notes in the host's buffer,
// at their frames, and rendering with them allocates nothing.
TEST_F(ProcessorTest, CycleMidiPlaysLikeTheHostsBuffer)
{
    constexpr int kBlock = 128;
    constexpr int kBlocks = 40;
    // Frames from the start of the render. 1279 is frame 127 of block 9 and 1280 is frame 0 of
    // block 10, so two neighbouring notes fall on either side of a block edge; 300 is frame 44 of
    // block 2.
    const std::vector<Note> notes = { { 0, 36 }, { 300, 48 }, { 1279, 40 }, { 1280, 36 }, { 2000, 45 } };

    auto render = [&](bool throughCycle, long& allocations)
    {
        KarunAudioProcessor p;
        CycleMidi cycle;
        // The processor is given the buffer's address once, and the loop below refills that same
        // buffer before each block.
        if (throughCycle)
            p.extraMidi = &cycle.events();
        p.prepareToPlay(48000.0, kBlock);
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer host;
        host.ensureSize(4096);
        std::vector<float> out;
        allocations = 0;
        for (int block = 0; block < kBlocks; ++block)
        {
            // Both buffers start each block empty, or notes from earlier blocks would sound again.
            host.clear();
            cycle.clear();
            for (const auto& [offset, note] : notes)
            {
                if (offset / kBlock != block)
                    continue;
                const juce::uint8 message[3] = { 0x90, static_cast<juce::uint8>(note), 100 };
                if (throughCycle)
                    cycle.add(message, sizeof(message), offset % kBlock);
                else
                    host.addEvent(message, sizeof(message), offset % kBlock);
            }
            // Starts after the buffers are filled and is read before the samples are copied out,
            // so only processBlock is measured.
            AllocationCounter counter;
            p.processBlock(buffer, host);
            allocations += counter.count();
            for (int i = 0; i < kBlock; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    out.push_back(buffer.getSample(ch, i));
        }
        // All five notes must have triggered on either path; a note lost on both would otherwise
        // still give equal output.
        EXPECT_EQ(p.meters.triggerCount.load(), static_cast<int>(notes.size()));
        return out;
    };

    long hostAllocations = 0, cycleAllocations = 0;
    const auto viaHost = render(false, hostAllocations);
    const auto viaCycle = render(true, cycleAllocations);
    EXPECT_EQ(cycleAllocations, 0);
    ASSERT_EQ(viaHost.size(), viaCycle.size());
    float peak = 0.0f;
    for (size_t i = 0; i < viaHost.size(); ++i)
    {
        // Compared exactly, without a tolerance. Samples are stored left, right, left, right,
        // hence i / 2 for the frame and i % 2 for the channel.
        ASSERT_EQ(viaCycle[i], viaHost[i]) << "frame " << i / 2 << " channel " << i % 2;
        peak = std::max(peak, std::abs(viaHost[i]));
    }
    // Two silent renders would be equal as well, so the output has to be audible.
    EXPECT_GT(peak, 0.1f);
}
