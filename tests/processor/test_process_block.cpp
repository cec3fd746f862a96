/*
 * Drives the processor's audio callback and checks what comes out: events, latency, samples and
 * allocations. The first two tests hand MIDI straight to collectTriggerEvents; the others prepare
 * a processor and, apart from the latency check, send blocks through processBlock. A note-on or
 * the triggerPending flag starts a kick, which becomes audible only after the reported latency, so
 * several tests count samples from there. Where two renders are compared, at least one comes from
 * a new instance, because the kicks an instance has already fired affect the noise of its next
 * one.
 */
#include "ProcessorFixture.h"
#include "common/AllocationCounter.h"
#include "presets/EditHistory.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Builds the MIDI input for one block from (position, velocity) pairs, all on channel 1 and with
// the same note. Positions are passed on as given, even negative or past the block, so that
// callers can test the clamping. Velocity 0 makes a message that MIDI treats as a note-off.
juce::MidiBuffer noteOns(std::initializer_list<std::pair<int, int>> positionsAndVelocities, int note = 40)
{
    juce::MidiBuffer midi;
    for (const auto& [position, velocity] : positionsAndVelocities)
        midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity)), position);
    return midi;
}

int triggersOf(KarunAudioProcessor& p)
{
    return p.meters.triggerCount.load();
}
} // namespace

// Runs a table of inputs through the static collector, which needs no prepared processor. It
// returns the number of events written to the caller's array, so entries beyond that count are not
// read here.
TEST(TriggerEvents, CollectsNoteOnsAsTheCallbackDoes)
{
    struct Case
    {
        const char* what;
        juce::MidiBuffer midi;
        int numSamples;
        bool uiTrigger;
        std::vector<TriggerEvent> expected;
    };

    // Only the last of these four messages may produce an event. It sits on channel 16 with
    // velocity 1, the highest channel and the lowest velocity that still counts as a note-on.
    juce::MidiBuffer mixed;
    mixed.addEvent(juce::MidiMessage::noteOff(1, 50), 3);
    mixed.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 4);
    mixed.addEvent(juce::MidiMessage::pitchWheel(1, 9000), 5);
    mixed.addEvent(juce::MidiMessage::noteOn(16, 61, static_cast<juce::uint8>(1)), 6);

    std::vector<Case> cases;
    // Positions are clamped into the block, not dropped: 700 in a block of 512 becomes 511, the
    // last valid offset, and -5 below becomes 0.
    cases.push_back({ "position beyond the block", noteOns({ { 700, 100 } }), 512, false, { { 511, 40, 100 } } });
    cases.push_back({ "negative position", noteOns({ { -5, 100 } }), 512, false, { { 0, 40, 100 } } });
    cases.push_back({ "velocity zero", noteOns({ { 10, 0 } }), 512, false, {} });
    cases.push_back({ "only note-ons, any channel", mixed, 512, false, { { 6, 61, 1 } } });
    // The editor's trigger carries no position, so it is placed at offset 0 with note 36 at full
    // velocity, ahead of the MIDI note at 8.
    cases.push_back(
        { "editor trigger comes first", noteOns({ { 8, 90 } }), 64, true, { { 0, 36, 127 }, { 8, 40, 90 } } });
    // With no samples the last valid offset would be -1, yet the note is kept and its offset must
    // be 0.
    cases.push_back({ "zero-sample block", noteOns({ { 0, 90 } }), 0, false, { { 0, 40, 90 } } });

    for (auto& c : cases)
    {
        TriggerEvent events[KarunAudioProcessor::kMaxEventsPerBlock];
        const int count = KarunAudioProcessor::collectTriggerEvents(c.midi, c.numSamples, c.uiTrigger, events);
        // Asserted, not just expected: the loop below indexes the expected list by count, which
        // would run past its end if too many events came back.
        ASSERT_EQ(count, static_cast<int>(c.expected.size())) << c.what;
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(events[i].offset, c.expected[static_cast<size_t>(i)].offset) << c.what;
            EXPECT_EQ(events[i].note, c.expected[static_cast<size_t>(i)].note) << c.what;
            EXPECT_EQ(events[i].velocity, c.expected[static_cast<size_t>(i)].velocity) << c.what;
        }
    }
}

