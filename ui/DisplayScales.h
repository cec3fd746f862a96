#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace karun::ui
{
class Screen;

// Where the displays' frequency grid lines sit, with their labels.
inline constexpr std::array<double, 8> kGridFrequenciesHz {
    50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0
};

// "50", "500", "1k", "10k".
juce::String frequencyLabel(double hz);

// The distance between time ticks on a waveform `seconds` long: the finest of 10, 20, 50, 100, 200,
// 500 ms ... that leaves at most eight ticks after 0.
double timeTickStepMs(double seconds);

// One horizontal level line: where it sits (v) and what it reads.
struct LevelLine
{
    float v;
    juce::String label;
};

// Faint scales under a display's traces, in the glass's own colours and barrel-shaped coordinates.
// Each draws curved lines through `screen.toScreen` and labels in the panel's typeface.
struct ScalePainter
{
    const Screen& screen;
    juce::Graphics& g;

    // Vertical lines at kGridFrequenciesHz from vTop to vBottom; labels centred under each at labelV.
    void frequencyGrid(const std::function<float(double hz)>& uOfHz, float vTop, float vBottom, float labelV) const;

    // Horizontal lines from uLeft to uRight, labels right-aligned at labelU just above each line.
    void levelGrid(const std::vector<LevelLine>& lines, float uLeft, float uRight, float labelU) const;

    // Ticks from vTop down to vBottom every timeTickStepMs(seconds), at u = uOfShare(t / seconds),
    // labelled in ms beside each tick at labelV; ticks whose label would fall into `avoid` get none.
    void timeScale(double seconds, const std::function<float(float share)>& uOfShare, float vTop, float vBottom,
                   float labelV, juce::Rectangle<float> avoid) const;

    // A read-out in the accent colour on a dark backing, right-aligned with its right edge at (u, v);
    // returns its area with the backing, drawn or not.
    juce::Rectangle<float> readout(const juce::String& text, float u, float v) const;

    float fontHeight = 7.5f;
    // As tall as the panel's smaller captions: the read-out is what a kick is tuned by.
    float readoutHeight = 11.0f;
    // Lines go under the traces; labels over them, faint, so a dense trace neither hides them nor
    // is hidden. Each pass draws one of the two.
    bool drawLines = true;
    bool drawLabels = true;

private:
    juce::Path curve(float u0, float v0, float u1, float v1) const;
    void stroke(const juce::Path& path) const;
    juce::Rectangle<float> labelBox(const juce::String& text, juce::Point<float> anchor,
                                    juce::Justification where) const;
    void label(const juce::String& text, juce::Rectangle<float> box) const;
};
} // namespace karun::ui
