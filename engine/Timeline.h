#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace karun
{
// Phases of the free-running modulators as functions of a host timeline position, so that a
// playback that reaches a position sounds the same however it got there.

// The Widener LFO's phase after `position` samples from a reset, exactly as the per-sample float
// recurrence produces it (it runs slightly off 0.45 Hz, so no closed form matches it). The
// recurrence is eventually periodic, because its phase right after each wrap lies on a grid of
// 2^-23 below one step; one run of the recurrence up to the first repeat, kept as checkpoints,
// answers any position with at most kStride − 1 steps. Within a binade of the phase every step adds
// the same number of ulps, so the run takes those stretches in one go.
class LfoTimeline
{
public:
    static constexpr int64_t kStride = 1024;

    // The table for this step, shared with every engine that asked for the same one before; null
    // when the step is outside what the table supports (sample rates below about 60 Hz).
    // Not real-time (it allocates about 32 KB and takes a lock), but cheap: the first call for a step
    // replays about 2^23 samples in a few thousand strides.
    static std::shared_ptr<const LfoTimeline> forStep(float step);

    float step() const { return lfoStep; }

    // Real-time: no allocation, no lock.
    float phaseAt(int64_t position) const;

private:
    bool build(float step);

    float lfoStep = 0.0f;
    int64_t periodStart = 0;        // the recurrence repeats from here on
    int64_t period = 0;             // samples
    std::vector<float> checkpoints; // phase at every kStride-th position up to periodStart + period
};

// The Dirt hold phase at `position` for the hold step: 1 at position 0, as after a reset, and
// otherwise the fractional part of position · step, computed exactly from the step's bits.
float holdPhaseAt(int64_t position, float step);
} // namespace karun
