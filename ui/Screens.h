#pragma once

#include "engine/Dsp.h"
#include "engine/EngineTypes.h"
#include "ui/ArtworkTables.h"
#include "ui/Widgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <vector>

namespace karun::ui
{

// A glass display: rounded squircle outline, barrel-shaped (tube-like) coordinates and a glowing trace
// style. Normalised coordinates u, v run from -1 (left, top) to +1 (right, bottom).
class Screen : public juce::Component
{
public:
    // Maps normalised (u, v) into component coordinates, pushing points away from the centre outwards.
    juce::Point<float> toScreen(float u, float v) const;

    // The squircle every display clips its painting to.
    juce::Path screenOutline() const;

    // Samples as columns across the screen, scaled to their own peak; with peakOnly false each column
    // also visits its minimum, so the trace reads as an envelope. Empty for fewer than two samples.
    juce::Path tracePath(const std::vector<float>& samples, float yOffset, float yScale, float density,
                         bool peakOnly) const;

    // Four strokes from a wide faint halo to the bright core of width `width`; `glow` brightens the halo.
    void strokeGlow(juce::Graphics& g, const juce::Path& path, float width) const;
    // The same at the flash level `glowLevel` instead of `glow`.
    void strokeGlow(juce::Graphics& g, const juce::Path& path, float width, float glowLevel) const;

    // The traces drawn straight into `g` at the flash level `glowLevel`, bypassing the cache.
    void paintTracesUncached(juce::Graphics& g, float glowLevel) const { paintTraces(g, glowLevel); }
    // How many times the cached traces were drawn anew since the screen was made.
    int getTraceRenderCount() const { return traceRenders; }

    // Repaints the screen at the current `glow`: where the flash shows, or all of it before the first
    // flash of the current traces. Paints in between, such as the cursor's, keep the level last shown,
    // so the screen never shows two flash levels at once.
    void showGlow();
    float getShownGlow() const { return shownGlow; }

    float glow = 0.0f; // trigger flash 0..1
    float curvature;   // barrel-distortion amount

protected:
    explicit Screen(float curvatureAmount);

    void clipToOutline(juce::Graphics& g) const;

    // What moves only with the data: drawn into images at the device scale, once without flash and
    // once at full flash, which paintCachedTraces blends by `glow`. Stroking the glow is the dearest
    // drawing of the editor, and it would otherwise run on every tick of the cursor or the flash.
    virtual void paintTraces(juce::Graphics& g, float glowLevel) const;
    // Appends every value the traces are drawn from; the images are drawn anew when any differs.
    virtual void traceSource(std::vector<float>& source) const;
    void paintCachedTraces(juce::Graphics& g);

private:
    juce::Image renderTraces(juce::Rectangle<int> imageBounds, float scale, float glowLevel);

    struct TraceImages
    {
        juce::Image plain;   // no flash
        juce::Image bright;  // full flash; made at the first flash
        juce::Image blended; // the two blended at `blendLevel`
        float scale = 0.0f;
        float blendLevel = -1.0f;
        // Where the two differ, in image pixels and in component units; known once `bright` is drawn.
        juce::RectangleList<int> flashPixels;
        juce::RectangleList<int> flashArea;
        bool flashAreaKnown = false;
        std::vector<float> source; // what `plain` and `bright` were drawn from
    };
    TraceImages traces;
    float shownGlow = 0.0f;
    std::vector<float> nextSource; // kept to reuse its storage on every paint
    int traceRenders = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Screen)
};

// The first moments of one layer of the preview.
class LayerScope : public Screen
{
public:
    LayerScope(float curvatureAmount, bool usePeakLine);

    void paint(juce::Graphics& g) override;

    std::vector<float> samples;
    bool peakLine; // a single line at the column maxima (the L1 body) instead of a min/max envelope

protected:
    void paintTraces(juce::Graphics& g, float glowLevel) const override;
    void traceSource(std::vector<float>& source) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LayerScope)
};

// Waveform and spectrum of the whole preview, with the cursor that sweeps after a trigger.
class MainDisplay : public Screen
{
public:
    explicit MainDisplay(float curvatureAmount);

    // A plain press fires the kick at once. A press with Alt, Ctrl or Cmd, or on the drag handle,
    // starts an export drag once moved kExportDragDistance, and fires the kick on release otherwise.
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // Over the drag handle the pointer becomes a dragging hand.
    void mouseMove(const juce::MouseEvent& e) override;
    // Space fires a kick, as a click does.
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void paint(juce::Graphics& g) override;
    // A button whose press fires a kick.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool isFocusMarked() const { return focusMark.isShown(); }

    static constexpr int kExportDragDistance = 4;

    // The drag handle's area; drawn and live only while onExportDrag is set.
    juce::Rectangle<float> dragHandleBounds() const;

    // Start and end of the cursor line: its x, with y on the bowed top and bottom edges.
    juce::Line<float> cursorLine() const;
    // What drawing the cursor at `position` touches: a thin column over the whole height; empty when the
    // position draws no cursor.
    juce::Rectangle<int> cursorArea(float position) const;
    // Moves the cursor, repainting only the columns of the old and the new one.
    void movePlayhead(float position);

    // u of a frequency on the spectrum: the centre of the band that holds it.
    static float spectrumU(double frequencyHz);
    // v of a level on the spectrum, dB relative to the strongest band.
    static float spectrumV(float levelDb);
    // "48.0 Hz  G1 -36 ct": the body's tuning and the nearest note; empty without a valid frequency.
    static juce::String bodyReadout(float frequencyHz);
    // Where that read-out and its backing are drawn; empty while there is none.
    juce::Rectangle<float> readoutBounds() const;

