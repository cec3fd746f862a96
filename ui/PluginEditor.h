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
    explicit KarunAudioProcessorEditor(KarunAudioProcessor& processorToEdit);
    ~KarunAudioProcessorEditor() override = default;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (Cmd on macOS); other keys go to the host.
    bool keyPressed(const juce::KeyPress& key) override;

    KarunPanel& getPanel() { return panel; }

private:
    KarunAudioProcessor& owner;
    KarunPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KarunAudioProcessorEditor)
};
} // namespace karun
