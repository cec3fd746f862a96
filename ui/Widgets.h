#pragma once

#include "ui/FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace karun::ui
{

// Whether a control shows that it has the keyboard focus: only when the focus came from the keyboard
// (or a screen reader), not from a click, so clicking a knob leaves the photograph untouched.
class FocusMark
{
public:
    void gained(juce::Component& owner, juce::Component::FocusChangeType cause);
    void lost(juce::Component& owner);
    // Keyboard use makes the focus worth showing even when a click gave it.
    void keyUsed(juce::Component& owner);
    bool isShown() const { return shown; }

private:
    bool shown = false;
};

// The panel's focus mark: a thin glowing ring in the display trace colours; `weight` thickens it where
// glass lies over it.
void drawFocusRing(juce::Graphics& g, const juce::Path& ring, float weight = 1.0f);

// Rotary control: a painted pointer over the background picture, or a film strip when an artwork name
// is given. Value and range come from the parameter attachment the panel creates. Every edit it makes
// (drag, wheel, reset, arrow key) is one drag notification, so the host sees one gesture per edit.
class Knob : public juce::Slider
{
public:
    Knob(float radius, const juce::String& artworkName);

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;

    // The film-strip frame for the current value: the choice index itself for a 4-position selector.
    int currentFrame();

    // Sets the double-click value (the parameter's default), as one gesture; nothing when none is set.
    void resetToDefault();
    // Moves by `steps` keyboard steps: a hundredth of the travel, a thousandth when fine, one choice for
    // a stepped range. One gesture.
    void step(int steps, bool fine);
    // Sets a value as one gesture (typed entry); nothing when it equals the current value.
    void setValueAsGesture(double newValue);
    bool isFocusMarked() const { return focusMark.isShown(); }

    // A right-click (the context menu).
    std::function<void()> onContextMenu;

    static constexpr double kFineFactor = 0.1; // Shift: a tenth as fast
    static constexpr double kKeySteps = 100.0; // keyboard steps over the whole travel

    float radius;
    FilmStrip strip;

private:
    std::unique_ptr<juce::Slider::ScopedDragNotification> gesture;
    bool dragging = false;
    double dragProportion = 0.0; // unsnapped, so slow drags still step a stepped range
    juce::Point<float> lastDragPosition;
    FocusMark focusMark;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knob)
};

// Two-frame switch; the button's name is its artwork name. Return or Space toggles it, Up and Right
// turn it on, Down and Left off.
class StateButton : public juce::Button
{
public:
    StateButton(const juce::String& artworkName, bool inverted);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    // A toggle button whose value reads "On" or "Off"; pressing or toggling it flips the switch.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Flips the switch at once, so its parameter attachment records one complete gesture.
    void toggle();
    int currentFrame() const;
    bool isFocusMarked() const { return focusMark.isShown(); }

    // A right-click (the context menu); the click does not toggle.
    std::function<void()> onContextMenu;

    FilmStrip strip;
    bool inverted;

private:
    bool rightClick = false;
    FocusMark focusMark;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StateButton)
};

// A lamp picture shown at a variable brightness over its unlit counterpart in the background.
class ImageLed : public juce::Component
{
public:
    explicit ImageLed(const juce::String& name);

    // Clamped to [0, 1]; changes of 0.015 or less are ignored unless they reach or leave zero.
    void setLevel(float newLevel);
    float getLevel() const { return level; }

    void paint(juce::Graphics& g) override;

    FilmStrip strip;

private:
    float level = 0.0f;
    ScaledFrame scaled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImageLed)
};

// A static glass picture laid over a display.
class Overlay : public juce::Component
{
public:
    explicit Overlay(const juce::String& artworkName);

    void paint(juce::Graphics& g) override;

    FilmStrip strip;

private:
    ScaledFrame scaled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Overlay)
};

// Invisible clickable area with hover and press shading.
class HotSpot : public juce::Component
{
public:
    HotSpot();

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;

    std::function<void()> onClick;
    std::function<void(int)> onWheel;  // +1 for a notch towards the user, -1 away
    std::function<void(bool)> onHover; // true when the mouse enters, false when it leaves
    juce::Point<int> lastClick;        // where the click that calls onClick was released
    bool pressed = false;
    bool hover = false;
    // Drawn darker, and deaf to clicks, while what it does cannot be done (nothing to undo).
    void setDimmed(bool shouldBeDimmed);
    bool isDimmed() const { return dimmed; }
    // Glows in the accent colour while what it stands for is in use (the A/B slot that plays).
    void setLit(bool shouldBeLit);
    bool isLit() const { return lit; }

private:
    bool dimmed = false;
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HotSpot)
};

// One line of glowing text; the owner writes `text` and `hot` and repaints.
class GlowText : public juce::Component
{
public:
    GlowText();

    void paint(juce::Graphics& g) override;

    juce::String text;
    bool hot = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlowText)
};

// Two-line read-out (parameter name, value) shown while a knob is touched.
// The lines `text` wraps into at `width` in `font`, paragraph by paragraph ('\n'), words kept whole; no
// paragraph of several words ends on a line of one word, which the line before gives a word to.
juce::StringArray hintLines(const juce::String& text, const juce::Font& font, float width);

class ValuePopup : public juce::Component
{
public:
    ValuePopup();

    void paint(juce::Graphics& g) override;
    // The hint as paint lays it out.
    juce::StringArray hintLayout() const;

    juce::String nameText;
    juce::String valueText;
    juce::String hintText; // shown under the value after a moment of hovering; empty: the two-line read-out

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ValuePopup)
};

// A small field for typing a parameter's value, in the read-out's look: the name above, the text in
// the middle, and below it why the last text meant nothing. Return commits, Escape or a click elsewhere
// cancels.
class ValueEntry : public juce::Component,
                   private juce::TextEditor::Listener,
                   private juce::FocusChangeListener,
                   private juce::Timer
{
public:
    ValueEntry();
    ~ValueEntry() override;

    // Shows the field for `name` with `text` selected, and takes the keyboard focus. For a moment after
    // that it takes the focus back from whatever the window system or a closing menu hands it to.
    void open(const juce::String& name, const juce::String& text);
    void close();
    // Shows why the text was refused; the field stays open with its text selected.
    void refuse(const juce::String& why);

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::TextEditor& getField() { return field; }
    const juce::String& getMessage() const { return message; }
    const juce::String& getNameText() const { return nameText; }

    // Called with the typed text on Return; the owner parses it and either closes or refuses.
    std::function<void(const juce::String&)> onCommit;
    std::function<void()> onClose;

private:
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;
    void globalFocusChanged(juce::Component* focused) override;
    void timerCallback() override;
    void claimFocus();
    void stopClaiming();

    // How long after opening the field insists on the keyboard, and how often it asks for it meanwhile.
    static constexpr double kFocusClaimMs = 1000.0;
    static constexpr int kFocusRetryMs = 40;

    juce::TextEditor field;
    double claimUntilMs = 0.0;
    juce::String nameText;
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ValueEntry)
};

} // namespace karun::ui
