/*
 * Carries levels from the engine's atomic cells to the widgets in three stages. takeMeters folds
 * new readings into MeterState, which keeps needle positions, decaying peaks and timestamps
 * between refreshes. computeMeterFrame turns that state, the preview figures and the parameters
 * into a MeterFrame of plain display values, and applyMeterFrame passes these on, skipping most
 * changes too small to see. refreshMeters joins the first two stages in the order they need. The
 * hold and flash decays count calls rather than elapsed time, so their speed follows the refresh
 * rate.
 */
#include "ui/Meters.h"

#include "ui/GainReductionMeter.h"
#include "ui/Screens.h"
#include "ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace karun::ui
{

namespace
{
// Equals -80 dBFS.
constexpr float kActivityFloor = 1e-4f;    // output peak that counts as audio
constexpr float kLimiterHoldDecay = 0.93f; // per refresh
constexpr float kPeakHoldDecay = 0.9f;
constexpr float kRmsOffset = 1e-6f;
constexpr float kLevelFloor = 1e-9f;
constexpr float kSilenceDb = -180.0f;
// An RMS of 0.2 is about -14 dB, so adding 14 puts the needle at 0.
constexpr float kVuCalibrationDb = 14.0f; // -14 dBFS RMS reads 0 VU
constexpr float kNeedleMaxDb = 6.0f;

constexpr float kClipDriveGain = 9.0f; // drive factor 1 + 9 d^2
constexpr float kClipStart = 1.6f;     // peak times drive factor where the LED starts to glow
constexpr float kClipRange = 1.4f;     // ... and full at 3.0
constexpr float kClipRawPeak = 0.99f;  // a raw peak above this lights it at once

constexpr float kReadoutMinDrive = 1e-6f;
constexpr float kReadoutFloorDb = -60.0f;
constexpr float kLampStartDb = -1.0f;
constexpr float kLampRangeDb = 3.0f;

constexpr float kRingOffset = 1e-6f;
constexpr float kRingRangeDb = 30.0f; // the ring covers -30 to 0 dBFS
constexpr float kRingMinShare = 0.001f;

constexpr float kFlashDecay = 0.85f;
constexpr double kMsPerSecond = 1000.0;

// Smaller differences than these leave the widget as it is and save a repaint.
constexpr float kNeedleThresholdDb = 0.05f;
constexpr float kCursorThreshold = 0.002f;
constexpr float kGlowThreshold = 0.02f;

float levelDb(float x)
{
    // Zero, negative values and NaN all fail this comparison and give the fixed silence level, so
    // the logarithm never sees them.
    return x > kLevelFloor ? 20.0f * std::log10(x) : kSilenceDb;
}

float onOff(bool on)
{
    return on ? 1.0f : 0.0f;
}

float limiterDriveDb(float drive)
{
    // The inner limit keeps the logarithm finite, the outer one sets the lowest reading: a drive
    // of 0 would give -120 dB and shows as -60.
    return std::max(20.0f * std::log10(std::max(drive, kReadoutMinDrive)), kReadoutFloorDb);
}
} // namespace

void takeMeters(MeterState& state, EngineMeters& cells, double nowMs)
{
    // Any change of the count starts one flash, however many triggers fell between two refreshes.
    // The time stored is that of the refresh, so the playhead can start up to one refresh late.
    const int triggers = cells.triggerCount.load(std::memory_order_relaxed);
    if (triggers != state.lastTriggerCount)
    {
        state.lastTriggerCount = triggers;
        state.lastTriggerMs = nowMs;
        state.flash = 1.0f;
    }

    const float drive = cells.take(EngineMeters::LimiterDrive);
    const float peakL = cells.take(EngineMeters::OutPeakL);
    const float peakR = cells.take(EngineMeters::OutPeakR);
    const std::array<float, kNumReductionMeters> reductions { cells.take(EngineMeters::CompReduction),
                                                              cells.take(EngineMeters::LimiterReduction) };
    for (size_t i = 0; i < reductions.size(); ++i)
        state.reduction[i] = kNeedleBallistics.step(state.reduction[i], reductions[i]);

    const float outPeak = std::max(peakL, peakR);
    if (outPeak > kActivityFloor)
        state.lastActivityMs = nowMs;

    // A higher reading is taken over at once, a lower one lets the held value sink by a fixed
    // factor per call: 2.0 falls to 1.86, then to about 1.73.
    state.limiterDrive = std::max(state.limiterDrive * kLimiterHoldDecay, drive);
    state.outPeak = std::max(state.outPeak * kPeakHoldDecay, outPeak);
    // Relies on the layer peak cells following L1Peak without gaps, in layer order.
    for (size_t i = 0; i < state.layerPeak.size(); ++i)
        state.layerPeak[i] =
            std::max(state.layerPeak[i] * kPeakHoldDecay, cells.take(EngineMeters::L1Peak + static_cast<int>(i)));

    for (size_t ch = 0; ch < state.vu.size(); ++ch)
    {
        // RMS is a running level rather than a peak to collect, so it is loaded and the cell left
        // as it is. With the offset, silence aims at about -106 dB. The state is not limited here;
        // computeMeterFrame clamps only the value shown.
        const float rms = cells.cells[EngineMeters::OutRmsL + static_cast<int>(ch)].load(std::memory_order_relaxed);
        const float target = levelDb(rms + kRmsOffset) + kVuCalibrationDb;
        state.vu[ch] = kNeedleBallistics.step(state.vu[ch], target);
    }
}

juce::String limiterDriveText(float drive)
{
    const float db = limiterDriveDb(drive);
    return (db >= 0.0f ? "+" : "") + juce::String(db, 1) + " dB";
}

MeterFrame computeMeterFrame(MeterState& state, const PreviewFigures& preview, const EngineParams& params, double nowMs)
{
    MeterFrame frame;
    for (size_t ch = 0; ch < state.vu.size(); ++ch)
        frame.needleDb[ch] = juce::jlimit(kNeedleRestDb, kNeedleMaxDb, state.vu[ch]);
    frame.reductionDb = state.reduction;

    // While live, the displays follow the measured levels; after a pause without audible output
    // they fall back to the figures of the rendered preview.
    frame.live = (nowMs - state.lastActivityMs) < kLiveHoldMs;

    bool anySolo = false;
    bool anyMute = false;
    for (const auto& layer : params.layers)
    {
        anySolo = anySolo || layer.solo;
        anyMute = anyMute || layer.mute;
    }

    for (size_t i = 0; i < frame.clipLeds.size(); ++i)
    {
        const auto& layer = params.layers[i];
        // Solo overrides mute: once any layer is soloed, only soloed ones count, even those that
        // are muted as well.
        const bool audible = anySolo ? layer.solo : !layer.mute;
        if (!audible)
            continue;
        const float peak = frame.live ? state.layerPeak[i] : preview.layerPeaks[i];
        const float driveFactor = 1.0f + kClipDriveGain * layer.drive * layer.drive;
        // A peak of 0.6 at drive 0.5 has the factor 3.25, giving 1.95 and an LED level of 0.25.
        // Without drive, a raw peak of 1.0 would stay dark at -0.43, but the added 1 lifts it to
        // 0.57.
        const float level = (peak * driveFactor - kClipStart) / kClipRange + (peak > kClipRawPeak ? 1.0f : 0.0f);
        frame.clipLeds[i] = juce::jlimit(0.0f, 1.0f, level);
    }

    frame.summedLed = onOff(!anySolo && !anyMute);

    const float drive = frame.live ? state.limiterDrive : preview.limiterDrive;
    const float db = limiterDriveDb(drive);
    frame.readoutText = limiterDriveText(drive);
    // Strictly above 0 dB: a drive of exactly 1 reads "+0.0 dB" and is not hot.
    frame.readoutHot = db > 0.0f;
    // Dark up to -1 dB, half lit at 0.5 dB, full from +2 dB.
    frame.lamp = juce::jlimit(0.0f, 1.0f, (db - kLampStartDb) / kLampRangeDb);

    const float outPeak = frame.live ? state.outPeak : preview.outputPeak;
    // A peak of 0.5 is about -6 dB and fills 0.8 of the ring.
    const float ringShare = juce::jlimit(0.0f, 1.0f, (levelDb(outPeak + kRingOffset) + kRingRangeDb) / kRingRangeDb);
    for (size_t i = 0; i < frame.ringLeds.size(); ++i)
    {
        const float ledShare = static_cast<float>(i) / static_cast<float>(kNumRingLeds - 1);
        // The first LED has share 0 and would pass the second test even in silence; the minimum
        // share keeps it dark.
        frame.ringLeds[i] = onOff(ringShare > kRingMinShare && ledShare <= ringShare);
    }

    frame.odLed = onOff(params.odClip);
    frame.dirtLed = onOff(params.bcSoftclip);
    frame.limLed = onOff(params.lmSoftclip);

    // Fades before it is copied, so a new trigger first shows 0.85, then about 0.72. Each call
    // advances the fade, so call this once per refresh.
    state.flash *= kFlashDecay;
    frame.glow = state.flash;

    const double sinceTrigger = (nowMs - state.lastTriggerMs) / kMsPerSecond;
    const double length = static_cast<double>(preview.displayLength);
    // Both times are in seconds: 0.25 s into a displayed length of 0.5 s gives 0.5. Past the end
    // the value is -1, and a length of 0 also ends there instead of dividing by zero.
    frame.playhead = sinceTrigger < length ? static_cast<float>(sinceTrigger / length) : -1.0f;
    return frame;
}

MeterFrame refreshMeters(MeterState& state, EngineMeters* cells, const PreviewFigures& preview,
                         const EngineParams& params, double nowMs)
{
    // Without cells the held state stays as it was, and the intake flag below tells
    // applyMeterFrame to leave needles and reduction meters alone.
    if (cells != nullptr)
        takeMeters(state, *cells, nowMs);
    auto frame = computeMeterFrame(state, preview, params, nowMs);
    frame.intake = cells != nullptr;
    return frame;
}

void applyMeterFrame(const MeterFrame& frame, const MeterWidgets& widgets)
{
    const auto setLed = [](ImageLed* led, float level)
    {
        if (led != nullptr)
            led->setLevel(level);
    };

    if (frame.intake)
        for (size_t i = 0; i < widgets.reductionMeters.size(); ++i)
            if (auto* meter = widgets.reductionMeters[i])
                meter->setReduction(frame.reductionDb[i]);

    if (frame.intake)
        for (size_t ch = 0; ch < widgets.needles.size(); ++ch)
            if (auto* needle = widgets.needles[ch];
                needle != nullptr && std::abs(frame.needleDb[ch] - needle->value) > kNeedleThresholdDb)
                needle->moveTo(frame.needleDb[ch]);

    for (size_t i = 0; i < widgets.clipLeds.size(); ++i)
        setLed(widgets.clipLeds[i], frame.clipLeds[i]);
    setLed(widgets.summedLed, frame.summedLed);

    // The hot flag is checked separately because it can change under the same text: drives of 1.0
    // and 1.001 both read "+0.0 dB", but only the second is hot.
    if (auto* readout = widgets.readout;
        readout != nullptr && (readout->text != frame.readoutText || readout->hot != frame.readoutHot))
    {
        readout->text = frame.readoutText;
        readout->hot = frame.readoutHot;
        readout->repaint();
    }

    setLed(widgets.lamp, frame.lamp);
    for (size_t i = 0; i < widgets.ringLeds.size(); ++i)
        setLed(widgets.ringLeds[i], frame.ringLeds[i]);
    setLed(widgets.odLed, frame.odLed);
    setLed(widgets.dirtLed, frame.dirtLed);
    setLed(widgets.limLed, frame.limLed);

    if (auto* display = widgets.mainDisplay)
    {
        // The cursor repaints its own column only; the flash, like the scopes', the whole display once it
        // has visibly moved.
        display->glow = frame.glow;
        // The jump to -1 at the end of a kick is larger than the threshold from any position, so
        // the cursor's removal is not skipped.
        if (std::abs(frame.playhead - display->playhead) > kCursorThreshold)
            display->movePlayhead(frame.playhead);
        if (std::abs(display->getShownGlow() - frame.glow) > kGlowThreshold)
            display->showGlow();
    }

    for (auto* scope : widgets.scopes)
        if (scope != nullptr && std::abs(scope->glow - frame.glow) > kGlowThreshold)
        {
            // Overwritten only when the change is shown, so the scope's glow stays the value last
            // drawn and small steps of the fade add up against it.
            scope->glow = frame.glow;
            scope->showGlow();
        }
}

} // namespace karun::ui