// Note number and position both equal the loop index, so the note found in a slot tells which
// input event landed there. Of 70 note-ons the first 64 stay, so the last slot holds note 63.
TEST(TriggerEvents, KeepsAtMostSixtyFour)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < 70; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1, i, static_cast<juce::uint8>(100)), i);
    TriggerEvent events[KarunAudioProcessor::kMaxEventsPerBlock];

    EXPECT_EQ(KarunAudioProcessor::collectTriggerEvents(midi, 512, false, events), 64);
    EXPECT_EQ(events[63].note, 63);

    // The editor's trigger takes slot 0 and counts towards the 64, which pushes the notes back by
    // one: note 0 lands in slot 1 and note 62 in slot 63.
    EXPECT_EQ(KarunAudioProcessor::collectTriggerEvents(midi, 512, true, events), 64);
    EXPECT_EQ(events[0].note, 36);
    EXPECT_EQ(events[63].note, 62);
}

TEST_F(ProcessorTest, ReportsTheEngineLagAsLatency)
{
    // The lag is nearly constant in time, so its sample count grows with the rate: 71 / 48000 and
    // 143 / 96000 both come to about 1.5 ms. One instance is prepared three times, so each call
    // must replace the earlier figure.
    const std::pair<double, int> cases[] = { { 44100.0, 65 }, { 48000.0, 71 }, { 96000.0, 143 } };
    for (const auto& [rate, latency] : cases)
    {
        processor->prepareToPlay(rate, 512);
        EXPECT_EQ(processor->getLatencySamples(), latency) << rate;
    }
}

TEST_F(ProcessorTest, ClearsInputAndMidiAndCountsTriggers)
{
    processor->prepareToPlay(48000.0, 512);
    // A loud constant input makes any sample that leaks through to the output show up against the
    // exact zeros expected below.
    juce::AudioBuffer<float> buffer(2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample(ch, i, 0.75f);

    // Six note-ons more than a block can hold: the count stops at 64, but the buffer must still
    // come back empty, surplus included.
    juce::MidiBuffer midi;
    for (int i = 0; i < 70; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(100)), i);
    processor->processBlock(buffer, midi);

    EXPECT_TRUE(midi.isEmpty());
    EXPECT_EQ(triggersOf(*processor), 64);
    // Nothing of the input survives: the kick has not yet passed the look-ahead delay.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < processor->getLatencySamples(); ++i)
            ASSERT_EQ(buffer.getSample(ch, i), 0.0f) << ch << " " << i;
}

TEST_F(ProcessorTest, ZeroSampleBlockStillStartsKicks)
{
    processor->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> empty(2, 0);
    // Both notes and the pending flag must count although there is nothing to render, which gives
    // 3. The flag must also be consumed, or the next block would fire the same trigger again.
    auto midi = noteOns({ { 0, 100 }, { 3, 100 } });
    processor->triggerPending = true;
    processor->processBlock(empty, midi);
    EXPECT_EQ(triggersOf(*processor), 3);
    EXPECT_FALSE(processor->triggerPending.load());
}

