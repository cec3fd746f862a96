#include "common/TempHome.h"
#include "engine/KickEngine.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run runRender(const juce::StringArray& args)
{
    juce::StringArray command;
    command.add(KARUN_RENDER_PATH);
    command.addArray(args);
    juce::ChildProcess child;
    Run run;
    if (!child.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish(60000);
    run.exitCode = static_cast<int>(child.getExitCode());
    return run;
}

class RenderToolTest : public ::testing::Test
{
protected:
    RenderToolTest()
    {
        useTemporaryHome();
        folder = juce::File::createTempFile("karun-render");
        folder.createDirectory();
    }
    ~RenderToolTest() override { folder.deleteRecursively(); }

    juce::String path(const char* name) const { return folder.getChildFile(name).getFullPathName(); }

    juce::File folder;
};

std::unique_ptr<juce::AudioFormatReader> openWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader>(wav.createReaderFor(file.createInputStream().release(), true));
}
} // namespace

TEST_F(RenderToolTest, RenderEqualsAnInProcessRender)
{
    const auto out = path("kick.wav");
    const auto run = runRender({ "--set", "l1_tune=55", "--set", "st_wet=0.3", "--rate", "44100", "--block", "300",
                                 "--length", "0.5", "--trigger", "0:36", "--trigger", "10000:48", "--out", out });
    ASSERT_EQ(run.exitCode, 0) << run.output;

    auto reader = openWav(juce::File(out));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sampleRate, 44100.0);
    EXPECT_EQ(reader->numChannels, 2u);
    EXPECT_EQ(reader->bitsPerSample, 32u);
    EXPECT_TRUE(reader->usesFloatingPointData);
    ASSERT_EQ(reader->lengthInSamples, 22050);
    juce::AudioBuffer<float> file(2, 22050);
    reader->read(&file, 0, 22050, 0, true, true);

    // The same settings, rendered here.
    KarunAudioProcessor processor;
    for (const auto& [id, value] : { std::pair<const char*, float> { "l1_tune", 55.0f }, { "st_wet", 0.3f } })
    {
        auto* p = processor.apvts.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }
    const auto params = processor.getEngineParams();
    KickEngine engine;
    engine.prepare(44100.0);
    juce::AudioBuffer<float> expected(2, 22050);
    juce::ScopedNoDenormals noDenormals;
    for (int start = 0; start < 22050; start += 300)
    {
        const int n = std::min(300, 22050 - start);
        TriggerEvent events[2];
        int count = 0;
        if (start == 0)
            events[count++] = { 0, 36 };
        if (10000 >= start && 10000 < start + n)
            events[count++] = { 10000 - start, 48 };
        engine.render(expected.getWritePointer(0, start), expected.getWritePointer(1, start), n, params, events, count,
                      nullptr);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 22050; ++i)
            ASSERT_EQ(file.getSample(ch, i), expected.getSample(ch, i)) << ch << " " << i;
    EXPECT_GT(file.getMagnitude(0, 0, 22050), 0.1f);
}

TEST_F(RenderToolTest, WritesLayerCaptures)
{
    const auto run = runRender({ "--length", "0.2", "--layers", path("take"), "--out", path("all.wav") });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : { "take_l1.wav", "take_l2.wav", "take_l3.wav" })
    {
        auto reader = openWav(folder.getChildFile(name));
        ASSERT_NE(reader, nullptr) << name;
        EXPECT_EQ(reader->numChannels, 1u);
        EXPECT_EQ(reader->lengthInSamples, 9600);
    }
}

TEST_F(RenderToolTest, ReportsItsFigures)
{
    const auto info = runRender({ "--info", "--rate", "96000" });
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_TRUE(info.output.contains("parameters 62"));
    EXPECT_TRUE(info.output.contains("programs 200"));
    EXPECT_TRUE(info.output.contains("latency 143"));

    const auto list = runRender({ "--list-params" });
    EXPECT_EQ(list.exitCode, 0);
    juce::StringArray lines;
    lines.addLines(list.output.trimEnd());
    ASSERT_EQ(lines.size(), 62);
    EXPECT_TRUE(lines[0].startsWith("0\tfixed_note\tFixed Note\tBool"));
    EXPECT_TRUE(lines[61].startsWith("61\tmaster\tMaster Output\tFloat\t-24\t6\t-1"));

    const auto presets = runRender({ "--list-presets" });
    EXPECT_EQ(presets.exitCode, 0);
    lines.clear();
    lines.addLines(presets.output.trimEnd());
    ASSERT_EQ(lines.size(), 200);
    EXPECT_TRUE(lines[0].contains("HARD TECHNO / WAREHOUSE HAMMER"));
    EXPECT_TRUE(lines[100].contains("USER / EMPTY 001"));
}

TEST_F(RenderToolTest, RejectsBadInputAndWritesNothing)
{
    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    };
    const auto out = path("never.wav");
    const Case cases[] = {
        { { "--set", "nope=1", "--out", out }, 2, "unknown parameter id" },
        { { "--set", "l1_tune=abc", "--out", out }, 2, "not a number" },
        { { "--set", "l1_tune=200", "--out", out }, 2, "outside the range" },
        { { "--trigger", "12", "--out", out }, 2, "--trigger" },
        { { "--trigger", "5:200", "--out", out }, 2, "--trigger" },
        { { "--rate", "7999", "--out", out }, 2, "--rate" },
        { { "--rate", "400000", "--out", out }, 2, "--rate" },
        { { "--block", "0", "--out", out }, 2, "--block" },
        { { "--block", "8193", "--out", out }, 2, "--block" },
        { { "--length", "0", "--out", out }, 2, "--length" },
        { { "--length", "61", "--out", out }, 2, "--length" },
        { { "--preset", "200", "--out", out }, 2, "--preset" },
        { { "--preset", "150", "--out", out }, 2, "is empty" },
        { { "--out", folder.getChildFile("missing/dir.wav").getFullPathName() }, 2, "cannot write" },
        { { "--bogus" }, 2, "unknown argument" },
        { {}, 2, "usage" },
    };
    for (const auto& c : cases)
    {
        const auto run = runRender(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.joinIntoString(" ");
        EXPECT_TRUE(run.output.contains(c.message)) << c.args.joinIntoString(" ") << ": " << run.output;
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    }
}

TEST_F(RenderToolTest, RendersAFactoryPreset)
{
    const auto run = runRender({ "--preset", "0", "--length", "0.3", "--out", path("a.wav") });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto reader = openWav(folder.getChildFile("a.wav"));
    ASSERT_NE(reader, nullptr);
    juce::AudioBuffer<float> audio(2, static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    EXPECT_GT(audio.getMagnitude(0, audio.getNumSamples()), 0.3f);
}
