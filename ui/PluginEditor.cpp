#include "ui/PluginEditor.h"

#include "processor/PluginProcessor.h"

KarunAudioProcessorEditor::KarunAudioProcessorEditor(KarunAudioProcessor& processor)
    : juce::AudioProcessorEditor(processor), karun(processor)
{
    setSize(1344 / 2, 714 / 2);
}

void KarunAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
    g.setColour(juce::Colours::white);
    g.drawText("KARUN", getLocalBounds(), juce::Justification::centred);
}
