// The built VST3 bundle as a host loads and drives it, through JUCE's own VST3 hosting: a session
// whose sound came from the host's program list and was edited since, reopened with the program
// call and the state in every order, the user bank file as it was or changed on disk in between.

#include "common/TempHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kKickBlocks = 24;
constexpr int kFactoryProgram = 7;
constexpr int kUserProgram = 103; // user slot 3
constexpr int kDispatchMs = 40;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // The bundle folder: the binary sits in Contents/<architecture>.
    const auto bundle = juce::File(KARUN_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    format.findAllTypesForFile(types, bundle.getFullPathName());
    if (types.isEmpty())
        return {};
    juce::String error;
    auto instance = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
    if (instance != nullptr)
        instance->prepareToPlay(kRate, kBlock);
    return instance;
}

// Lets the host deliver what it queued for the plug-in's edit controller.
void dispatch()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kDispatchMs);
}

void silentBlocks(juce::AudioPluginInstance& p, int count)
{
    juce::AudioBuffer<float> buffer(2, kBlock);
    for (int i = 0; i < count; ++i)
    {
        juce::MidiBuffer midi;
        p.processBlock(buffer, midi);
        dispatch();
    }
}

// One kick from a freshly activated plug-in.
std::vector<float> renderKick(juce::AudioPluginInstance& p)
{
    p.releaseResources();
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

juce::File bankFile()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("DrevikAudio")
        .getChildFile("KARUN")
        .getChildFile("user_presets.xml");
}

void writeBank(const juce::String& presets)
{
    ASSERT_TRUE(bankFile().getParentDirectory().createDirectory());
    ASSERT_TRUE(bankFile().replaceWithText("<KarunUserBank>" + presets + "</KarunUserBank>"));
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
};

void PrintTo(const SessionCase& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.steps;
}

const SessionCase kSessions[] = {
    { "Factory", kFactoryProgram, Disk::Unchanged },
    { "UserSlot", kUserProgram, Disk::Unchanged },
    { "UserSlotReplacedOnDisk", kUserProgram, Disk::Replaced },
    { "UserSlotDeletedOnDisk", kUserProgram, Disk::Deleted },
};

const OrderCase kOrders[] = {
    { "ProgramThenState", "PS" },
    { "StateThenProgram", "SP" },
    { "ProgramStateProgramState", "PSPS" },
    { "StateProgramStateProgram", "SPSP" },
};

using OrderParam = std::tuple<SessionCase, OrderCase>;

std::string caseName(const ::testing::TestParamInfo<OrderParam>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// What the plug-in reports to the host while the program call runs: the values a host that queues
// them for the audio thread (as Ardour does) hands the processor with its next block.
struct ReportedValues : juce::AudioProcessorParameter::Listener
{
    explicit ReportedValues(juce::AudioPluginInstance& p) : plugin(p)
    {
        for (auto* param : plugin.getParameters())
            param->addListener(this);
    }

    ~ReportedValues() override
    {
        for (auto* param : plugin.getParameters())
            param->removeListener(this);
    }

    void parameterValueChanged(int index, float value) override { values[index] = value; }
    void parameterGestureChanged(int, bool) override {}

    juce::AudioPluginInstance& plugin;
    std::map<int, float> values;
};

// A fresh home whose user bank holds slot 3.
template <typename Base>
class Vst3Fixture : public Base
{
protected:
    Vst3Fixture()
    {
        useTemporaryHome();
        writeBank("<Preset slot=\"3\" name=\"MINE\" p_l1_tune=\"44.0\" p_l2_decay=\"90.0\" p_od_drive=\"0.3\"/>");
    }

    juce::ScopedJuceInitialiser_GUI gui;
};

using Vst3SessionTest = Vst3Fixture<::testing::TestWithParam<OrderParam>>;
using Vst3ProgramTest = Vst3Fixture<::testing::Test>;

// The kick of a fresh instance after the host's program call, once it has played `kicksBefore`.
std::vector<float> kickOfProgram(int program, int kicksBefore)
{
    auto fresh = loadPlugin();
    if (fresh == nullptr)
        return {};
    fresh->setCurrentProgram(program);
    silentBlocks(*fresh, 2);
    for (int kick = 0; kick < kicksBefore; ++kick)
        renderKick(*fresh);
    return renderKick(*fresh);
}
} // namespace

