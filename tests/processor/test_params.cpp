#include "ProcessorFixture.h"
#include "common/ExpectedParamTable.h"

#include <cmath>

namespace
{
struct TextCase
{
    const char* id;
    float value;
    const char* text; // UTF-8
};

// Texts written by hand from the formatting rules. nearest() takes halves away from zero on the
// single-precision value; the fixed-decimal cases avoid exact binary ties, which the C library
// rounds its own way.
const TextCase kTextCases[] = {
    // Percent: nearest(v * 100).
    { "l1_drive", 0.25f, "25 %" },
    { "od_mix", 0.0f, "0 %" },
    { "od_mix", 1.0f, "100 %" },
    { "od_mix", 0.125f, "13 %" }, // exactly 12.5
    { "od_mix", 0.256f, "26 %" },
    { "od_mix", 0.005f, "1 %" }, // 0.005f * 100 is exactly 0.5 in single precision
    { "od_mix", 0.004f, "0 %" },
    { "st_feedback", 0.92f, "92 %" },

    // Hertz: the kHz branch is chosen on the unrounded value.
    { "l1_tune", 48.0f, "48 Hz" },
    { "l1_tune", 48.5f, "49 Hz" },
    { "l1_tune", 48.4f, "48 Hz" },
    { "l2_tune", 150.6f, "151 Hz" },
    { "l3_tune", 800.0f, "800 Hz" },
    { "l3_tune", 999.6f, "1000 Hz" },
    { "rb_lowpass", 999.5f, "1000 Hz" },
    { "rb_lowpass", 999.4f, "999 Hz" },
    { "rb_lowpass", 1000.0f, "1.00 kHz" },
    { "l3_tune", 1234.0f, "1.23 kHz" },
    { "l3_tune", 1236.0f, "1.24 kHz" },
    { "l3_tune", 3500.0f, "3.50 kHz" },
    { "l3_tune", 12000.0f, "12.00 kHz" },
    { "bc_rate", 48000.0f, "48.00 kHz" },

    // Semitones: the plus sign is always written.
    { "l1_penv", 24.0f, "+24.0 st" },
    { "l1_penv", 0.0f, "+0.0 st" },
    { "l2_penv", 48.0f, "+48.0 st" },
    { "l2_penv", 12.36f, "+12.4 st" },
    { "l2_penv", 12.34f, "+12.3 st" },

    // Milliseconds: one decimal below 10 ms, nearest integer from 10 ms on; never seconds.
    { "cp_attack", 0.1f, "0.1 ms" },
    { "cp_attack", 8.0f, "8.0 ms" },
    { "cp_attack", 8.06f, "8.1 ms" },
    { "l1_ptime", 9.95f, "9.9 ms" },  // the float is just below 9.95
    { "l1_ptime", 9.96f, "10.0 ms" }, // still the one-decimal branch
    { "l1_ptime", 10.0f, "10 ms" },
    { "l1_ptime", 10.4f, "10 ms" },
    { "l1_ptime", 10.5f, "11 ms" },
    { "st_time", 250.0f, "250 ms" },
    { "st_time", 1000.0f, "1000 ms" },

    // Seconds: nearest(v * 1000) ms below 1 s, two decimals from 1 s on.
    { "l3_decay", 0.002f, "2 ms" },
    { "l2_decay", 0.0625f, "63 ms" }, // exactly 62.5
    { "l1_decay", 0.55f, "550 ms" },
    { "l1_decay", 0.5508f, "551 ms" },
    { "l1_decay", 0.9994f, "999 ms" },
    { "l1_decay", 0.9996f, "1000 ms" },
    { "l1_decay", 1.0f, "1.00 s" },
    { "l1_decay", 1.004f, "1.00 s" },
    { "l1_decay", 1.006f, "1.01 s" },
    { "l1_decay", 2.5f, "2.50 s" },

    // Degrees.
    { "l1_phase", 90.0f, "90\xc2\xb0" },
    { "l1_phase", 0.5f, "1\xc2\xb0" },
    { "l2_phase", 45.4f, "45\xc2\xb0" },
    { "l3_phase", 359.6f, "360\xc2\xb0" },

    // Layer volumes: linear gain shown in dB, silent below 0.001, no plus sign.
    { "l1_vol", 0.0f, "-inf dB" },
    { "l1_vol", 0.0009999f, "-inf dB" },
    { "l1_vol", 0.001f, "-60.0 dB" },
    { "l2_vol", 0.55f, "-5.2 dB" },
    { "l1_vol", 0.85f, "-1.4 dB" },
    { "l3_vol", 0.5f, "-6.0 dB" },
    { "l1_vol", 0.999f, "-0.0 dB" }, // -0.009 dB keeps its sign
    { "l1_vol", 1.0f, "0.0 dB" },
    { "l1_vol", 1.25f, "1.9 dB" },

    // Other dB rows: plus sign only above 0.05.
    { "lm_drive", 3.0f, "+3.0 dB" },
    { "cp_thresh", -10.0f, "-10.0 dB" },
    { "eq_low", 0.0f, "0.0 dB" },
    { "eq_low", -0.0f, "0.0 dB" }, // negative zero is zero
    { "eq_low", -0.04f, "-0.0 dB" },
    { "eq_low", 0.04f, "0.0 dB" },
    { "eq_low", 0.05f, "0.1 dB" }, // 0.05f is not above 0.05f, but writes as 0.1
    { "eq_low", 0.06f, "+0.1 dB" },
    { "eq_low", 3.0f, "+3.0 dB" },
    { "eq_low", -3.0f, "-3.0 dB" },
    { "eq_high", 2.96f, "+3.0 dB" },
    { "lm_ceiling", -0.3f, "-0.3 dB" },
    { "master", 6.0f, "+6.0 dB" },
    { "master", -24.0f, "-24.0 dB" },

    // Pan: p = nearest(v * 100).
    { "l1_pan", 0.0f, "C" },
    { "l1_pan", 0.004f, "C" },
    { "l1_pan", -0.004f, "C" },
    { "l1_pan", 0.005f, "R1" }, // exactly 0.5 in single precision
    { "l1_pan", -0.005f, "L1" },
    { "l2_pan", -0.125f, "L13" },
    { "l2_pan", 0.126f, "R13" },
    { "l1_pan", -0.5f, "L50" },
    { "l1_pan", 0.25f, "R25" },
    { "l3_pan", -1.0f, "L100" },
    { "l3_pan", 1.0f, "R100" },

    // Bits: 24 - 21 v, off below 0.001.
    { "bc_crush", 0.0f, "OFF" },
    { "bc_crush", 0.0009f, "OFF" },
    { "bc_crush", 0.001f, "24.0 bit" },
    { "bc_crush", 0.02f, "23.6 bit" },
    { "bc_crush", 0.5f, "13.5 bit" },
    { "bc_crush", 1.0f, "3.0 bit" },

    // Ratio.
    { "cp_ratio", 1.0f, "1.0:1" },
    { "cp_ratio", 2.44f, "2.4:1" },
    { "cp_ratio", 2.46f, "2.5:1" },
    { "cp_ratio", 3.0f, "3.0:1" },
    { "cp_ratio", 20.0f, "20.0:1" },

    // Plain.
    { "fixed_note", 0.5f, "0.50" },
    { "fixed_note", 0.256f, "0.26" },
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

    // A format number past the last one writes plain text.
    const ParamSpec unknown {
        "x", "X", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, static_cast<ValueFormat>(11), nullptr
    };
    EXPECT_EQ(formatParamValue(unknown, 0.256f), "0.26");
}

// The host's parameters against the table written out by hand: kinds, names, ranges, defaults,
// choices, and the text the host shows at the default (which also proves the formatter is attached).
TEST_F(ProcessorTest, HostParametersMatchTheWrittenOutTable)
{
    const auto& params = processor->getParameters();
    ASSERT_EQ(params.size(), expected::kCount);
    for (int i = 0; i < expected::kCount; ++i)
    {
        const auto& want = expected::kParams[i];
        SCOPED_TRACE(juce::String(i) + " " + want.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), want.id);
        EXPECT_EQ(p->getName(100), want.name);
        EXPECT_EQ(p->getVersionHint(), 1);

        switch (want.kind)
        {
            case ParamKind::Float:
                EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(p), nullptr);
                break;
            case ParamKind::Bool:
                EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(p), nullptr);
                break;
            case ParamKind::Choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*>(p);
                ASSERT_NE(choice, nullptr);
                EXPECT_EQ(choice->choices.joinIntoString("|"), want.choices);
                break;
            }
        }

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ(range.start, want.min);
        EXPECT_EQ(range.end, want.max);
        EXPECT_EQ(range.skew, want.skew);
        EXPECT_EQ(range.interval, want.interval);
        EXPECT_FALSE(range.symmetricSkew);
        EXPECT_NEAR(range.convertFrom0to1(p->getDefaultValue()), want.def, 1e-5f * (want.max - want.min));
        EXPECT_EQ(p->getText(p->getDefaultValue(), 0), juce::String::fromUTF8(want.defaultText));
    }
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
