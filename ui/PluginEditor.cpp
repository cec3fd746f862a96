#include "ui/PluginEditor.h"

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

KarunAudioProcessorEditor::KarunAudioProcessorEditor(KarunAudioProcessor& owner)
    : juce::AudioProcessorEditor(owner), panel(owner)
{
    addAndMakeVisible(panel);

    setResizable(true, true);
    setResizeLimits(kDesignWidthPixels / 2, kDesignHeightPixels / 2, kDesignWidthPixels * kMaxScaleLimit,
                    kDesignHeightPixels * kMaxScaleLimit);
    getConstrainer()->setFixedAspectRatio(static_cast<double>(karun::ui::kDesignWidth) /
                                          static_cast<double>(karun::ui::kDesignHeight));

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
} // namespace karun
