#include "ui/PluginEditor.h"

#include "presets/EditHistory.h"
#include "presets/UserSettings.h"
#include "processor/PluginProcessor.h"
#include "ui/ArtworkTables.h"
#include "ui/EditorSize.h"
#include "ui/FilmStrip.h"

namespace karun
{
namespace
{
constexpr float kMinScale = static_cast<float>(kMinEditorWidth) / static_cast<float>(kDesignEditorWidth);
constexpr float kMaxScale = 1.0f;
constexpr float kFrameAllowanceHeight = 120.0f; // design units kept free for title bars and task bars
constexpr float kFrameAllowanceWidth = 40.0f;

juce::Point<int> sizeForWidth(int width)
{
    const int clamped = clampEditorWidth(width);
    return { clamped, editorHeightForWidth(clamped) };
}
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
    // The clamp also catches the float scale of the smallest size, a hair below 6/7.
    return sizeForWidth(static_cast<int>(karun::ui::kDesignWidth * s));
}

juce::Point<int> openingEditorSize(int rememberedWidth, std::optional<int> defaultWidth,
                                   std::optional<juce::Rectangle<int>> mainUserArea)
{
    if (rememberedWidth > 0)
        return sizeForWidth(rememberedWidth);
    if (defaultWidth.has_value())
        return sizeForWidth(*defaultWidth);
    return initialEditorSize(mainUserArea);
}

KarunAudioProcessorEditor::KarunAudioProcessorEditor(KarunAudioProcessor& processorToEdit)
    // The pictures are decoded all at once before the panel, which loads them one by one, is built.
    : juce::AudioProcessorEditor(processorToEdit), owner((ui::decodeArtworkInParallel(), processorToEdit)),
      panel(processorToEdit)
{
    // Read before the limits are set: setting them resizes the still empty editor, and resized() records.
    const int rememberedWidth = owner.editorWidth.load();
    addAndMakeVisible(panel);

    setResizable(true, true);
    setResizeLimits(kMinEditorWidth, editorHeightForWidth(kMinEditorWidth), kMaxEditorWidth,
                    editorHeightForWidth(kMaxEditorWidth));
    getConstrainer()->setFixedAspectRatio(static_cast<double>(karun::ui::kDesignWidth) /
                                          static_cast<double>(karun::ui::kDesignHeight));

    std::optional<juce::Rectangle<int>> userArea;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea;
    const auto size = openingEditorSize(rememberedWidth, readEditorWidthSetting(), userArea);
    setSize(size.x, size.y);
    openedWidth = getWidth();
}

KarunAudioProcessorEditor::~KarunAudioProcessorEditor()
{
    // A drag cut short by closing the window never ends its gesture.
    owner.presets.history().closeEdit();
    // Nothing would show any more that the next controller is about to be mapped.
    owner.midiLearn.cancelLearning();
    // Only a size chosen here: opening at a project's own size leaves the user's default alone.
    if (getWidth() != openedWidth)
        writeEditorWidthSetting(clampEditorWidth(getWidth()));
}

void KarunAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(karun::ui::editorBackground);
}

void KarunAudioProcessorEditor::resized()
{
    const float s = static_cast<float>(getWidth()) / karun::ui::kDesignWidth;
    panel.setTransform(juce::AffineTransform::scale(s, s));
    panel.setBounds(0, 0, kDesignEditorWidth, kDesignEditorHeight);
    owner.editorWidth = clampEditorWidth(getWidth());
}

bool KarunAudioProcessorEditor::keyPressed(const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    auto& history = owner.presets.history();
    if (key == juce::KeyPress(juce::KeyPress::escapeKey) && owner.midiLearn.learningRow() != kNoController)
    {
        owner.midiLearn.cancelLearning();
        return true;
    }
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
