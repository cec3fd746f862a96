#include "ProcessorFixture.h"

#include "common/AllocationCounter.h"
#include "presets/EditHistory.h"
#include "presets/UserSettings.h"

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kBlock = 256;

// What the host hears of one parameter: value changes and gestures, in order.
class HostLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostLog(juce::AudioProcessorParameter& p) : param(p) { param.addListener(this); }
    ~HostLog() override { param.removeListener(this); }

    std::vector<std::string> entries;

private:
    void parameterValueChanged(int, float value) override { entries.push_back("value " + std::to_string(value)); }
    void parameterGestureChanged(int, bool starting) override { entries.push_back(starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& param;
};

juce::MidiBuffer controllers(std::initializer_list<std::pair<int, int>> moves, int channel = 1)
{
    juce::MidiBuffer midi;
    int at = 0;
    for (const auto& [controller, value] : moves)
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, controller, value), at++);
    return midi;
}

class MidiLearnTest : public ProcessorTest
{
protected:
    MidiLearnTest() { processor->prepareToPlay(48000.0, kBlock); }

    // The settings file carries a map into the next test's new instance otherwise.
    ~MidiLearnTest() override { userSettingsFile().deleteFile(); }

    MidiLearn& learn() { return processor->midiLearn; }

    void play(juce::MidiBuffer midi, KarunAudioProcessor* p = nullptr)
    {
        auto& target = p != nullptr ? *p : *processor;
        juce::AudioBuffer<float> buffer(2, kBlock);
        target.processBlock(buffer, midi);
    }

    // Plays the controllers and lets the message thread hand them on, as its timer does.
    void playAndUpdate(std::initializer_list<std::pair<int, int>> moves, KarunAudioProcessor* p = nullptr)
    {
        auto& target = p != nullptr ? *p : *processor;
        play(controllers(moves), &target);
        target.midiLearn.update();
    }

    // Learns `controller` for `id` through the audio thread's path.
    void map(const char* id, int controller)
    {
        learn().learn(paramIndex(id));
        playAndUpdate({ { controller, 0 } });
        ASSERT_EQ(learn().controllerOf(paramIndex(id)), controller) << id;
    }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock blob;
        processor->getStateInformation(blob);
        return blob;
    }
};
} // namespace

TEST_F(MidiLearnTest, ALearnedControllerMovesItsParameterOverTheWholeRange)
{
    struct Case
    {
        const char* id;
        int value;
        float expected; // plain
    };
    const Case cases[] = {
        { "l1_tune", 0, 30.0f },
        { "l1_tune", 127, 90.0f },
        { "l2_tune", 0, 60.0f },
        { "l2_tune", 127, 420.0f },
        { "bc_cutoff", 127, 20000.0f },
        { "master", 0, -24.0f },
        { "od_mode", 0, 0.0f },
        { "od_mode", 64, 2.0f },
        { "od_mode", 127, 3.0f },
        // A switch flips at the middle.
        { "l1_mute", 63, 0.0f },
        { "l1_mute", 64, 1.0f },
        { "l1_mute", 127, 1.0f },
    };
    for (const auto& c : cases)
    {
        map(c.id, 21);
        // Away from the value, so that every case moves.
        param(c.id).setValueNotifyingHost(c.value < 64 ? 0.9f : 0.1f);
        playAndUpdate({ { 21, c.value } });
        EXPECT_NEAR(raw(c.id), c.expected, 1e-4f * std::abs(c.expected) + 1e-5f) << c.id << " at " << c.value;
        learn().forget(paramIndex(c.id));
    }
}

TEST_F(MidiLearnTest, TheHostHearsEachControllerAsAGesture)
{
    map("od_drive", 74);
    HostLog host(param("od_drive"));
    playAndUpdate({ { 74, 0 }, { 74, 127 } }); // one block: the latest value counts
    EXPECT_EQ(host.entries, (std::vector<std::string> { "begin", "value " + std::to_string(1.0f), "end" }));

    // Another controller, or the same number as a channel mode message, moves nothing.
    host.entries.clear();
    playAndUpdate({ { 75, 5 }, { 123, 0 } });
    EXPECT_TRUE(host.entries.empty());
}

