#include "tools/artwork/Icon.h"

#include "tools/artwork/Knobs.h"
#include "tools/artwork/Plates.h"

namespace karun::artwork
{

// The application icon: the master knob on a brushed plate, in a square of `sizePx` pixels
// (128 design units across, so the knob keeps its proportions at every size).
juce::Image renderIcon(int sizePx)
{
    constexpr float kUnits = 128.0f;
    constexpr float kMargin = 4.0f;
    constexpr float kCorner = 22.0f;
    constexpr float kKnobAngle = 0.75f; // radians clockwise from twelve o'clock
    const float scale = static_cast<float>(sizePx) / kUnits;
    const juce::Rectangle<float> plate(kMargin, kMargin, kUnits - 2.0f * kMargin, kUnits - 2.0f * kMargin);

    juce::Image brushed(juce::Image::ARGB, sizePx, sizePx, true);
    {
        juce::Graphics g(brushed);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.setGradientFill(
            juce::ColourGradient(kPlateTop, 0.0f, plate.getY(), kPlateBottom, 0.0f, plate.getBottom(), false));
        g.fillRoundedRectangle(plate, kCorner);
    }
    brushTexture(brushed, 0.03f, 0.015f, 515);

    juce::Image img(juce::Image::ARGB, sizePx, sizePx, true);
    juce::Graphics g(img);
    g.drawImageAt(brushed, 0, 0);
    g.addTransform(juce::AffineTransform::scale(scale));
    g.setColour(juce::Colours::black.withAlpha(0.85f));
    g.drawRoundedRectangle(plate, kCorner, 1.2f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.18f), 0.0f, plate.getY(),
                                           juce::Colours::white.withAlpha(0.02f), 0.0f, plate.getBottom(), false));
    g.drawRoundedRectangle(plate.reduced(1.0f), kCorner - 1.0f, 0.8f);
    drawMasterKnob(g, plate.getCentre(), kKnobAngle);
    return img;
}

} // namespace karun::artwork