    std::function<void()> onTrigger;
    std::function<void()> onExportDrag;
    std::vector<float> waveform;
    std::vector<float> spectrum;   // dB relative to the strongest band
    float playhead = -1.0f;        // 0..1; no cursor outside (0, 1)
    double waveformRate = 48000.0; // Hz, for the time scale
    float bodyHz = 0.0f;           // the body's fundamental; no read-out at 0

protected:
    // Everything but the cursor and the focus ring.
    void paintTraces(juce::Graphics& g, float glowLevel) const override;
    void traceSource(std::vector<float>& source) const override;

private:
    // The bow of the cursor's column at `position` and its x.
    float cursorK(float position) const;
    float cursorX(float position) const;
    void paintScales(juce::Graphics& g, bool linesPass) const;
    void paintDragHandle(juce::Graphics& g) const;

    bool exportPress = false; // the press may become an export drag
    bool exportStarted = false;
    FocusMark focusMark;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainDisplay)
};

// The four EQ bands designed once, for 48000 Hz whatever the host rate so that the curve looks the
// same in every session; gainDb reads their summed gain in dB at any frequency.
class EqCurve
{
public:
    explicit EqCurve(const EngineParams& params);

    float gainDb(double frequencyHz) const;

private:
    dsp::EqBandSet set;
};

// The summed EQ curve with a handle per band. Dragging a handle moves that band's gain by the drag's
// vertical motion, so the handle stays under the mouse; a press alone changes nothing.
class EqDisplay : public Screen
{
public:
    static constexpr int kNumBands = 4;

    explicit EqDisplay(float curvatureAmount);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    // The band whose handle lies horizontally nearest to x; ties go to the lower band.
    int bandNearest(float x) const;

    // Where band `band`'s handle is drawn for these bands: on the summed curve at the band's frequency.
    juce::Point<float> handleCentre(const EqCurve& bands, int band) const;

    // v of the point that toScreen(u, v) draws at height y: the barrel mapping undone along one column.
    float vAtHeight(float u, float y) const;

    // Where a gain sits on the curve: v of the normalised coordinates.
    static float gainToV(float gainDb);

    // How much of a band's own gain its handle shows: 1 for the peaks, 1/2 for the shelves, whose
    // handles sit at their corner frequency.
    float handleShare(int band) const;

    // The bands to draw, asked once per paint: a design per pixel would cost a snapshot each.
    std::function<EqCurve()> curve;
    // A band's gain now, in dB; drags start from it. Without it drags do nothing.
    std::function<float(int band)> bandGain;
    // Around each drag, press to release: the host's change gesture.
    std::function<void(int band)> onDragStart;
    std::function<void(int band)> onDragEnd;
    std::function<void(int band, float gainDb)> onBandDrag;
    // Where the handles sit: the bands' design frequencies.
    std::array<float, kNumBands> bandFreqs { static_cast<float>(dsp::kLowShelfHz), static_cast<float>(dsp::kLowMidHz),
                                             static_cast<float>(dsp::kHighMidHz),
                                             static_cast<float>(dsp::kHighShelfHz) };
    int dragBand = -1;

private:
    float handleU(int band) const;
    void paintScales(juce::Graphics& g) const;

    bool dragging = false;
    float dragStartGain = 0.0f; // the band's gain at the press, dB
    float dragStartV = 0.0f;    // the press, on the handle's column
    float dragShare = 1.0f;
    float lastDragGain = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EqDisplay)
};

// The band gain parameters as the EQ display's drags move them, each drag one host gesture.
class EqBandGestures
{
public:
    explicit EqBandGestures(juce::AudioProcessorValueTreeState& tree);
    ~EqBandGestures(); // ends a gesture still open, so the host never sees one left hanging

    // Gives the display the band gains and routes its drags here.
    void attachTo(EqDisplay& display);

    float gainDb(int band) const;
    void begin(int band);
    void drag(int band, float gainDb);
    void end(int band);

private:
    juce::RangedAudioParameter* parameterFor(int band) const;

    juce::AudioProcessorValueTreeState& tree;
    juce::RangedAudioParameter* active = nullptr;
    int activeBand = -1;

    JUCE_DECLARE_NON_COPYABLE(EqBandGestures)
};

// A VU meter's needle, pivoting below the component's bottom edge so only its upper part shows.
class VuNeedle : public juce::Component
{
public:
    explicit VuNeedle(const VuNeedleEntry& row);

    void paint(juce::Graphics& g) override;

    juce::Point<float> tip() const;
    // What drawing the needle and its shadow at `db` touches: a chain of small boxes along them.
    juce::RectangleList<int> areaAt(float db) const;
    // Swings the needle, repainting only where it was and where it goes.
    void moveTo(float db);

    float pivotX;
    float pivotY;
    float length;
    float value = -24.0f; // dB

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VuNeedle)
};

// EqCurve(params).gainDb(frequencyHz): one design for one frequency.
float eqResponseDb(const EngineParams& params, double frequencyHz);

// What a handle drag writes: band 0..3's gain parameter (eq_low .. eq_high) set to `gainDb`, snapped to its
// range, notifying the host. Nothing for a band or parameter the tree lacks.
void setEqBandGain(juce::AudioProcessorValueTreeState& tree, int band, float gainDb);

} // namespace karun::ui
