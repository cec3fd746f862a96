#pragma once

#include "ui/FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace karun::ui
{

// Rotary control: a painted pointer over the background picture, or a film strip when an artwork name
// is given. Value and range come from the parameter attachment the panel creates.
class Knob : public juce::Slider
{
public:
    Knob(float radius, const juce::String& artworkName);

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;

    // The film-strip frame for the current value: the choice index itself for a 4-position selector.
    int currentFrame();

    float radius;
    FilmStrip strip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knob)
};

// Two-frame switch; the button's name is its artwork name.
class StateButton : public juce::Button
{
public:
    StateButton(const juce::String& artworkName, bool inverted);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    int currentFrame() const;

    FilmStrip strip;
    bool inverted;

private:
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
    std::function<void(int)> onWheel; // +1 for a notch towards the user, -1 away
    bool pressed = false;
    bool hover = false;

private:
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
class ValuePopup : public juce::Component
{
public:
    ValuePopup();

    void paint(juce::Graphics& g) override;

    juce::String nameText;
    juce::String valueText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ValuePopup)
};

} // namespace karun::ui
