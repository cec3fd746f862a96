#include "UiTestSupport.h"

#include "ui/GainReductionMeter.h"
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

namespace
{
// What the host hears of one parameter: gesture begins and ends, and value changes.
struct HostEar : juce::AudioProcessorParameter::Listener
{
    explicit HostEar(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~HostEar() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0;
    int ends = 0;
    int changes = 0;
};

const char* const kEqIds[] = { "eq_low", "eq_lowmid", "eq_highmid", "eq_high" };
} // namespace

TEST_F(PanelDisplaysFixture, EachEqHandleDragIsOneGestureAndABackAndForthLeavesTheValueExact)
{
    auto& eq = only<EqDisplay>();
    // Values a host may leave anywhere in the range, off any step the drag would compute.
    const float normalised[] = { 0.5833333f, 0.1234567f, 0.9876543f, 0.3141593f };
    for (int band = 0; band < 4; ++band)
        parameter(kEqIds[band]).setValueNotifyingHost(normalised[band]);

    for (int band = 0; band < 4; ++band)
    {
        SCOPED_TRACE(kEqIds[band]);
        auto& p = parameter(kEqIds[band]);
        const float before = p.getValue();
        HostEar ear(p);
        const auto grab = eq.handleCentre(eq.curve(), band);

        eq.mouseDown(mouseEventFor(eq, grab));
        eq.mouseUp(mouseEventFor(eq, grab));
        EXPECT_EQ(ear.changes, 0) << "a press alone";
        EXPECT_EQ(p.getValue(), before);

        eq.mouseDown(mouseEventFor(eq, grab));
        for (const float dy : { 1.0f, 6.0f, 10.0f, 3.0f, 0.0f })
            eq.mouseDrag(mouseEventFor(eq, grab.translated(0.0f, dy), {}, true));
        EXPECT_GT(ear.changes, 0);
        EXPECT_EQ(ear.begins, 2);
        EXPECT_EQ(ear.ends, 1) << "the gesture stays open while the mouse is held";
        eq.mouseUp(mouseEventFor(eq, grab, {}, true));
        EXPECT_EQ(ear.ends, 2);
        EXPECT_EQ(p.getValue(), before) << "down and back to the press";
    }
}

TEST_F(PanelDisplaysFixture, ATenPixelEqDragMovesItsHandleTenPixels)
{
    auto& eq = only<EqDisplay>();
    processor->presets.apply(0);
    for (int band = 0; band < 4; ++band)
    {
        SCOPED_TRACE(kEqIds[band]);
        const float before = plainValue(kEqIds[band]);
        const auto grab = eq.handleCentre(eq.curve(), band);
        eq.mouseDown(mouseEventFor(eq, grab));
        eq.mouseDrag(mouseEventFor(eq, grab.translated(0.0f, -10.0f), {}, true));
        eq.mouseUp(mouseEventFor(eq, grab.translated(0.0f, -10.0f), {}, true));
        EXPECT_NEAR(eq.handleCentre(eq.curve(), band).y, grab.y - 10.0f, 0.05f);
        // 10 units of the 92-unit screen are 3.88 dB on its scale, and a shelf's handle shows half its
        // gain; the glass magnifies towards its edges, so a little less than that moves the handle as far.
        const float flat = (band == 0 || band == 3 ? 2.0f : 1.0f) * 10.0f * 15.0f / (0.42f * 92.0f);
        const float change = plainValue(kEqIds[band]) - before;
        EXPECT_GT(change, 0.9f * flat);
        EXPECT_LT(change, flat);
    }
}

TEST_F(PanelDisplaysFixture, ClosingTheEditorMidDragEndsTheGesture)
{
    auto& eq = only<EqDisplay>();
    HostEar ear(parameter("eq_lowmid"));
    const auto grab = eq.handleCentre(eq.curve(), 1);
    eq.mouseDown(mouseEventFor(eq, grab));
    eq.mouseDrag(mouseEventFor(eq, grab.translated(0.0f, 5.0f), {}, true));
    editor.reset();
    EXPECT_EQ(ear.begins, 1);
    EXPECT_EQ(ear.ends, 1);
}

TEST_F(PanelDisplaysFixture, GainReductionMetersShowThePublishedReductionsOnEachTick)
{
    auto* comp = child<GainReductionMeter>("comp_gr");
    auto* limit = child<GainReductionMeter>("limit_gr");
    ASSERT_NE(comp, nullptr);
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(comp->getShownDb(), 0.0f);

    // The cells as the audio thread leaves them, one timer tick later.
    processor->meters.raise(EngineMeters::CompReduction, 8.0f);
    processor->meters.raise(EngineMeters::LimiterReduction, 2.0f);
    panel().timerCallback();
    EXPECT_NEAR(comp->getShownDb(), 8.0f * 0.35f, 1e-4f);
    EXPECT_NEAR(limit->getShownDb(), 2.0f * 0.35f, 1e-4f);

    const float peak = comp->getShownDb();
    panel().timerCallback();
    EXPECT_NEAR(comp->getShownDb(), peak * 0.88f, 1e-4f) << "falls back slowly once the cells are empty";

    // A kick played through the processor: the preset's compressor works on it.
    for (int i = 0; i < 40; ++i)
        panel().timerCallback();
    EXPECT_LT(comp->getShownDb(), 0.05f);
    processor->prepareToPlay(48000.0, 528);
    processor->triggerPending = true;
    juce::AudioBuffer<float> buffer(2, 528);
    juce::MidiBuffer midi;
    for (int block = 0; block < 6; ++block)
        processor->processBlock(buffer, midi);
    panel().timerCallback();
    EXPECT_GT(comp->getShownDb(), 1.0f);
}

// The read-out under the limit lamp is the limiter's input peak over its ceiling, not the DRIVE knob: it
// moves dB for dB with DRIVE and against the ceiling, with whatever feeds the limiter, and not with
// what comes after it. Its caption says so.
TEST_F(PanelDisplaysFixture, TheReadOutUnderTheLimitLampIsTheLimiterInputPeakOverItsCeiling)
{
    auto* readout = child<GlowText>("readout");
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->getTitle(), "PEAK OVER CEILING");
    const auto shownDb = [&]
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(60)); // past the preview's pacing
        panel().timerCallback();
        return readout->text.upToFirstOccurrenceOf(" dB", false, false).getFloatValue();
    };
    const float atPreset = shownDb();
    EXPECT_EQ(readout->text, "+6.8 dB") << "factory 001";
    EXPECT_NEAR(plainValue("lm_drive"), 2.0f, 1e-4f);

    struct Case
    {
        const char* id;
        float change; // of the parameter, from the preset's value
        float moveDb; // of the read-out
    };
    const Case cases[] = {
        { "lm_drive", 3.0f, 3.0f }, { "lm_ceiling", -2.0f, 2.0f },  { "cp_makeup", 1.5f, 1.5f },
        { "master", -6.0f, 0.0f },  { "lm_softclip", -1.0f, 0.0f }, // after the peak is taken
    };
    for (const auto& c : cases)
    {
        const float before = plainValue(c.id);
        setPlain(c.id, before + c.change);
        EXPECT_NEAR(shownDb() - atPreset, c.moveDb, 0.15f) << c.id;
        setPlain(c.id, before);
    }
}
