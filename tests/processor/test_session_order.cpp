// A session whose sound came from a host's program choice and was edited since, reopened in a
// fresh instance: the host announces the program and restores the state in any order, and the
// user bank file may have changed on disk in between. The sound and the program must be the saved.

#include "ProcessorFixture.h"

#include "common/AllocationCounter.h"

#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kKickBlocks = 24;
constexpr int kSlot = 3;
constexpr int kFactoryProgram = 7;

// One kick from a freshly prepared engine, as the host hears it.
std::vector<float> renderKick(KarunAudioProcessor& p)
{
    p.prepareToPlay(kRate, kBlock);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer(2, kBlock);
    for (int block = 0; block < kKickBlocks; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(100)), 0);
        p.processBlock(buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            out.insert(out.end(), buffer.getReadPointer(channel), buffer.getReadPointer(channel) + kBlock);
    }
    return out;
}

std::vector<float> hostValues(KarunAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back(param->getValue());
    return values;
}

// What another instance does to the user slot the session used, after the save.
enum class Disk
{
    Unchanged,
    Replaced,
    Deleted
};

struct SessionCase
{
    const char* name;
    int program;
    Disk disk;
};

struct OrderCase
{
    const char* name;
    const char* steps; // P: the host's program call, S: the state restore
    // The host queues what the plug-in reports during a program call for its next block, which
    // comes after the steps (Ardour).
    bool queuesReports;
};

const SessionCase kSessions[] = {
    { "Factory", kFactoryProgram, Disk::Unchanged },
    { "UserSlot", kNumFactoryPresets + kSlot, Disk::Unchanged },
    { "UserSlotReplacedOnDisk", kNumFactoryPresets + kSlot, Disk::Replaced },
    { "UserSlotDeletedOnDisk", kNumFactoryPresets + kSlot, Disk::Deleted },
};

const OrderCase kOrders[] = {
    { "ProgramThenState", "PS", false },
    { "StateThenProgram", "SP", false },
    { "ProgramStateProgramState", "PSPS", false },
    { "StateProgramStateProgram", "SPSP", false },
    { "ProgramThenStateReportsQueued", "PS", true },
    { "StateThenProgramReportsQueued", "SP", true },
    { "ProgramStateProgramStateReportsQueued", "PSPS", true },
    { "StateProgramStateProgramReportsQueued", "SPSP", true },
};

// What the processor reports to its wrapper, by parameter index.
struct Reports : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        values[index] = value;
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> values;
};

// The steps of `order` on a reopened processor; returns what its program calls reported.
std::map<int, float> runSteps(KarunAudioProcessor& p, const char* steps, int program, const juce::MemoryBlock& state)
{
    Reports reports;
    for (const char* step = steps; *step != '\0'; ++step)
    {
        if (*step == 'P')
        {
            // The VST3 wrapper passes on what the processor reports outside a restore only.
            p.addListener(&reports);
            p.setCurrentProgram(program);
            p.removeListener(&reports);
        }
        else
        {
            p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        }
    }
    return reports.values;
}

// Sets every reported value again, as the host's next block does.
void deliver(KarunAudioProcessor& p, const std::map<int, float>& reported)
{
    for (const auto& [index, value] : reported)
        p.getParameters()[index]->setValueNotifyingHost(value);
}

void PrintTo(const SessionCase& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.steps;
}

using OrderParam = std::tuple<SessionCase, OrderCase>;

std::string caseName(const ::testing::TestParamInfo<OrderParam>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

class SessionOrderTest : public ::testing::TestWithParam<OrderParam>
{
protected:
    SessionOrderTest()
    {
        useTemporaryHome();
        presetFolder().deleteRecursively();
    }
};
} // namespace