TEST_F(ProcessorTest, MonoBusCarriesTheAverageOfBothChannels)
{
    // Pan L1 hard left and let it play alone: the stereo render and the mono render of the
    // same kick must relate as (left + right) / 2, also in blocks longer than prepared for.
    set("l1_pan", -1.0f);
    set("l2_mute", 1.0f);
    set("l3_mute", 1.0f);

    constexpr int kPrepared = 512;
    constexpr int kTotal = 8 * kPrepared;
    // Returns kTotal sample frames, interleaved when stereo. Each render uses its own instance
    // with the fixture's parameter values copied by index, so both play an instance's first kick
    // and get matching noise.
    auto render = [&](int channels, int blockSize)
    {
        KarunAudioProcessor p;
        for (auto* source : processor->getParameters())
            p.getParameters()[source->getParameterIndex()]->setValue(source->getValue());
        p.prepareToPlay(48000.0, kPrepared);
        juce::AudioBuffer<float> buffer(channels, blockSize);
        std::vector<float> out;
        for (int start = 0; start < kTotal; start += blockSize)
        {
            const int n = std::min(blockSize, kTotal - start);
            auto midi = start == 0 ? noteOns({ { 0, 100 } }) : juce::MidiBuffer();
            // The view borrows the buffer's memory, so the last block can be shorter without a new
            // buffer: at 1500 samples per block the 4096 are split into 1500, 1500 and 1096.
            juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), channels, n);
            view.clear();
            p.processBlock(view, midi);
            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    out.push_back(view.getSample(ch, i));
        }
        return out;
    };

    // The first size is what the processor was prepared for; 1500 and 4096 exceed it and must give
    // the same relation between mono and stereo.
    for (const int blockSize : { kPrepared, 1500, kTotal })
    {
        const auto stereo = render(2, blockSize);
        const auto mono = render(1, blockSize);
        ASSERT_EQ(mono.size() * 2, stereo.size()) << blockSize;
        double energy = 0.0;
        for (size_t i = 0; i < mono.size(); ++i)
        {
            // Frame i of the stereo render lies at 2i and 2i + 1. With the kick on the left only,
            // a left sample of 0.4 must give 0.2 in mono.
            const float expected = (stereo[2 * i] + stereo[2 * i + 1]) * 0.5f;
            ASSERT_NEAR(mono[i], expected, 1e-6f) << blockSize << " " << i;
            energy += static_cast<double>(mono[i]) * mono[i];
        }
        // Two silent renders would match perfectly, so the kick must also be shown to have
        // sounded.
        EXPECT_GT(energy, 0.1) << blockSize;
    }
}

TEST_F(ProcessorTest, FirstSoundAppearsExactlyAtTheReportedLatency)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        processor->prepareToPlay(rate, 256);
        const int latency = processor->getLatencySamples();
        juce::AudioBuffer<float> buffer(2, 256);
        // Stays -1 if nothing sounds within the four blocks, 1024 samples, and then fails the
        // comparison. The search ends at the first non-zero sample, so the kick is still sounding
        // when the next rate is prepared.
        int first = -1;
        for (int block = 0; block < 4 && first < 0; ++block)
        {
            auto midi = block == 0 ? noteOns({ { 0, 100 } }) : juce::MidiBuffer();
            processor->processBlock(buffer, midi);
            for (int i = 0; i < 256 && first < 0; ++i)
                if (buffer.getSample(0, i) != 0.0f || buffer.getSample(1, i) != 0.0f)
                    first = block * 256 + i;
        }
        EXPECT_EQ(first, latency) << rate;
    }
}

