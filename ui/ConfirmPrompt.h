#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace karun::ui
{
// What every box laid over the panel shares (the questions below, the preset browser): margins, the
// title's size and the text colour, and the dimmed panel with the framed box itself.
namespace promptLook
{
constexpr int kPadding = 18;
constexpr int kTitleHeight = 24;
constexpr float kTitleFont = 20.0f;
inline const juce::Colour boxText { 0xffe0ddd3 };

// Dims all of `g`'s component and draws the box at `box`: its fill and its accent frame.
void paintBackdropAndBox(juce::Graphics& g, juce::Rectangle<int> box);
} // namespace promptLook

// A question laid over the whole panel before something is lost: the panel dimmed, a framed box with a
// title, the question, optionally a list to choose from, and a confirm and a CANCEL button. A child of
// the panel rather than a window of its own, so it needs no modal loop and looks like the editor.
// Return confirms and Escape cancels wherever the focus is, except that Return in the list opens it.
class ConfirmPrompt : public juce::Component
{
public:
    struct Request
    {
        juce::String title;        // "REPLACE USER PRESET"
        juce::String message;      // "Replace 003 MY KICK?"
        juce::String confirmText;  // "REPLACE"
        juce::StringArray choices; // none: no list
        int chosen = 0;            // the item selected in the list at first
        // Receives the chosen item (0 without a list).
        std::function<void(int chosen)> onConfirm;
    };

    explicit ConfirmPrompt(Request request);
    ~ConfirmPrompt() override;

    void confirm();
    void cancel();

    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    const juce::String& getTitle() const { return request.title; }
    const juce::String& getMessage() const { return request.message; }
    juce::TextButton& getConfirmButton() { return confirmButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }
    // The list of choices, or nullptr when the question has none.
    juce::ComboBox* getChoiceList() { return request.choices.isEmpty() ? nullptr : &choiceList; }
    // The framed box, in the prompt's coordinates.
    juce::Rectangle<int> getBoxBounds() const;
    // The message as the box lays it out, line by line.
    juce::StringArray messageLines() const;

    // Called once, after confirm() or cancel(): the owner removes the prompt. It may delete it.
    std::function<void(bool confirmed)> onFinished;

private:
    void finish(bool confirmed);

    Request request;
    juce::TextButton confirmButton;
    juce::TextButton cancelButton;
    juce::ComboBox choiceList;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ConfirmPrompt)
};

} // namespace karun::ui