TEST_P(SessionOrderTest, ReopensWithTheSavedSoundAndProgram)
{
    const auto& [session, order] = GetParam();
    juce::MemoryBlock state;
    std::vector<float> savedSound, savedValues;
    {
        KarunAudioProcessor saving;
        saving.presets.apply(12);
        saving.presets.storeToSlot(kSlot, "MINE");
        // The host's program list, then a few knobs.
        saving.setCurrentProgram(session.program);
        ASSERT_EQ(saving.getCurrentProgram(), session.program);
        for (const char* id : { "l1_tune", "l2_decay", "od_drive", "l1_mute" })
        {
            auto& param = *saving.apvts.getParameter(id);
            param.setValueNotifyingHost(param.getValue() > 0.5f ? 0.2f : 0.8f);
        }
        saving.getStateInformation(state);
        savedValues = hostValues(saving);
        savedSound = renderKick(saving);
    }
    if (session.disk != Disk::Unchanged)
    {
        KarunAudioProcessor other;
        if (session.disk == Disk::Replaced)
        {
            other.presets.apply(40);
            other.presets.storeToSlot(kSlot, "SOMEONE ELSE");
        }
        else
        {
            other.presets.clearSlot(kSlot);
        }
    }

    KarunAudioProcessor reopened;
    const auto reported = runSteps(reopened, order.steps, session.program, state);
    if (order.queuesReports)
        deliver(reopened, reported);

    const auto sound = renderKick(reopened);
    // The audio thread hands what it put back to the message thread, whose timer tells the host.
    reopened.midiLearn.update();
    EXPECT_EQ(reopened.getCurrentProgram(), session.program);
    EXPECT_EQ(hostValues(reopened), savedValues);
    EXPECT_TRUE(sound == savedSound) << "the reopened session sounds different";
}

INSTANTIATE_TEST_SUITE_P(Orders, SessionOrderTest,
                         ::testing::Combine(::testing::ValuesIn(kSessions), ::testing::ValuesIn(kOrders)), caseName);

// Only the host's announcement of the restored program is passed over: any other program call, or
// the same one once the sound has moved or played, loads the preset.
TEST_F(ProcessorTest, ProgramCallsAfterARestoreLoadThePresetOnceTheSessionIsUnderWay)
{
    struct Case
    {
        const char* what;
        void (*between)(KarunAudioProcessor&);
        int program;
        bool loads;
    };
    const Case cases[] = {
        { "the restored program, right after", [](KarunAudioProcessor&) {}, kFactoryProgram, false },
        { "another program", [](KarunAudioProcessor&) {}, 30, true },
        { "the restored program after a block played",
          [](KarunAudioProcessor& p)
          {
              juce::AudioBuffer<float> buffer(2, kBlock);
              juce::MidiBuffer midi;
              p.processBlock(buffer, midi);
          },
          kFactoryProgram, true },
        { "the restored program after an edit",
          [](KarunAudioProcessor& p) { p.apvts.getParameter("cp_ratio")->setValueNotifyingHost(0.9f); },
          kFactoryProgram, true },
        { "the restored program after another program call", [](KarunAudioProcessor& p) { p.setCurrentProgram(30); },
          kFactoryProgram, true },
        { "the restored program after a second call",
          [](KarunAudioProcessor& p) { p.setCurrentProgram(kFactoryProgram); }, kFactoryProgram, true },
    };
    processor->setCurrentProgram(kFactoryProgram);
    set("l1_tune", 61.0f);
    juce::MemoryBlock state;
    processor->getStateInformation(state);

    for (const auto& c : cases)
    {
        KarunAudioProcessor reopened;
        reopened.prepareToPlay(kRate, kBlock);
        reopened.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        c.between(reopened);
        reopened.setCurrentProgram(c.program);

        KarunAudioProcessor reference;
        reference.setCurrentProgram(c.program);
        const auto expected = c.loads ? hostValues(reference) : hostValues(*processor);
        EXPECT_EQ(hostValues(reopened), expected) << c.what;
        EXPECT_EQ(reopened.getCurrentProgram(), c.program) << c.what;
    }
}

// The block that puts the restored values back over what the host handed back allocates nothing;
// a value the host set to anything else since the restore is the host's and stays.
TEST_F(ProcessorTest, RestoredValuesReturnOverQueuedReportsWithoutAllocating)
{
    processor->setCurrentProgram(kFactoryProgram);
    set("l1_tune", 61.0f);
    set("od_drive", 0.1f);
    juce::MemoryBlock state;
    processor->getStateInformation(state);

    KarunAudioProcessor reopened;
    reopened.prepareToPlay(kRate, kBlock);
    auto reported = runSteps(reopened, "PS", kFactoryProgram, state);
    const int driveIndex = findParamIndex("od_drive");
    ASSERT_TRUE(reported.count(driveIndex) == 1);
    reported[driveIndex] = 0.6f; // automation of the host's own, not a report
    deliver(reopened, reported);

    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    long allocations = 0;
    {
        AllocationCounter counter;
        reopened.processBlock(buffer, midi);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    // The engine plays it from this block (the order table's renders); the message thread's timer then
    // sets the parameter, which the host hears.
    reopened.midiLearn.update();
    EXPECT_NEAR(reopened.apvts.getRawParameterValue("l1_tune")->load(), 61.0f, 1e-3f);
    EXPECT_EQ(reopened.apvts.getParameter("od_drive")->getValue(), 0.6f);
}
