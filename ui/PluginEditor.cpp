#include "ui/PluginEditor.h"

#include "presets/EditHistory.h"
#include "processor/PluginProcessor.h"
#include "ui/ArtworkTables.h"

namespace karun
{
namespace
{
constexpr float kMinScale = 0.5f;
constexpr float kMaxScale = 1.0f;
constexpr int kMaxScaleLimit = 2;               // the artwork's own resolution
constexpr float kFrameAllowanceHeight = 120.0f; // design units kept free for title bars and task bars
constexpr float kFrameAllowanceWidth = 40.0f;
constexpr int kDesignWidthPixels = static_cast<int>(karun::ui::kDesignWidth);
constexpr int kDesignHeightPixels = static_cast<int>(karun::ui::kDesignHeight);
} // namespace

juce::Point<int> initialEditorSize(std::optional<juce::Rectangle<int>> mainUserArea)
{
    float s = kMaxScale;
    if (mainUserArea.has_value())
    {
        const float sv =
            (static_cast<float>(mainUserArea->getHeight()) - kFrameAllowanceHeight) / karun::ui::kDesignHeight;
        const float sh =
            (static_cast<float>(mainUserArea->getWidth()) - kFrameAllowanceWidth) / karun::ui::kDesignWidth;
        s = juce::jlimit(kMinScale, kMaxScale, juce::jmin(sv, sh));
    }
    return { static_cast<int>(karun::ui::kDesignWidth * s), static_cast<int>(karun::ui::kDesignHeight * s) };
}

KarunAudioProcessorEditor::KarunAudioProcessorEditor(KarunAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor(processorToEdit), owner(processorToEdit), panel(processorToEdit)
{
    addAndMakeVisible(panel);

    setResizable(true, true);
    setResizeLimits(kDesignWidthPixels / 2, kDesignHeightPixels / 2, kDesignWidthPixels * kMaxScaleLimit,
                    kDesignHeightPixels * kMaxScaleLimit);
    getConstrainer()->setFixedAspectRatio(static_cast<double>(karun::ui::kDesignWidth) /
                                          static_cast<double>(karun::ui::kDesignHeight));

    // Clicks anywhere on the panel give the editor the keyboard focus (the controls do not take it
    // themselves), so that the undo keys reach it.
    setWantsKeyboardFocus(true);

    std::optional<juce::Rectangle<int>> userArea;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea;
    const auto size = initialEditorSize(userArea);
    setSize(size.x, size.y);
}

void KarunAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(karun::ui::editorBackground);
}

void KarunAudioProcessorEditor::resized()
{
    const float s = static_cast<float>(getWidth()) / karun::ui::kDesignWidth;
    panel.setTransform(juce::AffineTransform::scale(s, s));
    panel.setBounds(0, 0, kDesignWidthPixels, kDesignHeightPixels);
}

bool KarunAudioProcessorEditor::keyPressed(const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    auto& history = owner.presets.history();
    if (key == juce::KeyPress('z', command, 0))
    {
        history.undo();
        return true;
    }
    if (key == juce::KeyPress('z', command | shift, 0) || key == juce::KeyPress('y', command, 0))
    {
        history.redo();
        return true;
    }
    return false;
}
} // namespace karun