namespace
{
// One kick from a note at the first sample, rendered in blocks of `block` for `samples` samples;
// both channels, one after the other.
std::vector<float> renderKickInBlocks(KarunAudioProcessor& p, int block, int samples)
{
    // The left channel fills the first half and the right the second, so an index below `samples`
    // is also a time in samples.
    std::vector<float> out(static_cast<std::size_t>(2 * samples));
    juce::AudioBuffer<float> buffer(2, block);
    for (int start = 0; start < samples; start += block)
    {
        auto midi = start == 0 ? noteOns({ { 0, 100 } }) : juce::MidiBuffer();
        p.processBlock(buffer, midi);
        // The processor is given whole blocks throughout; only the copy is cut. At 192 kHz, 23040
        // samples in blocks of 1024 need 23 blocks, and just 512 samples of the last are kept.
        const int n = std::min(block, samples - start);
        for (int ch = 0; ch < 2; ++ch)
            std::copy_n(buffer.getReadPointer(ch), n, out.begin() + ch * samples + start);
    }
    return out;
}

// The level of each frame of `frameSamples`, in dB.
std::vector<double> frameLevels(const std::vector<float>& samples, int frameSamples)
{
    std::vector<double> levels;
    // An incomplete frame at the end is dropped. A frame may span the seam between the two
    // channels, which does no harm as long as both renders compared are cut the same way.
    for (std::size_t start = 0; start + static_cast<std::size_t>(frameSamples) <= samples.size();
         start += static_cast<std::size_t>(frameSamples))
    {
        double sum = 0.0;
        for (int i = 0; i < frameSamples; ++i)
            sum += static_cast<double>(samples[start + static_cast<std::size_t>(i)]) *
                   samples[start + static_cast<std::size_t>(i)];
        // The tiny offset turns silence into -300 dB. Without it the logarithm would give minus
        // infinity, and the difference of two silent frames would not be a number.
        levels.push_back(10.0 * std::log10(sum / frameSamples + 1e-30));
    }
    return levels;
}
} // namespace

// A host that changes its sample rate and block size again and again without releasing first, with
// a kick still sounding at each change: the output stays finite, the latency is that of the new
// rate, and a kick afterwards sounds as a fresh instance's does at that rate and block size. (Not
// to the bit: each kick takes new noise, and a fresh instance has fired none before.)
TEST_F(ProcessorTest, RateAndBlockChangesWithoutAReleaseSoundLikeAFreshInstance)
{
    constexpr double kKickSeconds = 0.12;
    constexpr double kFrameSeconds = 0.005;
    constexpr double kLevelToleranceDb = 1.0;
    constexpr double kQuietDb = -80.0; // frames below this are the tail's noise floor
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blocks[] = { 32, 64, 128, 256, 512, 1024 };
    for (const double rate : rates)
        for (const int block : blocks)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, blocks of " << block);
            const int samples = static_cast<int>(rate * kKickSeconds);
            const int frame = static_cast<int>(rate * kFrameSeconds);
            // No releaseResources before this, and the kick from the previous round is still in
            // the engine. Anything left of it would sound before the latency has passed or raise
            // the frame levels.
            processor->prepareToPlay(rate, block);
            KarunAudioProcessor fresh;
            fresh.prepareToPlay(rate, block);
            EXPECT_EQ(processor->getLatencySamples(), fresh.getLatencySamples());

            const auto played = renderKickInBlocks(*processor, block, samples);
            EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](float v) { return std::isfinite(v); }));
            // The search begins in the left channel, so the distance found is the latency only if
            // the left channel sounds and nothing comes before the kick.
            const auto first = std::find_if(played.begin(), played.end(), [](float v) { return v != 0.0f; });
            EXPECT_EQ(first - played.begin(), processor->getLatencySamples());

            const auto heard = frameLevels(played, frame);
            const auto expected = frameLevels(renderKickInBlocks(fresh, block, samples), frame);
            ASSERT_EQ(heard.size(), expected.size());
            double worst = 0.0;
            // One loud side is enough for a frame to count, so a kick missing from one render or a
            // remnant heard in only one is caught; frames quiet in both are skipped.
            for (std::size_t i = 0; i < heard.size(); ++i)
                if (expected[i] > kQuietDb || heard[i] > kQuietDb)
                    worst = std::max(worst, std::fabs(heard[i] - expected[i]));
            EXPECT_LT(worst, kLevelToleranceDb);
        }
}

