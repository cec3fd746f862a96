/*
 * Asks a confirm-or-cancel question in a box centred over the parent component. The box height
 * follows the wrapped message and the optional list, and resized() and paint() both carve up the
 * rectangle from getBoxBounds(), so a change to the stacking there has to be made in both. Buttons
 * and keys lead through confirm() or cancel() to finish(), which acts a single time, tells the
 * owner first and then runs the request's action.
 */
#include "ui/ConfirmPrompt.h"

#include "ui/KarunLookAndFeel.h"
#include "ui/Widgets.h"

#include <utility>

namespace karun::ui
{

namespace
{
constexpr int kBoxWidth = 440;
constexpr int kMaxMessageLines = 6;
using namespace promptLook;

// Vertical gap under the title; kButtonGap separates the buttons from each other and from whatever
// sits above them.
constexpr int kMessageGap = 6;
constexpr int kListHeight = 28;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 12;
constexpr float kMessageFont = 17.0f;
} // namespace

void promptLook::paintBackdropAndBox(juce::Graphics& g, juce::Rectangle<int> box)
{
    constexpr float kCorner = 6.0f;
    constexpr float kBackdropAlpha = 0.6f;
    const juce::Colour boxFill { 0xff1b1c1e };

    // The dimming covers the box area too, so the opaque fill has to come after it.
    g.fillAll(juce::Colours::black.withAlpha(kBackdropAlpha));
    g.setColour(boxFill);
    g.fillRoundedRectangle(box.toFloat(), kCorner);
    g.setColour(accentColour);
    // A stroke is centred on its path, so pulling the path in by half its width keeps the whole
    // 1-unit frame inside the box.
    g.drawRoundedRectangle(box.toFloat().reduced(0.5f), kCorner, 1.0f);
}

ConfirmPrompt::ConfirmPrompt(Request r) : request(std::move(r))
{
    // Keys that the list leaves unhandled also travel up from it to keyPressed() here.
    setWantsKeyboardFocus(true);

    confirmButton.setButtonText(request.confirmText);
    cancelButton.setButtonText("CANCEL");
    for (auto* button : { &confirmButton, &cancelButton })
    {
        // The prompt keeps the focus so Return and Escape always reach it; no key shortcut is
        // registered, since JUCE fires those on key release wherever the focus is.
        button->setWantsKeyboardFocus(false);
        addAndMakeVisible(*button);
    }
    confirmButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };

    if (!request.choices.isEmpty())
    {
        // Item ids start at 1 because ComboBox keeps 0 for "nothing selected"; the rest of the
        // code works with indices from 0.
        choiceList.addItemList(request.choices, 1);
        // An index out of range is clamped rather than leaving the list blank: with three choices,
        // 7 selects item 2 and -1 selects item 0.
        choiceList.setSelectedItemIndex(juce::jlimit(0, request.choices.size() - 1, request.chosen),
                                        juce::dontSendNotification);
        addAndMakeVisible(choiceList);
    }
}

ConfirmPrompt::~ConfirmPrompt() = default;

juce::StringArray ConfirmPrompt::messageLines() const
{
    // Wraps to the box's inner width, 440 - 2 * 18 = 404. Lines past the sixth are dropped from
    // the end, which bounds the height of the box.
    auto lines = hintLines(request.message, mediumFont(kMessageFont), static_cast<float>(kBoxWidth - 2 * kPadding));
    while (lines.size() > kMaxMessageLines)
        lines.remove(lines.size() - 1);
    return lines;
}

// As tall as its lines: the buttons follow the message at one gap, with no empty band between.
juce::Rectangle<int> ConfirmPrompt::getBoxBounds() const
{
    // An empty message still reserves one line of height.
    const int messageHeight = juce::roundToInt(mediumFont(kMessageFont).getHeight() *
                                               static_cast<float>(juce::jmax(1, messageLines().size())));
    // Without a list the fixed parts add up to 36 + 24 + 6 + 12 + 30 = 108 plus the message; a
    // list adds 28 + 12 = 40.
    const int height = 2 * kPadding + kTitleHeight + kMessageGap + messageHeight + kButtonGap + kButtonHeight +
                       (request.choices.isEmpty() ? 0 : kListHeight + kButtonGap);
    return getLocalBounds().withSizeKeepingCentre(kBoxWidth, height);
}

void ConfirmPrompt::resized()
{
    // Works upwards from the bottom edge: CANCEL at the far right, the confirm button to its left,
    // then the list above them.
    auto box = getBoxBounds().reduced(kPadding);
    auto buttons = box.removeFromBottom(kButtonHeight);
    cancelButton.setBounds(buttons.removeFromRight(kButtonWidth));
    buttons.removeFromRight(kButtonGap);
    confirmButton.setBounds(buttons.removeFromRight(kButtonWidth));
    if (!request.choices.isEmpty())
    {
        box.removeFromBottom(kButtonGap);
        choiceList.setBounds(box.removeFromBottom(kListHeight));
    }
}

void ConfirmPrompt::parentHierarchyChanged()
{
    // Fills the parent as soon as the prompt is added to one. The parent is null when the prompt
    // is being removed, and the bounds then stay as they are.
    if (getParentComponent() != nullptr)
        setBounds(getParentComponent()->getLocalBounds());
}

void ConfirmPrompt::paint(juce::Graphics& g)
{
    paintBackdropAndBox(g, getBoxBounds());

    auto text = getBoxBounds().reduced(kPadding);
    g.setFont(boldFont(kTitleFont));
    g.setColour(accentColour);
    g.drawText(request.title, text.removeFromTop(kTitleHeight), juce::Justification::centredLeft, true);
    text.removeFromTop(kMessageGap);
    // Takes off the same strip that resized() gives to the buttons and the list, leaving the
    // message area.
    text.removeFromBottom(kButtonHeight + kButtonGap + (request.choices.isEmpty() ? 0 : kListHeight + kButtonGap));
    const auto font = mediumFont(kMessageFont);
    g.setFont(font);
    g.setColour(boxText);
    auto line = text.withHeight(juce::roundToInt(font.getHeight()));
    for (const auto& lineText : messageLines())
    {
        g.drawText(lineText, line, juce::Justification::centredLeft, true);
        line.translate(0, line.getHeight());
    }
}

bool ConfirmPrompt::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::escapeKey))
    {
        cancel();
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::returnKey))
    {
        confirm();
        return true;
    }
    // Other keys are reported as unused, so JUCE offers them to the parent components.
    return false;
}

void ConfirmPrompt::confirm()
{
    finish(true);
}

void ConfirmPrompt::cancel()
{
    finish(false);
}

void ConfirmPrompt::finish(bool confirmed)
{
    // A second key press or click, or a call back into the prompt from a callback, ends here, so
    // neither callback can run twice.
    if (finished)
        return;
    finished = true;
    // Read before any callback, since the list goes away with the prompt.
    const int chosen = request.choices.isEmpty() ? 0 : choiceList.getSelectedItemIndex();
    // Copied out first: the owner may delete the prompt when it is told.
    auto action = confirmed ? std::move(request.onConfirm) : nullptr;
    // From here on only locals are used. On cancel the action is empty, so the owner is told and
    // nothing else runs.
    auto finishedCallback = std::move(onFinished);
    if (finishedCallback)
        finishedCallback(confirmed);
    if (action)
        action(chosen);
}

} // namespace karun::ui
