// Costs of the editor's displays on the message thread: one offline preview render of the longest kick,
// one meter refresh of every LED, needle and display, and one paint of the EQ curve.
#include "common/KickTestParams.h"
#include "processor/PluginProcessor.h"
#include "ui/Meters.h"
#include "ui/PreviewRender.h"
#include "ui/Screens.h"
#include "ui/Widgets.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

using namespace karun;

using namespace karun::ui;

namespace
{
// The longest preview (1.2 s) with every stage of the chain doing work.
EngineParams longestBusyParams()
{
    // Whatever is not set below keeps its value from kickDefaults(), so a change to those defaults
    // also changes the load measured here.
    EngineParams p = kickDefaults();
    p.layers[0].decay = 2.5f;
    p.odMix = 0.5f;
    p.odClip = true;
    p.bcCrush = 0.2f;
    p.bcRate = 22000.0f;
    p.bcCutoff = 8000.0f;
    p.bcReso = 0.3f;
    p.bcSoftclip = true;
    p.rbAmount = 0.4f;
    p.stWidth = 0.3f;
    p.stWet = 0.3f;
    p.eqLow = 2.0f;
    p.eqLowMid = -1.5f;
    p.eqHighMid = 1.0f;
    p.eqHigh = 2.5f;
    p.cpThresh = -18.0f;
    p.lmDrive = 6.0f;
    return p;
}

void preview_render_max(benchmark::State& state)
{
    const EngineParams p = longestBusyParams();
    // Built once, ahead of the loop, so the transform's set-up stays out of the timing; each pass
    // does pay for creating and freeing its own result.
    juce::dsp::FFT fft(kPreviewFftOrder);
    for (auto _ : state)
    {
        auto result = renderPreviewData(p, fft);
        benchmark::DoNotOptimize(result.waveform.data());
    }
}

// The panel's widgets, off screen, wired as the panel wires them.
struct MeterBench
{
    MeterBench()
    {
        parent.setSize(1344, 714);
        // Hands ownership to `owned` and returns the plain pointer with its concrete type, which
        // the MeterWidgets fields need. The pointer is taken first because `widget` is empty after
        // the move.
        const auto add = [this](auto widget)
        {
            auto* raw = widget.get();
            parent.addAndMakeVisible(*raw);
            owned.push_back(std::move(widget));
            return raw;
        };
        const auto led = [&](const juce::String& name)
        {
            auto* l = add(std::make_unique<ImageLed>(name));
            // An LED with no artwork row keeps its empty bounds. Otherwise the rectangle is
            // rounded outwards to whole pixels: x 10.4 with width 5.2 becomes 10 to 16.
            if (const auto* row = findArtwork(("led_" + name).toRawUTF8()))
                l->setBounds(juce::Rectangle<float>(row->x, row->y, row->w, row->h).getSmallestIntegerContainer());
            return l;
        };

        for (size_t i = 0; i < 2; ++i)
            widgets.needles[i] = add(std::make_unique<VuNeedle>(vuNeedleTable[i]));
        for (size_t i = 0; i < 3; ++i)
            widgets.clipLeds[i] = led("clip" + juce::String(static_cast<int>(i) + 1));
        widgets.lamp = led("lamp");
        widgets.odLed = led("odled");
        widgets.dirtLed = led("dirtled");
        widgets.limLed = led("limled");
        widgets.summedLed = led("summed");
        // Names are padded to two digits, ring00, ring01 and so on, and looked up as led_ring00.
        for (size_t i = 0; i < widgets.ringLeds.size(); ++i)
            widgets.ringLeds[i] = led(juce::String::formatted("ring%02d", static_cast<int>(i)));
        widgets.readout = add(std::make_unique<GlowText>());
        widgets.mainDisplay = add(std::make_unique<MainDisplay>(findScreen("main").curvature));
        for (size_t i = 0; i < 3; ++i)
            widgets.scopes[i] = add(std::make_unique<LayerScope>(findScreen("scope1").curvature, i == 0));
    }

