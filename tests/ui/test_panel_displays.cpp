#include "UiTestSupport.h"

#include "ui/Screens.h"

#include <thread>

using namespace karun::ui;

namespace
{
class PanelDisplaysFixture : public EditorFixture
{
protected:
    template <typename T>
    T& only()
    {
        T* found = nullptr;
        for (auto* c : panel().getChildren())
            if (auto* t = dynamic_cast<T*>(c))
            {
                EXPECT_EQ(found, nullptr) << "more than one";
                found = t;
            }
        EXPECT_NE(found, nullptr);
        return *found;
    }

    void setPlain(const char* id, float value) { setPlainValue(parameter(id), value); }
};
} // namespace

TEST_F(PanelDisplaysFixture, ClickingTheMainDisplayFiresOneKick)
{
    auto& display = only<MainDisplay>();
    ASSERT_FALSE(processor->triggerPending.load());
    display.mouseDown(mouseEventFor(display, centreOf(display)));
    display.mouseDown(mouseEventFor(display, centreOf(display)));
    EXPECT_TRUE(processor->triggerPending.load());

    processor->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    EXPECT_EQ(processor->meters.triggerCount.load(), 1);
    EXPECT_FALSE(processor->triggerPending.load());
}

TEST_F(PanelDisplaysFixture, DisplaysShowTheCurrentSound)
{
    auto& display = only<MainDisplay>();
    // The first factory preset has L1 decay 0.5 s: 0.65 s of preview, less the engine's 71-sample lag.
    EXPECT_EQ(display.waveform.size(), 31200u - 71u);
    EXPECT_EQ(display.spectrum.size(), 200u);
    EXPECT_FALSE(panel().previewIsStale());

    setPlain("l1_decay", 2.5f);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    panel().timerCallback();
    EXPECT_EQ(display.waveform.size(), 57600u - 71u);
}

TEST_F(PanelDisplaysFixture, ABurstOfChangesRendersAtMostEveryFiftyMillisecondsAndEndsCurrent)
{
    const int before = panel().getPreviewCount();
    const double start = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 20; ++i)
    {
        setPlain("l1_tune", 40.0f + static_cast<float>(i));
        panel().timerCallback();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    const int duringBurst = panel().getPreviewCount() - before;
    EXPECT_GE(duringBurst, 1);
    EXPECT_LE(duringBurst, 1 + static_cast<int>(elapsed / 50.0));

    // The final value is always rendered, by the first tick after the interval.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    panel().timerCallback();
    EXPECT_FALSE(panel().previewIsStale());
    const int settled = panel().getPreviewCount();
    panel().timerCallback();
    EXPECT_EQ(panel().getPreviewCount(), settled) << "no render without a change";
}

TEST_F(PanelDisplaysFixture, DraggingAnEqHandleToTheTopSetsTwelveDecibels)
{
    auto& eq = only<EqDisplay>();
    const auto bounds = eq.getLocalBounds().toFloat();
    // Band 2 (2800 Hz) sits right of the middle; grab it at its frequency and pull to the top edge.
    for (int band = 0; band < 4; ++band)
        setPlain(band == 0 ? "eq_low" : band == 1 ? "eq_lowmid" : band == 2 ? "eq_highmid" : "eq_high", 0.0f);
    const float x = bounds.getWidth() * 0.75f;
    eq.mouseDown(mouseEventFor(eq, { x, bounds.getCentreY() }));
    ASSERT_GE(eq.dragBand, 0);
    eq.mouseDrag(mouseEventFor(eq, { x, -50.0f }, {}, true));
    const char* ids[] = { "eq_low", "eq_lowmid", "eq_highmid", "eq_high" };
    EXPECT_NEAR(plainValue(ids[eq.dragBand]), 12.0f, 1e-4f);
}
