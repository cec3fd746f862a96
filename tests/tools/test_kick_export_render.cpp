/*
 * Exports kicks through KickExporter and has the external render tool render the same preset and
 * settings, then requires both WAV files to agree sample for sample. One row of the case table
 * feeds both sides: the processor directly, the tool through its command line. The tool runs twice
 * per row, once to render and once to report its latency. Its render is then cut by that latency
 * and sent through an in-memory WAV of the same bit depth, so both sides have been rounded alike
 * before they are compared.
 */
#include "common/HostParameters.h"
#include "common/TempHome.h"
#include "processor/PluginProcessor.h"
#include "ui/KickExport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace karun;
using namespace karun::ui;

namespace
{
// Returns stdout and stderr as one text, so a failed run can show its own message in the
// assertion. If the tool cannot be started, the text is empty and exitCode stays -1.
juce::String runRenderTool(const juce::StringArray& args, int& exitCode)
{
    juce::StringArray command;
    command.add(KARUN_RENDER_PATH);
    command.addArray(args);
    juce::ChildProcess child;
    exitCode = -1;
    if (!child.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    // Reading comes before waiting: it drains the pipe until the child closes it, whereas a child
    // facing a full pipe could never finish.
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish(60000);
    exitCode = static_cast<int>(child.getExitCode());
    return output;
}

// A default Wav, with no samples and rate 0, is what readWavFile returns for a stream it cannot
// read as WAV.
struct Wav
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    unsigned int bits = 0;
    bool isFloat = false;
};

// Takes ownership of the stream, which is why callers pass a released or newly created pointer.
Wav readWavFile(juce::InputStream* stream)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream, true));
    Wav result;
    if (reader == nullptr)
        return result;
    result.rate = reader->sampleRate;
    result.bits = reader->bitsPerSample;
    result.isFloat = reader->usesFloatingPointData;
    result.audio.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
    return result;
}

// The samples `from` on, through a WAV of `bits` in memory: quantised as a WAV writer quantises.
juce::AudioBuffer<float> quantised(const juce::AudioBuffer<float>& audio, int from, double rate, int bits)
{
    // The writer owns this stream and deletes it with itself, so the bytes are copied into block
    // while the writer is still alive.
    auto* memory = new juce::MemoryOutputStream();
    juce::MemoryBlock block;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(memory, rate, 2, bits, {}, 0));
        // With 1000 frames and from = 100, the 900 frames starting at index 100 are written. The
        // audio needs two channels, and from must not exceed its length.
        const int n = audio.getNumSamples() - from;
        const float* channels[] = { audio.getReadPointer(0) + from, audio.getReadPointer(1) + from };
        writer->writeFromFloatArrays(channels, 2, n);
        // Flushing rewrites the WAV header with the length written so far; the copy taken next
        // needs that to be readable in full.
        writer->flush();
        block = memory->getMemoryBlock();
    }
    return readWavFile(new juce::MemoryInputStream(block, true)).audio;
}

// Finds the line that starts with "latency " and returns the number after it, so "latency 96"
// gives 96. Without such a line, as when the tool did not start, the result is -1.
int latencyAt(double rate)
{
    int exitCode = 0;
    const auto info = runRenderTool({ "--info", "--rate", juce::String(rate) }, exitCode);
    juce::StringArray lines;
    lines.addLines(info);
    for (const auto& line : lines)
        if (line.startsWith("latency "))
            return line.fromFirstOccurrenceOf(" ", false, false).getIntValue();
    return -1;
}

// The settings go on top of the preset and are in each parameter's own units, such as 400 for
// st_time, not normalised to 0..1.
struct Case
{
    int preset;
    std::vector<std::pair<const char*, float>> settings;
    double rate;
    SampleFormat format;
};
} // namespace

