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

    float phase = WidenerStage::kResetLfoPhase;
    // The pigeonhole bounds the loop: a residue repeats within states + 1 wraps.
    for (int64_t n = 0;; ++n)
    {
        if (n % kStride == 0)
            checkpoints.push_back(phase);
        const float before = phase;
        WidenerStage::advanceLfo(phase, step);
        if (phase >= before)
            continue;
        const double scaled = static_cast<double>(phase) * kWrapGrid;
        const auto index = static_cast<int64_t>(scaled);
        if (index < 0 || index >= states || static_cast<double>(index) < scaled)
            return false; // not on the grid: a float model this table does not cover
        auto& first = seenAt[static_cast<size_t>(index)];
        if (first >= 0)
        {
            periodStart = first;
            period = n + 1 - first;
            return true;
        }
        first = n + 1;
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
