/*
 * Makes kicks from a seed, drawn afresh or moved from the current values, and converts section
 * locks to and from text. Both generators walk the rows in table order with one draw per row, and
 * place numbers by knob travel instead of raw units. Value arrays, kParamTable and the random
 * ranges share one row index. randomKick finishes by testing whether a layer sounds and adjusting
 * the layer switches if not; varyKick leaves switches alone and makes no such test.
 */
#include "model/Randomiser.h"

#include "engine/KickVoice.h"

#include <algorithm>
#include <cmath>

namespace karun
{
namespace
{
// Indexed by RandomSection, so the order must follow the enum.
constexpr const char* kLabels[kNumRandomSections] = {
    "L1", "L2", "L3", "OVERDRIVE", "DIRT", "RUMBLE", "WIDENER/DELAY", "EQUALISER", "COMPRESSOR", "LIMITER", "MASTER"
};
// Also in enum order. These words are written to the saved state, so a renamed key would no longer
// be recognised in older states, and a key must not contain a space, the separator.
constexpr const char* kKeys[kNumRandomSections] = { "l1",    "l2", "l3",   "od",      "dirt",  "rumble",
                                                    "space", "eq", "comp", "limiter", "master" };

// A generator of our own rather than the standard distributions, whose output differs between
// libraries: a seed must give the same kick everywhere.
class SplitMix
{
public:
    explicit SplitMix(std::uint64_t seed) : state(seed) {}

