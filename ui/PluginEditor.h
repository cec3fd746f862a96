#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class KarunAudioProcessor;

class KarunAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit KarunAudioProcessorEditor(KarunAudioProcessor& processor);
    ~KarunAudioProcessorEditor() override = default;

    void paint(juce::Graphics& g) override;

private:
    KarunAudioProcessor& karun;
};