    // Declared before `owned` so that it is destroyed after it: each component detaches from its
    // parent as it dies, and the parent must still exist then.
    juce::Component parent;
    std::vector<std::unique_ptr<juce::Component>> owned;
    // Plain pointers into `owned`, valid only as long as this struct lives.
    MeterWidgets widgets;
};

void refresh_displays(benchmark::State& state)
{
    KarunAudioProcessor processor;
    MeterBench bench;
    // Kept across iterations, so each refresh starts from the state the one before it left.
    MeterState meters;
    PreviewFigures preview;
    preview.displayLength = 0.715f;
    double now = 0.0;
    int tick = 0;
    for (auto _ : state)
    {
        // Levels as the engine publishes them, swinging so that LEDs and needles keep moving.
        auto& cells = processor.meters;
        // Four ticks high, then four low: at 33 ms a tick the level flips every 132 ms.
        const float swing = (tick % 8) < 4 ? 0.9f : 0.2f;
        // Relies on the enumerators from L1Peak to L3Peak being consecutive.
        for (int cell = EngineMeters::L1Peak; cell <= EngineMeters::L3Peak; ++cell)
            cells.raise(cell, swing);
        cells.raise(EngineMeters::LimiterDrive, swing * 1.3f);
        cells.raise(EngineMeters::OutPeakL, swing);
        cells.raise(EngineMeters::OutPeakR, swing * 0.9f);
        cells.cells[EngineMeters::OutRmsL].store(swing * 0.3f);
        cells.cells[EngineMeters::OutRmsR].store(swing * 0.25f);
        // Ticks 0, 16, 32 and so on count a new trigger, one per 528 ms of simulated time.
        if (tick % 16 == 0)
            cells.triggerCount.fetch_add(1);
        ++tick;
        // A simulated clock: every pass advances 33 ms however fast the loop really runs, so
        // time-dependent behaviour sees the panel's tick rate.
        now += 33.0;

        // The frame is computed first and then pushed into the widgets. The parent is never put on
        // the desktop, so repaint requests reach no window and window painting is not part of this
        // figure.
        const auto frame = refreshMeters(meters, &processor.meters, preview, processor.getEngineParams(), now);
        applyMeterFrame(frame, bench.widgets);
        benchmark::DoNotOptimize(bench.widgets.readout->text.length());
    }
}

// The EQ display at its panel size and scale 2, wired to a processor as the panel wires it.
void eq_paint(benchmark::State& state)
{
    KarunAudioProcessor processor;
    const float gains[] = { 4.0f, -3.0f, 2.5f, -6.0f };
    for (int band = 0; band < 4; ++band)
        setEqBandGain(processor.apvts, band, gains[band]);
    const auto& row = findScreen("eq");
    EqDisplay eq(row.curvature);
    eq.setBounds(juce::Rectangle<float>(row.x, row.y, row.w, row.h).getSmallestIntegerContainer());
    // Reads the processor's parameters afresh on each call. The captured reference holds because
    // `processor` is declared before `eq` and so outlives it.
    eq.curve = [&processor] { return EqCurve(processor.getEngineParams()); };
    // Twice the component's size, to hold the doubled drawing below. It is cleared only here;
    // later passes paint over earlier ones.
    juce::Image image(juce::Image::ARGB, eq.getWidth() * 2, eq.getHeight() * 2, true);
    for (auto _ : state)
    {
        // A new context per pass starts unscaled; reusing one would compound the transform to 4, 8
        // and so on.
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        eq.paint(g);
        benchmark::DoNotOptimize(image.getPixelAt(0, 0));
    }
}
} // namespace

// All three run five times and print only the statistics over those runs, which shows the spread
// between them.
BENCHMARK(preview_render_max)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(refresh_displays)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(eq_paint)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