TEST_P(Vst3SessionTest, ReopensWithTheSavedSoundAndProgram)
{
    const auto& [session, order] = GetParam();
    auto saving = loadPlugin();
    ASSERT_NE(saving, nullptr);
    silentBlocks(*saving, 1);
    saving->setCurrentProgram(session.program);
    silentBlocks(*saving, 2);
    ASSERT_EQ(saving->getCurrentProgram(), session.program);
    // A few knobs, as the host's generic editor moves them.
    auto& params = saving->getParameters();
    for (int index : { 0, 3, 11, 20 })
    {
        params[index]->beginChangeGesture();
        params[index]->setValueNotifyingHost(params[index]->getValue() > 0.5f ? 0.25f : 0.75f);
        params[index]->endChangeGesture();
    }
    silentBlocks(*saving, 2);
    juce::MemoryBlock state;
    saving->getStateInformation(state);
    const auto savedSound = renderKick(*saving);
    saving.reset();

    if (session.disk == Disk::Replaced)
        writeBank("<Preset slot=\"3\" name=\"SOMEONE ELSE\" p_l1_tune=\"70.0\" p_rb_amount=\"0.8\"/>");
    else if (session.disk == Disk::Deleted)
        writeBank({});

    auto reopened = loadPlugin();
    ASSERT_NE(reopened, nullptr);
    std::map<int, float> echoes;
    for (const char* step = order.steps; *step != '\0'; ++step)
    {
        if (*step == 'P')
        {
            ReportedValues reported(*reopened);
            reopened->setCurrentProgram(session.program);
            dispatch();
            for (const auto& [index, value] : reported.values)
                echoes[index] = value;
        }
        else
        {
            reopened->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            dispatch();
        }
    }
    // The host's queue reaches the processor only now, after the restore.
    for (const auto& [index, value] : echoes)
        reopened->getParameters()[index]->setValueNotifyingHost(value);
    silentBlocks(*reopened, 3);

    const auto sound = renderKick(*reopened);
    EXPECT_EQ(reopened->getCurrentProgram(), session.program);
    EXPECT_TRUE(sound == savedSound) << "the reopened session sounds different";
}

INSTANTIATE_TEST_SUITE_P(Orders, Vst3SessionTest,
                         ::testing::Combine(::testing::ValuesIn(kSessions), ::testing::ValuesIn(kOrders)), caseName);

// Once the reopened session has played, the host's program list loads what the user picks, the
// session's own program included.
TEST_F(Vst3ProgramTest, AProgramPickedLaterInTheSessionLoads)
{
    auto saving = loadPlugin();
    ASSERT_NE(saving, nullptr);
    saving->setCurrentProgram(kUserProgram);
    silentBlocks(*saving, 2);
    saving->getParameters()[0]->setValueNotifyingHost(0.9f);
    silentBlocks(*saving, 2);
    juce::MemoryBlock state;
    saving->getStateInformation(state);
    saving.reset();

    auto reopened = loadPlugin();
    ASSERT_NE(reopened, nullptr);
    reopened->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    reopened->setCurrentProgram(kUserProgram);
    silentBlocks(*reopened, 2);

    int kicksBefore = 0;
    for (int program : { kFactoryProgram, kUserProgram })
    {
        reopened->setCurrentProgram(program);
        silentBlocks(*reopened, 2);
        EXPECT_EQ(reopened->getCurrentProgram(), program);
        // Each kick has noise of its own (a count of triggers): the reference plays as many first.
        EXPECT_TRUE(renderKick(*reopened) == kickOfProgram(program, kicksBefore++))
            << "program " << program << " did not load";
    }
}
