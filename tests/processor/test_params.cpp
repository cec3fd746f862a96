#include "ProcessorFixture.h"

#include <cmath>

namespace
{
struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

// Every value-text example of the parameter table, plus the rounding edges.
const TextCase kTextCases[] = {
    { "l1_drive", 0.25f, "25 %" },       { "l3_tune", 3500.0f, "3.50 kHz" },
    { "l1_tune", 48.0f, "48 Hz" },       { "l1_penv", 24.0f, "+24.0 st" },
    { "cp_attack", 8.0f, "8.0 ms" },     { "st_time", 250.0f, "250 ms" },
    { "l1_decay", 0.55f, "550 ms" },     { "l1_decay", 2.5f, "2.50 s" },
    { "l1_phase", 90.0f, "90\xc2\xb0" }, { "l1_vol", 0.0f, "-inf dB" },
    { "l1_vol", 0.85f, "-1.4 dB" },      { "l1_vol", 1.0f, "0.0 dB" },
    { "l1_vol", 1.25f, "1.9 dB" },       { "l1_vol", 0.001f, "-60.0 dB" },
    { "lm_drive", 3.0f, "+3.0 dB" },     { "cp_thresh", -10.0f, "-10.0 dB" },
    { "eq_low", 0.0f, "0.0 dB" },        { "eq_low", 3.0f, "+3.0 dB" },
    { "eq_low", -3.0f, "-3.0 dB" },      { "l1_pan", -0.5f, "L50" },
    { "l1_pan", 0.25f, "R25" },          { "l1_pan", 0.004f, "C" },
    { "bc_crush", 0.0f, "OFF" },         { "bc_crush", 0.5f, "13.5 bit" },
    { "bc_crush", 1.0f, "3.0 bit" },     { "cp_ratio", 3.0f, "3.0:1" },
    { "fixed_note", 0.5f, "0.50" },      { "l3_tune", 12000.0f, "12.00 kHz" },
    { "l3_tune", 999.6f, "1000 Hz" },    { "l1_ptime", 9.95f, "9.9 ms" },
    { "l1_ptime", 10.0f, "10 ms" },      { "l1_decay", 0.9996f, "1000 ms" },
    { "l1_decay", 1.0f, "1.00 s" },
};
} // namespace

TEST(ParamText, FormatsEveryExample)
{
    for (const auto& c : kTextCases)
    {
        const int index = findParamIndex(c.id);
        ASSERT_GE(index, 0) << c.id;
        EXPECT_EQ(formatParamValue(paramSpecs()[static_cast<size_t>(index)], c.value), juce::String::fromUTF8(c.text))
            << c.id << " = " << c.value;
    }
}

TEST_F(ProcessorTest, ExposesTheTableAsHostParameters)
{
    const auto& params = processor->getParameters();
    ASSERT_EQ(params.size(), kNumParams);
    int floats = 0, bools = 0, choices = 0;
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto& paramRow = paramSpecs()[static_cast<size_t>(i)];
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), paramRow.id);
        EXPECT_EQ(p->getName(100), paramRow.name);
        EXPECT_EQ(p->getVersionHint(), 1);
        const auto& range = p->getNormalisableRange();
        EXPECT_EQ(range.start, paramRow.min) << paramRow.id;
        EXPECT_EQ(range.end, paramRow.max) << paramRow.id;
        EXPECT_NEAR(range.convertFrom0to1(p->getDefaultValue()), paramRow.def, 1e-5f * (paramRow.max - paramRow.min))
            << paramRow.id;
        if (dynamic_cast<juce::AudioParameterFloat*>(p) != nullptr)
        {
            ++floats;
            EXPECT_EQ(range.skew, paramRow.skew) << paramRow.id;
            EXPECT_EQ(range.interval, 0.0f);
            // The host sees the table's formatter.
            const float mid = range.convertFrom0to1(0.37f);
            EXPECT_EQ(p->getText(0.37f, 0), formatParamValue(paramRow, mid)) << paramRow.id;
        }
        else if (dynamic_cast<juce::AudioParameterBool*>(p) != nullptr)
            ++bools;
        else if (dynamic_cast<juce::AudioParameterChoice*>(p) != nullptr)
            ++choices;
    }
    EXPECT_EQ(floats, 51);
    EXPECT_EQ(bools, 10);
    EXPECT_EQ(choices, 1);

    auto* mode = dynamic_cast<juce::AudioParameterChoice*>(processor->apvts.getParameter("od_mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->choices.joinIntoString("|"), "TUBE|DIODE|GERMANIUM|FUZZ");
}

TEST_F(ProcessorTest, DescribesItselfToHosts)
{
    EXPECT_EQ(processor->getName(), "KARUN");
    EXPECT_EQ(processor->getNumPrograms(), 200);
    EXPECT_TRUE(processor->acceptsMidi());
    EXPECT_FALSE(processor->producesMidi());
    EXPECT_EQ(processor->getTailLengthSeconds(), 2.5);
    EXPECT_TRUE(processor->hasEditor());
    EXPECT_EQ(processor->getBusCount(true), 0);
    ASSERT_EQ(processor->getBusCount(false), 1);
    EXPECT_EQ(processor->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor->getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(processor->getProgramName(i).isNotEmpty()) << i;
}

TEST_F(ProcessorTest, AcceptsOnlyMonoOrStereoOutput)
{
    struct Case
    {
        juce::AudioChannelSet set;
        bool accepted;
    };
    const Case cases[] = {
        { juce::AudioChannelSet::stereo(), true },         { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::create5point1(), false }, { juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::disabled(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add(c.set);
        EXPECT_EQ(processor->isBusesLayoutSupported(layout), c.accepted) << c.set.getDescription();
    }
}
