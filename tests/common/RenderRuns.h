#pragma once

// Runs of the karun-render executable (KARUN_RENDER_PATH) and reading back what it wrote.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr
};

inline Run runRender(const juce::StringArray& args)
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

inline std::unique_ptr<juce::AudioFormatReader> openWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader>(wav.createReaderFor(file.createInputStream().release(), true));
}

// The whole file, or an empty buffer when it cannot be read.
inline juce::AudioBuffer<float> readWav(const juce::File& file)
{
    auto reader = openWav(file);
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}