// The block a controller arrives in plays its value already, before the message thread has set it.
TEST_F(MidiLearnTest, TheEngineHearsAControllerInTheBlockItArrivesIn)
{
    map("master", 7);
    const auto peakWith = [this](int value)
    {
        processor->prepareToPlay(48000.0, kBlock); // a fresh engine for each kick
        auto midi = controllers({ { 7, value } });
        midi.addEvent(juce::MidiMessage::noteOn(1, 36, 1.0f), 0);
        juce::AudioBuffer<float> buffer(2, kBlock);
        processor->processBlock(buffer, midi);
        return buffer.getMagnitude(0, 0, kBlock);
    };
    const float louder = peakWith(64);
    const float quiet = peakWith(0);
    ASSERT_GT(quiet, 0.0f);
    // -8.9 dB against -24 dB; the parameter itself has not moved yet.
    EXPECT_NEAR(juce::Decibels::gainToDecibels(louder / quiet), 30.0f * 64.0f / 127.0f, 0.5f);
    learn().update();
    EXPECT_FLOAT_EQ(raw("master"), -24.0f);
}

TEST_F(MidiLearnTest, LearningTakesTheNextControllerAndCanBeCancelled)
{
    const int tune = paramIndex("l1_tune");
    learn().learn(tune);
    EXPECT_EQ(learn().learningRow(), tune);
    // Channel mode messages (all notes off) are not learnt.
    playAndUpdate({ { 123, 0 } });
    EXPECT_EQ(learn().learningRow(), tune);
    playAndUpdate({ { 16, 40 }, { 17, 40 } });
    EXPECT_EQ(learn().learningRow(), kNoController);
    EXPECT_EQ(learn().controllerOf(tune), 16);

    // Cancelled, the next controller maps nothing.
    const int decay = paramIndex("l1_decay");
    learn().learn(decay);
    learn().cancelLearning();
    playAndUpdate({ { 18, 40 } });
    EXPECT_EQ(learn().controllerOf(decay), kNoController);
}

TEST_F(MidiLearnTest, SeveralParametersShareAControllerAndEachChangeIsOneUndoStep)
{
    auto& history = processor->presets.history();
    const auto before = history.undoCount();
    map("l1_drive", 30);
    map("l2_drive", 30);
    learn().forget(paramIndex("l1_drive"));
    EXPECT_EQ(history.undoCount(), before + 3);

    playAndUpdate({ { 30, 127 } });
    EXPECT_FLOAT_EQ(raw("l2_drive"), 1.0f);
    EXPECT_LT(raw("l1_drive"), 1.0f) << "forgotten";

    history.undo(); // the forget
    EXPECT_EQ(learn().controllerOf(paramIndex("l1_drive")), 30);
    playAndUpdate({ { 30, 0 } });
    EXPECT_FLOAT_EQ(raw("l1_drive"), 0.0f);
    EXPECT_FLOAT_EQ(raw("l2_drive"), 0.0f);
    history.undo(); // the second learn
    EXPECT_EQ(learn().controllerOf(paramIndex("l2_drive")), kNoController);
    history.redo();
    EXPECT_EQ(learn().controllerOf(paramIndex("l2_drive")), 30);
    EXPECT_EQ(history.undoCount(), before + 2);
}

TEST_F(MidiLearnTest, TheStateKeepsTheMapAndAnOlderStateMapsNothing)
{
    map("l1_tune", 74);
    map("od_mode", 74);
    map("master", 7);
    const auto blob = state();
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("midiMap"), "l1_tune=74 od_mode=74 master=7");

    userSettingsFile().deleteFile(); // the map comes from the state alone
    KarunAudioProcessor restored;
    restored.prepareToPlay(48000.0, kBlock);
    EXPECT_EQ(restored.midiLearn.controllerOf(paramIndex("l1_tune")), kNoController);
    restored.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(restored.midiLearn.map(), learn().map());
    playAndUpdate({ { 74, 127 } }, &restored);
    EXPECT_FLOAT_EQ(restored.apvts.getRawParameterValue("l1_tune")->load(), 90.0f);
    EXPECT_FLOAT_EQ(restored.apvts.getRawParameterValue("od_mode")->load(), 3.0f);
    // Not carried into the live tree, where JUCE would save it as a parameter's property.
    EXPECT_FALSE(restored.apvts.state.hasProperty("midiMap"));

    // A state saved before MIDI learn, or without a map: nothing mapped, whatever this instance had.
    xml->removeAttribute("midiMap");
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary(*xml, older);
    restored.setStateInformation(older.getData(), static_cast<int>(older.getSize()));
    EXPECT_FALSE(hasAnyController(restored.midiLearn.map()));
    juce::MemoryBlock resaved;
    restored.getStateInformation(resaved);
    EXPECT_FALSE(juce::AudioProcessor::getXmlFromBinary(resaved.getData(), static_cast<int>(resaved.getSize()))
                     ->hasAttribute("midiMap"));

    // Text from anywhere: the pairs that make sense are kept.
    xml->setAttribute("midiMap", "l1_tune=74 nosuch=3 master=120 l2_tune=x od_drive= =4 l3_vol=-1 cp_ratio=119");
    juce::MemoryBlock odd;
    juce::AudioProcessor::copyXmlToBinary(*xml, odd);
    restored.setStateInformation(odd.getData(), static_cast<int>(odd.getSize()));
    EXPECT_EQ(controllerMapText(restored.midiLearn.map()), "l1_tune=74 cp_ratio=119");
}