    std::uint64_t next()
    {
        // Unsigned wrap-around is intended here. The increment is odd, so the state visits all
        // 2^64 values before repeating, and a zero seed works like any other.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state;
};

// A knob's position (0..1 along its skewed travel) and back, as the host's range maps them.
double toTravel(const ParamSpec& paramRow, double value)
{
    const double span = static_cast<double>(paramRow.max) - paramRow.min;
    // Clamping first keeps pow from a negative base, which gives NaN with a fractional skew. With
    // skew 0.5, a value a quarter of the way up its range sits at travel 0.25^0.5 = 0.5.
    const double proportion = std::clamp((value - paramRow.min) / span, 0.0, 1.0);
    return std::pow(proportion, static_cast<double>(paramRow.skew));
}

// The inverse of toTravel: with skew 0.5, travel 0.5 gives 0.5^2 = 0.25 of the range.
double fromTravel(const ParamSpec& paramRow, double travel)
{
    const double t = std::clamp(travel, 0.0, 1.0);
    const double proportion = std::pow(t, 1.0 / static_cast<double>(paramRow.skew));
    return paramRow.min + (static_cast<double>(paramRow.max) - paramRow.min) * proportion;
}

// Narrows to float before clamping, so that rounding in the cast cannot carry the result past a
// limit.
float clampToRow(const ParamSpec& paramRow, double value)
{
    return std::clamp(static_cast<float>(value), paramRow.min, paramRow.max);
}

bool isLayerRow(int row, int layer, const char* suffix)
{
    const std::string_view id(kParamTable[static_cast<std::size_t>(row)].id);
    const char prefix[] = { 'l', static_cast<char>('1' + layer), '_', '\0' };
    // The prefix test comes first because substr(3) throws on an id shorter than three characters.
    // Layer 0 has the prefix "l1_".
    return id.substr(0, 3) == prefix && id.substr(3) == suffix;
}

// Callers index with the result unchecked, so the suffix must exist for each layer. The header's
// static_assert ties the table to ids that include mute, solo and vol for l1 to l3.
int layerRow(int layer, const char* suffix)
{
    for (int row = 0; row < kNumParams; ++row)
        if (isLayerRow(row, layer, suffix))
            return row;
    return -1;
}

constexpr RandomSection kLayerSections[kNumLayers] = { RandomSection::L1, RandomSection::L2, RandomSection::L3 };

// Below this a layer's volume counts as silent (-40 dB).
constexpr float kAudibleVolume = 0.01f;
} // namespace

const char* randomSectionLabel(RandomSection section)
{
    const int i = static_cast<int>(section);
    return i >= 0 && i < kNumRandomSections ? kLabels[i] : "";
}

const char* randomSectionKey(RandomSection section)
{
    const int i = static_cast<int>(section);
    return i >= 0 && i < kNumRandomSections ? kKeys[i] : "";
}

std::string randomLocksText(RandomLocks locks)
{
    std::string text;
    for (int s = 0; s < kNumRandomSections; ++s)
        if (locks.locked(static_cast<RandomSection>(s)))
            text += (text.empty() ? "" : " ") + std::string(kKeys[s]);
    return text;
}

RandomLocks parseRandomLocksText(std::string_view text)
{
    RandomLocks locks;
    while (!text.empty())
    {
        const auto space = text.find(' ');
        // When no space is left, npos makes this the whole remainder. Doubled spaces give an empty
        // word, which equals no key.
        const auto word = text.substr(0, space);
        for (int s = 0; s < kNumRandomSections; ++s)
            if (word == kKeys[s])
                locks.set(static_cast<RandomSection>(s), true);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    return locks;
}

bool someLayerSounds(const ParamArray& values)
{
    // Solos are gathered over all layers before one is judged. A muted layer's solo counts too: it
    // still silences the others without sounding itself.
    bool anySolo = false;
    for (int k = 0; k < kNumLayers; ++k)
        anySolo = anySolo || values[static_cast<std::size_t>(layerRow(k, "solo"))] > 0.5f;
    for (int k = 0; k < kNumLayers; ++k)
    {
        const bool muted = values[static_cast<std::size_t>(layerRow(k, "mute"))] > 0.5f;
        const bool soloed = values[static_cast<std::size_t>(layerRow(k, "solo"))] > 0.5f;
        const float vol = values[static_cast<std::size_t>(layerRow(k, "vol"))];
        if (!muted && (soloed || !anySolo) && vol >= kAudibleVolume)
            return true;
    }
    return false;
}

ParamArray randomKick(const ParamArray& current, RandomLocks locks, std::uint64_t seed)
{
    SplitMix rng(seed);
    ParamArray out = current;
    for (int row = 0; row < kNumParams; ++row)
    {
        const auto& range = randomRange(row);
        const auto& paramRow = kParamTable[static_cast<std::size_t>(row)];
        // Draw for every row, locked or not, so that a lock changes nothing else the seed gives.
        const double u = rng.unit();
        if (range.keep || locks.locked(range.section))
            continue;
        auto& value = out[static_cast<std::size_t>(row)];
        switch (paramRow.kind)
        {
            case ParamKind::Bool:
                // u is below 1, so a chance of 0 never switches on and a chance of 1 always does.
                value = u < range.onChance ? 1.0f : 0.0f;
                break;
            case ParamKind::Choice:
            {
                // Both ends are included: lo 0 and hi 3 make four choices, and u = 0.6 gives 2.4,
                // hence choice 2. The min keeps the result at or below the last choice.
                const int first = static_cast<int>(range.lo);
                const int count = static_cast<int>(range.hi) - first + 1;
                value = static_cast<float>(first + std::min(count - 1, static_cast<int>(u * count)));
                break;
            }
            case ParamKind::Float:
            {
                const double lo = toTravel(paramRow, range.lo);
                const double hi = toTravel(paramRow, range.hi);
                // Uniform in travel, not in value: on a 0..100 row with skew 0.5, the range
                // 25..100 spans travel 0.5..1, so u = 0.5 gives 0.75 and the value 56.25. The
                // outer clamp removes rounding from the pow round trip that could step just
                // outside lo..hi.
                value = std::clamp(clampToRow(paramRow, fromTravel(paramRow, lo + u * (hi - lo))), range.lo, range.hi);
                break;
            }
        }
    }

    if (!someLayerSounds(out))
    {
        // Locked layers silence the kick: the unlocked ones join any solo and sound.
        bool anySolo = false;
        // Solos of unlocked layers are drawn off, so one found here belongs to a locked layer,
        // whose switches must stay as they are.
        for (int k = 0; k < kNumLayers; ++k)
            anySolo = anySolo || out[static_cast<std::size_t>(layerRow(k, "solo"))] > 0.5f;
        for (int k = 0; k < kNumLayers; ++k)
            if (!locks.locked(kLayerSections[k]))
            {
                // Volume is not raised here: this relies on each layer's volume range starting
                // above kAudibleVolume. With all three layers locked nothing changes, and the kick
                // stays silent.
                out[static_cast<std::size_t>(layerRow(k, "mute"))] = 0.0f;
                out[static_cast<std::size_t>(layerRow(k, "solo"))] = anySolo ? 1.0f : 0.0f;
            }
    }
    return out;
}

ParamArray varyKick(const ParamArray& current, RandomLocks locks, float amount, std::uint64_t seed)
{
    SplitMix rng(seed);
    // NaN would pass straight through clamp, so any non-finite amount becomes the default first.
    const double share = std::clamp(std::isfinite(amount) ? amount : kDefaultVariation, kMinVariation, kMaxVariation);
    ParamArray out = current;
    for (int row = 0; row < kNumParams; ++row)
    {
        const auto& range = randomRange(row);
        const auto& paramRow = kParamTable[static_cast<std::size_t>(row)];
        const double u = rng.unit();
        if (range.keep || locks.locked(range.section) || paramRow.kind != ParamKind::Float)
            continue;
        auto& value = out[static_cast<std::size_t>(row)];
        // A non-finite value has no position to move from and is left as it is.
        if (!std::isfinite(value))
            continue;
        const double lo = toTravel(paramRow, range.lo);
        const double hi = toTravel(paramRow, range.hi);
        const double now = toTravel(paramRow, value);
        // With lo 0.2, hi 0.6 and share 0.1 the largest step is 0.04; u = 0.75 moves travel 0.5 to
        // 0.52. A sound already at 0.7 may move back towards the range but not above 0.7.
        const double moved = now + (2.0 * u - 1.0) * share * (hi - lo);
        // Never further out of the safe range than the sound already was.
        const double travel = std::clamp(moved, std::min(now, lo), std::max(now, hi));
        value = clampToRow(paramRow, fromTravel(paramRow, travel));
    }
    return out;
}
} // namespace karun
