#include "Timeline.h"

#include "OdDirt.h"
#include "StageMath.h"
#include "StereoStages.h"

#include <cmath>
#include <mutex>

namespace karun
{
namespace
{
constexpr double kWrapGrid = 8388608.0;     // 2^23: the spacing of floats in [1, 2)
constexpr int64_t kMaxWrapStates = 1 << 16; // residues below one step; bounds the table's size

std::mutex cacheMutex;
std::weak_ptr<const LfoTimeline> cached;
} // namespace

std::shared_ptr<const LfoTimeline> LfoTimeline::forStep(float step)
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (auto table = cached.lock(); table != nullptr && sameBits(table->lfoStep, step))
        return table;
    auto table = std::make_shared<LfoTimeline>();
    if (!table->build(step))
        return nullptr;
    cached = table;
    return table;
}

namespace
{
constexpr int64_t kBinadeUnits = int64_t { 1 } << 24; // [2^(e−1), 2^e) holds 2^23 floats 2^(e−24) apart

// Steps of the recurrence from phase p (in [0, 1)) that each add exactly `units` ulps of p's
// binade, that binade's ulp in `ulp`; 0 where the next step is to be taken alone. Within a binade
// p is an integer P of ulps and the sum P + S (S the step in ulps) rounds to P + round(S): the same
// increment every step, until a sum comes within one ulp of the binade's top. A tie (S ends in a
// half) rounds to the even neighbour, so the increment is constant only from an even P on.
int64_t runOfEqualSteps(float p, float step, double& ulp, int64_t& units)
{
    if (!(p > 0.0f))
        return 0;
    int e = 0;
    std::frexp(static_cast<double>(p), &e);
    ulp = std::ldexp(1.0, e - 24);
    const auto P = static_cast<int64_t>(static_cast<double>(p) / ulp);
    // step = m · 2^q with an integer m below 2^24, so S = m · 2^(q − e + 24).
    int stepExponent = 0;
    const auto m = static_cast<int64_t>(std::ldexp(std::frexp(static_cast<double>(step), &stepExponent), 24));
    const int shift = stepExponent - e; // (stepExponent − 24) − (e − 24)
    if (shift > 0)
        return 0; // S of 2^24 ulps or more: the binade is left at the next step
    const int fractionBits = -shift;
    if (fractionBits > 40)
        return 0; // S far under one ulp; the caller's single step decides
    const int64_t whole = m >> fractionBits;
    const int64_t fraction = m & ((int64_t { 1 } << fractionBits) - 1);
    const int64_t half = fractionBits > 0 ? int64_t { 1 } << (fractionBits - 1) : 0;
    const int64_t room = kBinadeUnits - 1 - P - whole - (fraction > 0 ? 1 : 0);
    if (room < 0)
        return 0;
    if (fractionBits > 0 && fraction == half)
    {
        if (P % 2 != 0)
            return 0;
        units = whole % 2 == 0 ? whole : whole + 1;
    }
    else
        units = fractionBits > 0 && fraction > half ? whole + 1 : whole;
    if (units < 1)
        return 0;
    return room / units + 1;
}
} // namespace

bool LfoTimeline::build(float step)
{
    if (!(step > 0.0f && step < 1.0f))
        return false;
    const auto states = static_cast<int64_t>(static_cast<double>(step) * kWrapGrid) + 2;
    if (states > kMaxWrapStates)
        return false;

    lfoStep = step;
    // Position at which each post-wrap phase first occurred, −1 for none yet. Position 0 (the
    // reset phase 0) counts as one of them.
    std::vector<int64_t> seenAt(static_cast<size_t>(states), -1);
    seenAt[0] = 0;
    checkpoints.clear();
    checkpoints.reserve(static_cast<size_t>((states + 1) * (1.0 / step + 1.0) / kStride) + 2);

    // The recurrence, with every run of equal increments taken in one go: a few dozen runs and
    // single steps per cycle instead of one step per sample. `phase` is the phase at position n.
    float phase = WidenerStage::kResetLfoPhase;
    int64_t n = 0;
    // The pigeonhole bounds the loop: a residue repeats within states + 1 wraps.
    for (;;)
    {
        double ulp = 0.0;
        int64_t units = 0;
        const int64_t run = runOfEqualSteps(phase, step, ulp, units);
        if (run > 0)
        {
            // Exact in double: integers of ulps below 2^24.
            const double first = static_cast<double>(phase) / ulp;
            for (int64_t m = (n + kStride - 1) / kStride * kStride; m < n + run; m += kStride)
                checkpoints.push_back(static_cast<float>((first + static_cast<double>((m - n) * units)) * ulp));
            phase = static_cast<float>((first + static_cast<double>(run * units)) * ulp);
            n += run;
        }

        if (n % kStride == 0)
            checkpoints.push_back(phase);
        const float before = phase;
        WidenerStage::advanceLfo(phase, step);
        ++n;
        if (phase >= before)
            continue;
        const double scaled = static_cast<double>(phase) * kWrapGrid;
        const auto index = static_cast<int64_t>(scaled);
        if (index < 0 || index >= states || static_cast<double>(index) < scaled)
            return false; // not on the grid: a float model this table does not cover
        auto& firstAt = seenAt[static_cast<size_t>(index)];
        if (firstAt >= 0)
        {
            periodStart = firstAt;
            period = n - firstAt;
            return true;
        }
        firstAt = n;
    }
}

float LfoTimeline::phaseAt(int64_t position) const
{
    if (position <= 0)
        return WidenerStage::kResetLfoPhase;
    if (position >= periodStart + period)
        position = periodStart + (position - periodStart) % period;
    const int64_t base = position / kStride;
    float phase = checkpoints[static_cast<size_t>(base)];
    for (int64_t n = base * kStride; n < position; ++n)
        WidenerStage::advanceLfo(phase, lfoStep);
    return phase;
}

float holdPhaseAt(int64_t position, float step)
{
    if (position <= 0 || !(step > 0.0f && step < 1.0f))
        return DirtStage::kResetHoldPhase;
    // step = mantissa · 2^−bits with a 24-bit mantissa, so position · step mod 1 is
    // (position · mantissa mod 2^bits) / 2^bits, exact for any position.
    int exponent = 0;
    const double fraction = std::frexp(static_cast<double>(step), &exponent);
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 24));
    const int bits = 24 - exponent;
    if (bits > 40)
    {
        const double x = static_cast<double>(position) * static_cast<double>(step);
        return static_cast<float>(x - std::floor(x));
    }
    const uint64_t mask = (uint64_t { 1 } << bits) - 1;
    const uint64_t residue = ((static_cast<uint64_t>(position) & mask) * mantissa) & mask;
    return static_cast<float>(std::ldexp(static_cast<double>(residue), -bits));
}
} // namespace karun
