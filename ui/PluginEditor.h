#pragma once

#include "ui/KarunPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace karun
{
class KarunAudioProcessor;

// Opening size for a main display with this user area (none: the design size). The panel is scaled to
// leave room for the host's window frame, never above design size and never below half of it.
juce::Point<int> initialEditorSize(std::optional<juce::Rectangle<int>> mainUserArea);

// The plug-in window: one panel in design units, scaled uniformly to the window's width.
class KarunAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit KarunAudioProcessorEditor(KarunAudioProcessor& processor);
    ~KarunAudioProcessorEditor() override = default;

    void paint(juce::Graphics& g) override;
    void resized() override;

    KarunPanel& getPanel() { return panel; }

private:
    KarunPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KarunAudioProcessorEditor)
};
} // namespace karun
