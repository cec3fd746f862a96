/*
 * Runs the match tool as a child process on WAV files synthesised here and judges it by its exit
 * code and printed text. The tests expect 2 for unusable audio or bad arguments, 1 for a preset
 * that cannot be written and 0 for success. Each test writes its input into the fixture's own
 * folder, passes full paths to runMatch and searches the returned output. The success test also
 * reads the preset file back and holds it against the printed values, with kParamTable giving the
 * order and the ranges.
 */
#include "common/TempHome.h"
#include "model/ParamTable.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace karun;

namespace
{
// The exit code stays -1 when the tool could not be started, which matches none of the codes the
// tests expect.
struct MatchRun
{
    int exitCode = -1;
    juce::String out, err;
};

MatchRun runMatch(const juce::StringArray& args)
{
    juce::StringArray command;
    command.add(KARUN_MATCH_PATH);
    // Each argument is an entry of its own, so a path with a space, such as "deep kick.wav", needs
    // no quoting here.
    command.addArray(args);
    juce::ChildProcess child;
    MatchRun run;
    if (!child.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // Holds stdout and stderr together, so the tests find a message whichever stream it was
    // printed to.
    run.out = child.readAllProcessOutput();
    child.waitForProcessToFinish(60000);
    run.exitCode = static_cast<int>(child.getExitCode());
    return run;
}

class MatchToolTest : public ::testing::Test
{
protected:
    // googletest builds a new fixture for each test, so each gets a separate folder and names like
    // "kick.wav" can be used again. createTempFile only picks an unused name; the folder has to be
    // created explicitly.
    MatchToolTest()
    {
        useTemporaryHome();
        folder = juce::File::createTempFile("karun-match");
        folder.createDirectory();
    }
    // Runs even when a fatal assertion has ended the test early, so the folder goes then too.
    ~MatchToolTest() override { folder.deleteRecursively(); }

    // A 16-bit WAV of `seconds` of a decaying 50 Hz sine at `level` (0 for silence).
    juce::File writeWav(const char* name, double seconds, float level, double rate = 44100.0) const
    {
        const auto file = folder.getChildFile(name);
        juce::WavAudioFormat wav;
        // The writer owns the file stream. Its destruction on return completes the header and
        // closes the file, so the WAV is whole before a caller starts the tool on it.
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(file.createOutputStream().release(), rate, 1, 16, {}, 0));
        // The cast drops any fraction: 0.015 s at 44100 Hz is 661.5, giving 661 samples.
        const int n = static_cast<int>(seconds * rate);
        juce::AudioBuffer<float> audio(1, n);
        // The envelope falls by a factor of e every 0.2 s, so a level of 0.9 is down to about 0.33
        // after 0.2 s and about 0.07 after 0.5 s.
        for (int i = 0; i < n; ++i)
            audio.setSample(0, i,
                            level * std::exp(static_cast<float>(-i / (0.2 * rate))) *
                                std::sin(static_cast<float>(2.0 * juce::MathConstants<double>::pi * 50.0 * i / rate)));
        writer->writeFromAudioSampleBuffer(audio, 0, n);
        return file;
    }

    juce::File folder;
};
} // namespace

// Each refusal names the file and why, and exits with the bad-input code.
TEST_F(MatchToolTest, RefusesWhatIsNoKickNamingTheFileAndWhy)
{
    // Has the extension of a WAV but holds plain text, so the name alone cannot get it accepted.
    folder.getChildFile("notes.wav").replaceWithText("these are words, not audio");
    struct Case
    {
        const char* file;
        const char* reason;
    };
    writeWav("silent.wav", 0.5, 0.0f);
    writeWav("short.wav", 0.015, 0.9f);
    // The lower rate halves the data: 11 s takes 242550 samples instead of 485100.
    writeWav("long.wav", 11.0, 0.9f, 22050.0);
    // "missing.wav" is deliberately never written; the other four files exist by now.
    const Case cases[] = { { "missing.wav", "unreadable" },
                           { "notes.wav", "not audio" },
                           { "silent.wav", "silent" },
                           { "short.wav", "too short" },
                           { "long.wav", "too long" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const auto path = folder.getChildFile(c.file).getFullPathName();
        const auto run = runMatch({ path });
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.contains(path + ": " + c.reason)) << run.out;
        // A refusal must not be followed by a result, so this parameter line may not appear.
        EXPECT_FALSE(run.out.contains("l1_tune=")) << run.out;
    }
}

