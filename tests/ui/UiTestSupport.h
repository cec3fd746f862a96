#pragma once

#include "common/HostParameters.h"
#include "presets/UserSettings.h"
#include "processor/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

using namespace karun;

// A mouse event as JUCE would deliver it to `component`, at `position` in its own coordinates.
inline juce::MouseEvent mouseEventFor(juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys mods = {}, bool dragged = false, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, clicks,
                            dragged);
}

inline juce::Point<float> centreOf(const juce::Component& component)
{
    return component.getLocalBounds().toFloat().getCentre();
}

// The user moves the pointer across the panel's background: a pointer resting where the window
// opened is not the user's, so read-outs wait for this.
inline void movePointerAcross(juce::Component& panel)
{
    panel.mouseMove(mouseEventFor(panel, { 700.0f, 20.0f }));
    panel.mouseMove(mouseEventFor(panel, { 701.0f, 21.0f }));
}

// How many pixels of `area` differ between two pictures of the same size.
inline int changedPixels(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pa(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb(b, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pa.getPixelColour(x, y) != pb.getPixelColour(x, y))
                ++count;
    return count;
}

// A processor with its editor open, as a host shows it.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<KarunAudioProcessor>();
        editor = std::make_unique<KarunAudioProcessorEditor>(*processor);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        userSettingsFile().deleteFile(); // a resized editor's default size must not reach the next test
    }

    KarunPanel& panel() { return editor->getPanel(); }

    template <typename T>
    T* child(const juce::String& id)
    {
        return dynamic_cast<T*>(panel().findChildWithID(id));
    }

    juce::RangedAudioParameter& parameter(const char* id)
    {
        auto* p = processor->apvts.getParameter(id);
        EXPECT_NE(p, nullptr) << id;
        return *p;
    }

    // The parameter's value in its own units.
    float plainValue(const char* id) { return getPlainValue(parameter(id)); }

    std::unique_ptr<KarunAudioProcessor> processor;
    std::unique_ptr<KarunAudioProcessorEditor> editor;
};