TEST_F(ProcessorTest, ProcessBlockNeverAllocates)
{
    // Also while following a playing transport that jumps about, as loops and seeks do.
    TestPlayHead head;
    head.playing = true;
    head.samples = 0;
    // Hosts may send blocks longer than they prepared for; those must not allocate either.
    struct Run
    {
        int channels;
        bool withTransport;
        int prepared;
        int longestBlock;
    };
    const Run runs[] = { { 2, false, 1024, 1024 }, { 1, false, 1024, 1024 }, { 2, true, 1024, 1024 },
                         { 1, false, 64, 4096 },   { 1, true, 64, 4096 },    { 2, false, 64, 4096 } };
    for (const auto& [channels, withTransport, prepared, longestBlock] : runs)
    {
        // Runs without transport clear the pointer. The last run is one of these, so the processor
        // does not keep the address of `head`, which is destroyed before the fixture.
        processor->setPlayHead(withTransport ? &head : nullptr);
        processor->prepareToPlay(48000.0, prepared);
        juce::AudioBuffer<float> buffer(channels, longestBlock);
        juce::MidiBuffer midi;
        midi.ensureSize(4096);

        long allocations = 0;
        for (int block = 0; block < 200; ++block)
        {
            // Lengths run from 1 to longestBlock in uneven steps: block 0 has 1 sample, block 1
            // has 38 and block 2 has 75, already more than a preparation for 64.
            const int n = 1 + (block * 37) % longestBlock;
            midi.clear();
            // Positions reach 200 whatever the length, so short blocks also go through the
            // clamping; block 0 has five notes for a single sample.
            if (block % 7 == 0)
                for (int i = 0; i < 5; ++i)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 30 + i, static_cast<juce::uint8>(100)), i * 50);
            if (block % 11 == 0)
                processor->triggerPending = true;
            // Every 13th block moves the transport: to -700 at block 0, before the start of the
            // song, and to 1299339 at block 13. Otherwise it advances by the block's length.
            juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), channels, n);
            *head.samples = block % 13 == 0 ? static_cast<juce::int64>(block) * 100003 - 700 : *head.samples + n;
            // Created only once the block, its MIDI and the transport are set up, so the test's
            // own work stays out of the count.
            AllocationCounter counter;
            processor->processBlock(view, midi);
            allocations += counter.count();
        }
        EXPECT_EQ(allocations, 0) << channels << " channels" << (withTransport ? ", playing" : "") << ", blocks to "
                                  << longestBlock << " prepared for " << prepared;
    }
}

// The editor's undo history listens to every parameter; what reaches it from the audio thread (a host's
// automation, set as the VST3 wrapper sets it there) must allocate nothing, with steps recorded or not.
TEST_F(ProcessorTest, HostAutomationOnTheAudioThreadAllocatesNothingWithAHistory)
{
    // Two loads and one undo leave one step on each side, so the history holds both undo and redo
    // steps while the automation arrives.
    processor->presets.load(3);
    processor->presets.load(7);
    processor->presets.history().undo();
    ASSERT_TRUE(processor->presets.history().canUndo());
    ASSERT_TRUE(processor->presets.history().canRedo());

    processor->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    auto& params = processor->getParameters();
    long allocations = 0;
    // A thread of its own is needed, since the same calls on the test's thread would not look like
    // automation from the audio thread.
    std::thread audio(
        [&]
        {
            for (int block = 0; block < 100; ++block)
            {
                AllocationCounter counter;
                // Cycles through the parameters, starting over if there are fewer than 100, with
                // values from 0.0 to 0.9.
                auto* param = params[block % params.size()];
                param->setValueNotifyingHost(static_cast<float>(block % 10) / 10.0f);
                // A gesture started on the audio thread is no editor edit: ignored without allocating.
                param->beginChangeGesture();
                param->endChangeGesture();
                processor->processBlock(buffer, midi);
                allocations += counter.count();
            }
        });
    // The thread writes `allocations` without a lock; joining first is what makes reading it here
    // well defined.
    audio.join();
    EXPECT_EQ(allocations, 0);
    // Still the single step left after the undo: neither the values nor the gestures from the
    // audio thread were recorded.
    EXPECT_EQ(processor->presets.history().undoCount(), 1u);
}