TEST_F(MatchToolTest, RefusesBadArguments)
{
    // The input is a usable kick, so a refusal can only come from the arguments.
    const auto kick = writeWav("kick.wav", 0.5, 0.9f).getFullPathName();
    struct Case
    {
        juce::StringArray args;
        const char* named;
    };
    // In order: a seed that is no number, a negative duration, an output name not ending in
    // .karunpreset, an unknown option and a second input. The second string is what the message
    // must contain.
    const Case cases[] = { { { kick, "--seed", "x" }, "--seed x" },
                           { { kick, "--seconds", "-1" }, "--seconds -1" },
                           { { kick, "--out", folder.getChildFile("k.wav").getFullPathName() }, "--out" },
                           { { kick, "--loud" }, "--loud" },
                           { { kick, kick }, "only one input file" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.named);
        const auto run = runMatch(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.contains(c.named)) << run.out;
    }
}

// Every parameter once, in the form karun-render --set takes, and the same sound in the preset file.
TEST_F(MatchToolTest, PrintsEveryParameterAndWritesThemAsAPreset)
{
    const auto kick = writeWav("deep kick.wav", 0.6, 0.9f);
    const auto preset = folder.getChildFile("deep.karunpreset");
    const auto run = runMatch({ kick.getFullPathName(), "--seconds", "0.5", "--out", preset.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.out;
    juce::StringArray lines;
    // Without trimEnd the final newline would add an empty last line and upset the count below.
    lines.addLines(run.out.trimEnd());
    // One line per parameter plus the closing distance line. Since stderr is in the same text, any
    // extra diagnostic line fails this as well.
    ASSERT_EQ(lines.size(), kNumParams + 1);
    EXPECT_TRUE(lines[kNumParams].startsWith("# distance ")) << lines[kNumParams];

    const auto xml = juce::XmlDocument::parse(preset);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("KarunPreset"));
    // The preset's name is the input file's name, without extension and in capitals, not that of
    // the output file "deep.karunpreset".
    EXPECT_EQ(xml->getStringAttribute("name"), "DEEP KICK");
    const auto values = parseValueAttributes(*xml);
    ASSERT_EQ(static_cast<int>(values.size()), kNumParams);
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto& paramRow = kParamTable[static_cast<size_t>(i)];
        // Line i must belong to table row i, so the tool has to print in the order of kParamTable.
        const auto line = lines[i];
        ASSERT_TRUE(line.startsWith(juce::String(paramRow.id) + "=")) << line;
        const float printed = line.fromFirstOccurrenceOf("=", false, false).getFloatValue();
        EXPECT_GE(printed, paramRow.min) << line;
        EXPECT_LE(printed, paramRow.max) << line;
        // Compared without tolerance: the printed text and the preset's attribute must read back
        // as the same float, so rounding only one of them differently would fail here.
        EXPECT_EQ(values.at(paramRow.id), printed) << line;
    }
}

// Input and arguments are valid here, so the run gets as far as writing. Its failure has exit code
// 1, distinct from the 2 of refused input.
TEST_F(MatchToolTest, ReportsAPresetThatCannotBeWritten)
{
    const auto kick = writeWav("kick.wav", 0.5, 0.9f);
    const auto blocked = folder.getChildFile("taken.karunpreset");
    blocked.createDirectory(); // a folder where the file should go
    const auto run = runMatch({ kick.getFullPathName(), "--seconds", "0.2", "--out", blocked.getFullPathName() });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains("writing " + blocked.getFullPathName() + " failed")) << run.out;
}
