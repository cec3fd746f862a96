/*
 * Tests the render tool through its command line: lengths, triggers, parameter ranges, presets,
 * layer files and its refusals. A test passes arguments to runRender(), checks the exit code and
 * then opens the WAV file that was written. One test repeats a render with KickEngine in this
 * process and expects identical samples; another compares the tool with itself at different block
 * sizes. The range tests take their limits from the tool's own --list-params output, read by
 * listedParams(). Each test writes to a fresh folder that the fixture deletes at the end.
 */
#include "common/HostParameters.h"
#include "common/RenderRuns.h"
#include "common/TempHome.h"
#include "engine/KickEngine.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace karun;

namespace
{
// The folder starts empty for each test, which the checks for "nothing written" depend on.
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

// One row of --list-params: the range ends exactly as the tool prints them.
struct ListedParam
{
    // The ends stay text, so that they can be handed back to --set without being rounded or
    // formatted again.
    juce::String id;
    juce::String min;
    juce::String max;
};

std::vector<ListedParam> listedParams()
{
    std::vector<ListedParam> params;
    juce::StringArray lines;
    lines.addLines(runRender({ "--list-params" }).output.trimEnd());
    for (const auto& line : lines)
    {
        juce::StringArray fields;
        // The fields are index, id, name, type, minimum, maximum and default. The line "61,
        // master, Master Output, Float, -24, 6, -1", with tabs for the commas, gives id master and
        // the range -24 to 6.
        fields.addTokens(line, "\t", {});
        // Shorter lines are skipped without an error, so a caller has to check how many parameters
        // came back.
        if (fields.size() >= 7)
            params.push_back({ fields[1], fields[4], fields[5] });
    }
    return params;
}

// The nearest float beyond a printed end, in enough digits to read back as that float.
juce::String justBeyond(const juce::String& end, float direction)
{
    // The step has to be taken in float, since the next double would round back to the end itself.
    // With a direction of plus infinity, 6 becomes about 6.00000048. From 0 towards minus infinity
    // it gives the smallest denormal.
    const float beyond = std::nextafter(static_cast<float>(end.getDoubleValue()), direction);
    char text[32];
    // Nine significant digits are enough to tell any two floats apart.
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(beyond));
    return text;
}
} // namespace

// A bounce longer than a minute (64 bars at 128 BPM is 120 s), and the longest allowed: a low rate
// keeps the files small; only the length in seconds is what the limit looks at.
TEST_F(RenderToolTest, RendersLengthsUpToAnHour)
{
    struct Case
    {
        const char* seconds;
        const char* rate;
        juce::int64 samples;
    };
    // The sample counts are seconds times rate: 120 * 8000 = 960000 and 3600 * 8000 = 28800000.
    const Case cases[] = { { "120", "8000", 960000 }, { "3600", "8000", 28800000 } };
    for (const auto& c : cases)
    {
        const auto out = path("long.wav");
        const auto run = runRender({ "--rate", c.rate, "--block", "8192", "--length", c.seconds, "--out", out });
        ASSERT_EQ(run.exitCode, 0) << c.seconds << ": " << run.output;
        auto reader = openWav(juce::File(out));
        ASSERT_NE(reader, nullptr) << c.seconds;
        // The reader knows the length from the file's header, so the hour of audio is never
        // loaded.
        EXPECT_EQ(reader->lengthInSamples, c.samples) << c.seconds;
    }
}

