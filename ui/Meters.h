#pragma once

#include "engine/EngineTypes.h"
#include "ui/ArtworkTables.h"
#include "ui/PreviewRender.h"

#include <juce_core/juce_core.h>

#include <array>

namespace karun::ui
{

class GainReductionMeter;
class GlowText;
class ImageLed;
class LayerScope;
class MainDisplay;
class VuNeedle;

constexpr float kNeedleRestDb = -24.0f; // where the needles rest in silence
constexpr double kNeverMs = -1e9;       // a time stamp long past
constexpr double kLiveHoldMs = 1500.0;  // meters follow the audio this long after it falls silent

// Needle-like movement: each refresh covers a share of the remaining distance to the target, a larger
// share rising than falling, so peaks read at once and decay slowly.
struct Ballistics
{
    float rise;
    float fall;

    float step(float shown, float target) const { return shown + (target - shown) * (target > shown ? rise : fall); }
};

constexpr Ballistics kNeedleBallistics { 0.35f, 0.12f }; // the VU needles and the gain-reduction bars

// Smoothed meters and time stamps between refreshes.
struct MeterState
{
    std::array<float, 2> vu { kNeedleRestDb, kNeedleRestDb }; // dB, left and right
    std::array<float, kNumReductionMeters> reduction {};      // dB of gain reduction: compressor, limiter
    float limiterDrive = 0.0f;
    float outPeak = 0.0f;
    std::array<float, 3> layerPeak {};
    float flash = 0.0f; // 1 at each trigger, then decaying
    double lastTriggerMs = kNeverMs;
    double lastActivityMs = kNeverMs;
    int lastTriggerCount = 0;
};

// What every meter widget shows after one refresh.
struct MeterFrame
{
    bool intake = false;                                   // the needles move only on refreshes that took the meters
    std::array<float, 2> needleDb {};                      // smoothed VU level within the needle's travel
    std::array<float, kNumReductionMeters> reductionDb {}; // smoothed gain reductions, like the needles
    bool live = false; // audio flowed within the hold time: live holds instead of the preview's
    std::array<float, 3> clipLeds {};
    float summedLed = 0.0f;
    juce::String readoutText;
    bool readoutHot = false;
    float lamp = 0.0f;
    std::array<float, kNumRingLeds> ringLeds {};
    float odLed = 0.0f;
    float dirtLed = 0.0f;
    float limLed = 0.0f;
    float glow = 0.0f;      // flash level of all displays
    float playhead = -1.0f; // cursor position on the main display, -1 for none
};

// Takes the engine's cells (maximum cells exchanged with 0, RMS and trigger counter loaded) into `state`.
void takeMeters(MeterState& state, EngineMeters& cells, double nowMs);

// The widgets' values for `params` at `nowMs`: live holds while audio flows, else the preview's
// figures. Decays the flash.
MeterFrame computeMeterFrame(MeterState& state, const PreviewFigures& preview, const EngineParams& params,
                             double nowMs);

// One refresh: intake (skipped when `cells` is null), then the frame.
MeterFrame refreshMeters(MeterState& state, EngineMeters* cells, const PreviewFigures& preview,
                         const EngineParams& params, double nowMs);

// The read-out's text for the limiter's input peak over its ceiling: "+1.5 dB", "-3.2 dB", "-60.0 dB" at and below the
// floor.
juce::String limiterDriveText(float drive);

// The widgets a refresh moves; any may be null.
struct MeterWidgets
{
    std::array<VuNeedle*, 2> needles {};
    std::array<GainReductionMeter*, kNumReductionMeters> reductionMeters {};
    std::array<ImageLed*, 3> clipLeds {};
    ImageLed* summedLed = nullptr;
    GlowText* readout = nullptr;
    ImageLed* lamp = nullptr;
    std::array<ImageLed*, kNumRingLeds> ringLeds {};
    ImageLed* odLed = nullptr;
    ImageLed* dirtLed = nullptr;
    ImageLed* limLed = nullptr;
    MainDisplay* mainDisplay = nullptr;
    std::array<LayerScope*, 3> scopes {};
};

// Moves the frame into the widgets, repainting only what visibly changes.
void applyMeterFrame(const MeterFrame& frame, const MeterWidgets& widgets);

} // namespace karun::ui
