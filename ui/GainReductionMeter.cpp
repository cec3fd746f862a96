/*
 * Shows a reduction in dB as a row of lit segments with the figure beside it. A new value is
 * stored and repainted when it differs enough from the shown one, and painting derives both the
 * segments and the text from that stored value.
 */
#include "ui/GainReductionMeter.h"

#include "ui/KarunLookAndFeel.h"

#include <cmath>

namespace karun::ui
{

namespace
{
constexpr float kRepaintThresholdDb = 0.05f;
constexpr float kSegmentGap = 1.2f;
constexpr float kGlowSpread = 1.6f;
constexpr float kValueFontRatio = 0.95f; // of the meter's height
constexpr float kCoreMix = 0.35f;        // lit segments blend this far towards the traces' core colour
} // namespace

GainReductionMeter::GainReductionMeter(const AreaEntry& row)
{
    setComponentID(row.name);
    setBounds(juce::Rectangle<float>(row.x, row.y, row.w, row.h).getSmallestIntegerContainer());
    setInterceptsMouseClicks(false, false);
}

void GainReductionMeter::setReduction(float db)
{
    const float next = std::max(db, 0.0f);
    // The second test lets a small step to or from zero through: going from 0.04 to 0 must still
    // put out the segment and dim the text.
    if (std::abs(next - shownDb) <= kRepaintThresholdDb && (next > 0.0f) == (shownDb > 0.0f))
        return;
    shownDb = next;
    repaint();
}

juce::String GainReductionMeter::valueText(float db)
{
    // Rounding comes before the sign is chosen, so 0.04 reads "0.0 dB" and not "-0.0 dB".
    const float rounded = std::round(db * 10.0f) / 10.0f;
    return rounded <= 0.0f ? juce::String("0.0 dB") : "-" + juce::String(rounded, 1) + " dB";
}

juce::Rectangle<float> GainReductionMeter::barArea() const
{
    return getLocalBounds().toFloat().withTrimmedRight(kReductionValueWidth);
}

int GainReductionMeter::litSegments(float db)
{
    // Rounds up, so a small share already lights a segment. The 1e-4 keeps float error on a whole
    // count from lighting one more: 3.00001 stays 3.
    return static_cast<int>(std::ceil(reductionShare(db) * static_cast<float>(kReductionSegments) - 1e-4f));
}

void GainReductionMeter::paint(juce::Graphics& g)
{
    const auto bar = barArea();
    const float pitch = bar.getWidth() / static_cast<float>(kReductionSegments);
    const int lit = litSegments(shownDb);
    if (lit > 0)
    {
        const juce::Rectangle<float> glow { bar.getX(), bar.getY(), pitch * static_cast<float>(lit), bar.getHeight() };
        g.setColour(traceColour.withAlpha(0.18f));
        g.fillRoundedRectangle(glow.expanded(kGlowSpread, 0.0f), 2.0f);
        g.setColour(accentColour.interpolatedWith(coreColour, kCoreMix));
        for (int i = 0; i < lit; ++i)
            g.fillRect(juce::Rectangle<float>(bar.getX() + pitch * static_cast<float>(i), bar.getY() + 2.0f,
                                              pitch - kSegmentGap, bar.getHeight() - 4.0f));
    }

    const auto value = getLocalBounds().toFloat().removeFromRight(kReductionValueWidth);
    g.setFont(mediumFont(static_cast<float>(getHeight()) * kValueFontRatio));
    g.setColour(lit > 0 ? accentColour : accentColour.withMultipliedBrightness(0.55f));
    g.drawText(valueText(shownDb), value, juce::Justification::centredRight, false);
}

} // namespace karun::ui
