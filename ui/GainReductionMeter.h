#pragma once

#include "ui/ArtworkTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace karun::ui
{

// A glowing segment bar of gain reduction with its value on the right, over the dark window and scale
// the background draws for it. The panel moves it with the meters, with the VU needles' ballistics.
class GainReductionMeter : public juce::Component
{
public:
    explicit GainReductionMeter(const AreaEntry& row);

    // dB of reduction (0 or more); changes of 0.05 dB or less are not drawn.
    void setReduction(float db);
    float getShownDb() const { return shownDb; }
    // "-3.2 dB", or "0.0 dB" without reduction.
    static juce::String valueText(float db);
    // The bar's area in the meter's own coordinates; the value is written to its right.
    juce::Rectangle<float> barArea() const;
    // How many of the bar's segments `db` lights.
    static int litSegments(float db);

    void paint(juce::Graphics& g) override;

private:
    float shownDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GainReductionMeter)
};

} // namespace karun::ui