TEST_F(RenderToolTest, RenderEqualsAnInProcessRender)
{
    const auto out = path("kick.wav");
    // Covers both forms of a trigger: position and note, and position, note and velocity. At 44100
    // Hz, 0.5 s are 22050 samples.
    const auto run = runRender({ "--set", "l1_tune=55", "--set", "st_wet=0.3", "--set", "vel_level=0.8", "--rate",
                                 "44100", "--block", "300", "--length", "0.5", "--trigger", "0:36", "--trigger",
                                 "10000:48:40", "--out", out });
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
    // Must set the same values as the --set arguments above, and do so before getEngineParams() is
    // called.
    for (const auto& [id, value] :
         { std::pair<const char*, float> { "l1_tune", 55.0f }, { "st_wet", 0.3f }, { "vel_level", 0.8f } })
        setPlainValue(*processor.apvts.getParameter(id), value);
    const auto params = processor.getEngineParams();
    KickEngine engine;
    engine.prepare(44100.0);
    juce::AudioBuffer<float> expected(2, 22050);
    // The comparison below is exact, so the handling of denormals counts too; here they are
    // flushed to zero.
    juce::ScopedNoDenormals noDenormals;
    // The blocks have the size given by --block. As 22050 is no multiple of 300, the last one
    // starts at 21900 and holds 150 samples.
    for (int start = 0; start < 22050; start += 300)
    {
        const int n = std::min(300, 22050 - start);
        TriggerEvent events[2];
        int count = 0;
        if (start == 0)
            events[count++] = { 0, 36 };
        // Event positions count from the start of the block: sample 10000 falls into the block
        // that starts at 9900, at offset 100. The half-open range puts a trigger on a boundary
        // into the later block alone.
        if (10000 >= start && 10000 < start + n)
            events[count++] = { 10000 - start, 48, 40 };
        engine.render(expected.getWritePointer(0, start), expected.getWritePointer(1, start), n, params, events, count,
                      nullptr);
    }
    // Compares for equality without a tolerance, and stops at the first sample that differs.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 22050; ++i)
            ASSERT_EQ(file.getSample(ch, i), expected.getSample(ch, i)) << ch << " " << i;
    // Two silent renders would be equal as well, so the file has to contain a sound.
    EXPECT_GT(file.getMagnitude(0, 0, 22050), 0.1f);
}

TEST_F(RenderToolTest, WritesLayerCaptures)
{
    // The value of --layers is a prefix, to which the tool adds _l1.wav, _l2.wav and _l3.wav.
    const auto run = runRender({ "--length", "0.2", "--layers", path("take"), "--out", path("all.wav") });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : { "take_l1.wav", "take_l2.wav", "take_l3.wav" })
    {
        auto reader = openWav(folder.getChildFile(name));
        ASSERT_NE(reader, nullptr) << name;
        EXPECT_EQ(reader->numChannels, 1u);
        // No rate is given, so the default of 48000 Hz applies: 0.2 * 48000 = 9600.
        EXPECT_EQ(reader->lengthInSamples, 9600);
    }
}

