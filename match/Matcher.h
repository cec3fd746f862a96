#pragma once

#include "match/KickAnalysis.h"
#include "model/ParamTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace karun::match
{
// Raw values of every parameter of the table, in table order.
using ParamArray = std::array<float, kNumParams>;

// The renders one match takes in all: the 100 factory presets, the analysis' guess, then the search.
constexpr int kDefaultEvaluations = 550;

struct MatchOptions
{
    std::uint64_t seed = 1;
    int threads = 0;                       // 0: every core
    int evaluations = kDefaultEvaluations; // the whole budget, starts included
    double secondsLimit = 0.0;             // > 0 stops the search after this long, with the best so far
    const std::atomic<bool>* cancel = nullptr;
};

struct MatchResult
{
    SampleProblem problem = SampleProblem::None;
    KickAnalysis analysis;
    ParamArray values {};
    double distance = 0.0;
    int startPreset = 0; // the factory preset the search started from
    int evaluations = 0;
    bool cancelled = false;
};

// The values whose kick comes closest to `sample` by the distance of KickDistance.h. The same seed and
// budget give the same values whatever the thread count. Never for the audio thread: it renders and
// allocates. A cancel request returns the best found so far, marked cancelled.
MatchResult matchKick(const KickSample& sample, const MatchOptions& options = {});

// The best factory preset for `sample` with only its L1 Tune set to the sample's settled pitch: what a
// user gets without the matcher.
struct Baseline
{
    int preset = 0;
    double distance = 0.0;
};
Baseline factoryBaseline(const KickSample& sample, int threads = 0);

// Every parameter at its default, with factory preset `index` written over them.
ParamArray factoryValues(int index);

// One kick of `values` as the engine renders it at `sampleRate`, from the trigger on, `samples` long.
KickSample renderKick(const ParamArray& values, double sampleRate, int samples);

// A row's value at `position` 0..1 along its normalised, skewed range, and back.
float valueAt(int row, double position);
double positionOf(int row, float value);
} // namespace karun::match