TEST(KickExport, TheExportedFileEqualsTheRenderToolsKick)
{
    useTemporaryHome();
    const auto folder = juce::File::createTempFile("karun-export");
    folder.createDirectory();
    // Together the rows cover both sample formats, three sample rates, and a preset both untouched
    // and with settings changed.
    const Case cases[] = {
        { 0, {}, 48000.0, SampleFormat::Int24 },
        { 0, { { "rb_amount", 0.6f }, { "st_wet", 0.4f }, { "st_time", 400.0f } }, 96000.0, SampleFormat::Float32 },
        { 12, { { "bc_crush", 0.5f } }, 44100.0, SampleFormat::Int24 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.preset) + " at " + juce::String(c.rate));
        // The export as the menu item's chooser would write it.
        KarunAudioProcessor processor;
        // The preset goes in before the single settings, so that they land on top of it.
        processor.presets.apply(c.preset);
        juce::StringArray args {
            "--preset", juce::String(c.preset), "--rate", juce::String(c.rate), "--length", "tail"
        };
        for (const auto& [id, value] : c.settings)
        {
            // Each value goes to both sides; a setting that reached only one of them would show up
            // as differing samples.
            setPlainValue(*processor.apvts.getParameter(id), value);
            args.addArray({ "--set", juce::String(id) + "=" + juce::String(value) });
        }
        juce::Component owner;
        KickExporter exporter(processor, owner);
        juce::StringArray messages;
        // Collects the message text instead of opening a box that would wait for a user.
        exporter.messageBoxLauncher = [&](const juce::MessageBoxOptions& box) { messages.add(box.getMessage()); };
        const auto exported = folder.getChildFile("export.wav");
        // No message loop runs between this call and the checks below, so they rely on the export
        // being finished and reported when fileChosen returns.
        exporter.fileChosen(exported, c.format, c.rate);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(exported.getFullPathName())) << messages[0];

        const auto rendered = folder.getChildFile("render.wav");
        args.addArray({ "--out", rendered.getFullPathName() });
        int exitCode = 0;
        const auto output = runRenderTool(args, exitCode);
        ASSERT_EQ(exitCode, 0) << output;

        const auto file = readWavFile(exported.createInputStream().release());
        const auto tool = readWavFile(rendered.createInputStream().release());
        // At 32 bits the WAV writer stores floats, so the round trip in quantised leaves the
        // samples as they are; at 24 bits it rounds them to integer steps.
        const int bits = c.format == SampleFormat::Int24 ? 24 : 32;
        EXPECT_EQ(file.rate, c.rate);
        EXPECT_EQ(file.bits, static_cast<unsigned int>(bits));
        EXPECT_EQ(file.isFloat, c.format == SampleFormat::Float32);

        // The tool's output lags by the limiter's look-ahead; the sample starts at the trigger and ends
        // where the tool's tail ends.
        const int lag = latencyAt(c.rate);
        // Stops a -1 from latencyAt before it is used as an offset into the samples.
        ASSERT_GT(lag, 0);
        // With a lag of 100, an export of 9000 frames needs a tool render of 9100.
        ASSERT_EQ(file.audio.getNumSamples() + lag, tool.audio.getNumSamples());
        const auto expected = quantised(tool.audio, lag, c.rate, bits);
        ASSERT_EQ(expected.getNumSamples(), file.audio.getNumSamples());
        // Differences are counted rather than asserted one by one, so a mismatch gives a single
        // failure with its extent. The comparison is exact because both sides went through the
        // same rounding.
        int differing = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                if (!juce::exactlyEqual(expected.getSample(ch, i), file.audio.getSample(ch, i)))
                    ++differing;
        EXPECT_EQ(differing, 0);
        // Something was rendered, and its tail came to rest.
        EXPECT_GT(file.audio.getMagnitude(0, 0, 4800), 0.1f);
        // The last 64 frames of the first channel must stay below 0.001, which is -60 dB relative
        // to full scale.
        EXPECT_LT(file.audio.getMagnitude(0, file.audio.getNumSamples() - 64, 64), 1e-3f);
    }
    folder.deleteRecursively();
}