TEST_F(RenderToolTest, ReportsItsFigures)
{
    const auto info = runRender({ "--info", "--rate", "96000" });
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_TRUE(info.output.contains("parameters 64"));
    EXPECT_TRUE(info.output.contains("programs 200"));
    EXPECT_TRUE(info.output.contains("latency 143"));

    const auto list = runRender({ "--list-params" });
    EXPECT_EQ(list.exitCode, 0);
    juce::StringArray lines;
    lines.addLines(list.output.trimEnd());
    // The lines are indexed up to 63 below, so a wrong count has to end the test here.
    ASSERT_EQ(lines.size(), 64);
    EXPECT_TRUE(lines[0].startsWith("0\tfixed_note\tFixed Note\tBool"));
    EXPECT_TRUE(lines[61].startsWith("61\tmaster\tMaster Output\tFloat\t-24\t6\t-1"));
    EXPECT_TRUE(lines[63].startsWith("63\tvel_punch\tVelocity Punch\tFloat\t0\t1\t0"));

    const auto presets = runRender({ "--list-presets" });
    EXPECT_EQ(presets.exitCode, 0);
    // addLines() appends, so the parameter lines have to go first.
    lines.clear();
    lines.addLines(presets.output.trimEnd());
    ASSERT_EQ(lines.size(), 200);
    EXPECT_TRUE(lines[0].contains("HARD TECHNO / WAREHOUSE HAMMER"));
    // Index 100 is the first user program, and it reads EMPTY because no preset has been stored.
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
    // Several values lie just outside a limit that another test uses successfully: a rate of 7999
    // against 8000, a block of 8193 against 8192, a length of 3600.5 against 3600. Velocity starts
    // at 1, so 0 is refused like 128. A missing parent folder is refused for --out, and the last
    // row passes no arguments at all.
    const Case cases[] = {
        { { "--set", "nope=1", "--out", out }, 2, "unknown parameter id" },
        { { "--set", "l1_tune=abc", "--out", out }, 2, "not a number" },
        { { "--set", "l1_tune=200", "--out", out }, 2, "outside the range" },
        { { "--trigger", "12", "--out", out }, 2, "--trigger" },
        { { "--trigger", "5:200", "--out", out }, 2, "--trigger" },
        { { "--trigger", "5:36:0", "--out", out }, 2, "VELOCITY 1..127" },
        { { "--trigger", "5:36:128", "--out", out }, 2, "--trigger 5:36:128" },
        { { "--trigger", "5:36:", "--out", out }, 2, "--trigger" },
        { { "--trigger", "5:36:64:1", "--out", out }, 2, "--trigger" },
        { { "--rate", "7999", "--out", out }, 2, "--rate" },
        { { "--rate", "400000", "--out", out }, 2, "--rate" },
        { { "--block", "0", "--out", out }, 2, "--block" },
        { { "--block", "8193", "--out", out }, 2, "--block" },
        { { "--length", "0", "--out", out }, 2, "--length" },
        { { "--length", "3600.5", "--out", out }, 2, "--length" },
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
        // Counted after each case, so a stray file is blamed on the arguments that left it.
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
    // Looks at both channels at once and only asks for a clearly audible level, not for particular
    // samples.
    EXPECT_GT(audio.getMagnitude(0, audio.getNumSamples()), 0.3f);
}

TEST_F(RenderToolTest, SetAcceptsTheListedEndsOfEveryParameterAndNothingBeyond)
{
    const auto params = listedParams();
    // listedParams() drops lines it cannot split, and a parameter lost that way would go untested.
    ASSERT_EQ(params.size(), static_cast<size_t>(kNumParams));

    // All minimums in one render and all maximums in another; a refusal is then traced per parameter.
    for (const auto end : { &ListedParam::min, &ListedParam::max })
    {
        const char* const which = end == &ListedParam::min ? "min" : "max";
        juce::StringArray args { "--length", "0.2" };
        for (const auto& p : params)
            args.addArray({ "--set", p.id + "=" + p.*end });
        const auto out = path(end == &ListedParam::min ? "min.wav" : "max.wav");
        args.addArray({ "--out", out });
        const auto run = runRender(args);
        EXPECT_EQ(run.exitCode, 0) << which << ": " << run.output;
        // The joint render does not tell which parameters are at fault, so each one is tried alone
        // with a very short render.
        if (run.exitCode != 0)
        {
            for (const auto& p : params)
            {
                const auto single =
                    runRender({ "--set", p.id + "=" + p.*end, "--length", "0.01", "--out", path("one.wav") });
                EXPECT_EQ(single.exitCode, 0) << p.id << " " << which << " " << p.*end << ": " << single.output;
            }
            // Without a successful render there is no audio to look at.
            continue;
        }
        const auto audio = readWav(juce::File(out));
        EXPECT_EQ(audio.getNumSamples(), 9600) << which;
        // Accepting the extremes is not enough: they must not drive the engine to infinity or NaN
        // either.
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(audio.getSample(ch, i))) << which << " " << ch << " " << i;
    }

    // One float past either end is refused, and the message names the argument.
    const auto never = path("never.wav");
    // The direction points away from the range, so the minimum is stepped down and the maximum up.
    for (const auto& p : params)
        for (const auto& [end, direction] : { std::pair { p.min, -std::numeric_limits<float>::infinity() },
                                              std::pair { p.max, std::numeric_limits<float>::infinity() } })
        {
            const auto argument = p.id + "=" + justBeyond(end, direction);
            const auto run = runRender({ "--set", argument, "--out", never });
            EXPECT_EQ(run.exitCode, 2) << argument;
            EXPECT_TRUE(run.output.contains("--set " + argument + ": value outside the range")) << run.output;
        }
    // All refused runs name the same file, so one check after the loop covers them all.
    EXPECT_FALSE(juce::File(never).exists());
}