TEST_F(MidiLearnTest, ANewInstanceStartsWithTheLastMapAndADamagedSettingsFileIsKeptAside)
{
    map("st_wet", 91);
    {
        KarunAudioProcessor next;
        EXPECT_EQ(next.midiLearn.controllerOf(paramIndex("st_wet")), 91);
    }
    // The editor's size shares the file: both entries stay.
    writeEditorWidthSetting(1500);
    EXPECT_EQ(readEditorWidthSetting(), 1500);
    EXPECT_EQ(controllerMapText(readControllerMapSetting()), "st_wet=91");

    const auto folder = userSettingsFile().getParentDirectory();
    for (const auto& damaged : { juce::String("<KarunSettings midiMap=\"st_wet=91"), juce::String("\x01\x02garbage"),
                                 juce::String("<OtherThing midiMap=\"st_wet=91\"/>") })
    {
        for (const auto& old : folder.findChildFiles(juce::File::findFiles, false, "user_settings.unreadable-*"))
            old.deleteFile();
        ASSERT_TRUE(userSettingsFile().replaceWithText(damaged));
        KarunAudioProcessor next;
        next.prepareToPlay(48000.0, kBlock);
        EXPECT_FALSE(hasAnyController(next.midiLearn.map())) << damaged;

        // The next change replaces the file, and the damaged one is kept beside it as it was.
        next.midiLearn.learn(paramIndex("st_time"));
        playAndUpdate({ { 92, 1 } }, &next);
        EXPECT_EQ(controllerMapText(readControllerMapSetting()), "st_time=92") << damaged;
        const auto aside = folder.findChildFiles(juce::File::findFiles, false, "user_settings.unreadable-*");
        ASSERT_EQ(aside.size(), 1) << damaged;
        EXPECT_EQ(aside.getFirst().loadFileAsString(), damaged);
        aside.getFirst().deleteFile();
    }
}

// Controllers, learning and the hand-over to the message thread allocate nothing on the audio thread.
TEST_F(MidiLearnTest, TheAudioThreadAllocatesNothingWithControllersMapped)
{
    for (int row = 0; row < kNumParams; ++row)
    {
        learn().learn(row);
        playAndUpdate({ { row % 8, 0 } });
    }
    learn().learn(paramIndex("l1_tune")); // listening too

    std::vector<juce::MidiBuffer> blocks;
    for (int block = 0; block < 50; ++block)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < 16; ++i)
            midi.addEvent(juce::MidiMessage::controllerEvent(1 + i % 16, (block + i) % 10, (block * 7 + i) % 128), i);
        midi.addEvent(juce::MidiMessage::noteOn(1, 36, 1.0f), 3);
        blocks.push_back(midi);
    }
    juce::AudioBuffer<float> buffer(2, kBlock);
    long allocations = 0;
    std::thread audio(
        [&]
        {
            for (auto& midi : blocks)
            {
                AllocationCounter counter;
                processor->processBlock(buffer, midi);
                allocations += counter.count();
            }
        });
    audio.join();
    EXPECT_EQ(allocations, 0);

    // The values did reach the message thread.
    learn().update();
    EXPECT_NE(learn().learningRow(), paramIndex("l1_tune")) << "a controller arrived while listening";
}