// A trigger fires once, at its own sample, wherever it falls against the blocks: the render equals
// a kick rendered from sample 0, shifted, with silence before it.
TEST_F(RenderToolTest, TriggersFireOnceAtTheirSampleForEveryBlockSize)
{
    // The widener's LFO and Dirt's hold phase run from the render's start, so they would make a
    // later kick differ slightly from the first; they are off here.
    const juce::StringArray common { "--set", "st_width=0", "--set", "bc_rate=48000", "--length", "0.75" };
    // The latency is asked for at 48000 Hz, the default rate that the renders below use, as its
    // figure is in samples.
    const auto info = runRender({ "--info", "--rate", "48000" });
    ASSERT_EQ(info.exitCode, 0) << info.output;
    const int latency = info.output.fromFirstOccurrenceOf("latency ", false, false).getIntValue();
    ASSERT_GT(latency, 0);

    // Returns the audio, so it can only use EXPECT here, as ASSERT needs a function returning
    // void. Block and position are part of the file name to keep the renders apart.
    auto render = [&](int block, juce::int64 position)
    {
        const auto out = folder.getChildFile("b" + juce::String(block) + "_t" + juce::String(position) + ".wav");
        juce::StringArray args(common);
        args.addArray({ "--block", juce::String(block), "--trigger", juce::String(position) + ":36", "--out",
                        out.getFullPathName() });
        const auto run = runRender(args);
        EXPECT_EQ(run.exitCode, 0) << args.joinIntoString(" ") << ": " << run.output;
        return readWav(out);
    };
    // The kick at sample 0 that the shifted renders are compared with. 0.75 s at 48000 Hz are
    // 36000 samples.
    const auto reference = render(512, 0);
    ASSERT_EQ(reference.getNumSamples(), 36000);
    // Without sound on this very sample, the search for the first non-zero sample below would not
    // land on position + latency.
    ASSERT_NE(reference.getSample(0, latency), 0.0f); // the kick starts on its first sample

    for (const int block : { 1, 7, 64, 512, 4096, 8192 })
    {
        // First sample, last of the first block, on the boundary (first of the next), one after, a later boundary.
        std::vector<juce::int64> positions { 0, block - 1, block, block + 1, 2 * block };
        // Small blocks make positions coincide: block 1 gives 0, 0, 1, 2, 2, which shrinks to 0,
        // 1, 2. unique() only removes neighbours, which is enough because the list never
        // decreases.
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        for (const auto position : positions)
        {
            SCOPED_TRACE("--block " + std::to_string(block) + " --trigger " + std::to_string(position));
            const auto audio = render(block, position);
            ASSERT_EQ(audio.getNumSamples(), reference.getNumSamples());
            // The sound comes out later than its trigger by the latency, wherever the trigger
            // lies.
            const int start = static_cast<int>(position) + latency;
            for (int ch = 0; ch < 2; ++ch)
            {
                // Finds the first sample that is not exactly zero, so even a faint click ahead of
                // the kick fails. A silent channel gives -1, which cannot equal start.
                const int firstSound = [&]
                {
                    for (int i = 0; i < audio.getNumSamples(); ++i)
                        if (audio.getSample(ch, i) != 0.0f)
                            return i;
                    return -1;
                }();
                EXPECT_EQ(firstSound, start) << "channel " << ch;
                // Sample i belongs to sample i - position of the reference, so the first pair
                // compared is start against latency. A trigger firing twice would show up here as
                // a difference.
                for (int i = start; i < audio.getNumSamples(); ++i)
                    if (audio.getSample(ch, i) != reference.getSample(ch, i - static_cast<int>(position)))
                    {
                        ADD_FAILURE() << "channel " << ch << " differs from the shifted single kick at sample " << i
                                      << ": " << audio.getSample(ch, i) << " instead of "
                                      << reference.getSample(ch, i - static_cast<int>(position));
                        // One difference is usually followed by thousands more, so only the first
                        // is reported for each channel.
                        break;
                    }
            }
        }
    }
}
