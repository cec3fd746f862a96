#pragma once

#include "model/ParamTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace karun
{
// The panel's sections as the randomiser locks them. Every parameter row belongs to one.
enum class RandomSection : int
{
    L1,
    L2,
    L3,
    Overdrive,
    Dirt,
    Rumble,
    Space, // widener and delay
    Equaliser,
    Compressor,
    Limiter,
    Master,
};

constexpr int kNumRandomSections = 11;

// The name a section goes by in its lock item ("Lock L1 for random") and in the saved state.
const char* randomSectionLabel(RandomSection section);
const char* randomSectionKey(RandomSection section);

// One bit per section; a locked section keeps every value through RANDOM and VARY.
struct RandomLocks
{
    std::uint32_t bits = 0;

    bool locked(RandomSection s) const { return (bits >> static_cast<int>(s) & 1u) != 0; }
    void set(RandomSection s, bool on)
    {
        const auto bit = 1u << static_cast<int>(s);
        bits = on ? (bits | bit) : (bits & ~bit);
    }
    bool operator==(const RandomLocks& other) const { return bits == other.bits; }
};

// Where RANDOM draws a row's value from. Numbers draw in [lo, hi] along the row's own skew, as its knob
// travels; switches turn on with `onChance`; `keep` rows (what the kick is played with rather than how
// it sounds) are never touched.
struct RandomRange
{
    const char* id;
    RandomSection section;
    float lo;
    float hi;
    float onChance;
    bool keep;
};

namespace detail
{
using RS = RandomSection;

constexpr RandomRange num(const char* id, RS s, float lo, float hi)
{
    return { id, s, lo, hi, 0.0f, false };
}
constexpr RandomRange onOff(const char* id, RS s, float onChance)
{
    return { id, s, 0.0f, 1.0f, onChance, false };
}
constexpr RandomRange kept(const char* id, RS s)
{
    return { id, s, 0.0f, 0.0f, 0.0f, true };
}

// Musically safe ranges: tunes and sweeps that stay kick-like, layer levels that keep the body in
// front, dynamics that never pump the kick into silence, a master that stays under 0 dB so the
// limiter's ceiling is the loudest a result can be. Mute and solo are drawn off, so all three layers
// sound.
inline constexpr RandomRange kRandomRows[] = {
    kept("fixed_note", RS::Master),

    num("l1_tune", RS::L1, 38.0f, 62.0f),
    num("l1_penv", RS::L1, 12.0f, 36.0f),
    num("l1_ptime", RS::L1, 12.0f, 70.0f),
    num("l1_decay", RS::L1, 0.25f, 1.1f),
    num("l1_drive", RS::L1, 0.0f, 0.6f),
    num("l1_phase", RS::L1, 0.0f, 180.0f),
    num("l1_vol", RS::L1, 0.65f, 1.1f),
    num("l1_pan", RS::L1, -0.1f, 0.1f),
    onOff("l1_mute", RS::L1, 0.0f),
    onOff("l1_solo", RS::L1, 0.0f),

    num("l2_tune", RS::L2, 90.0f, 260.0f),
    num("l2_penv", RS::L2, 12.0f, 40.0f),
    num("l2_ptime", RS::L2, 4.0f, 25.0f),
    num("l2_decay", RS::L2, 0.03f, 0.2f),
    num("l2_drive", RS::L2, 0.0f, 0.7f),
    num("l2_phase", RS::L2, 0.0f, 360.0f),
    num("l2_vol", RS::L2, 0.2f, 0.8f),
    num("l2_pan", RS::L2, -0.25f, 0.25f),
    onOff("l2_mute", RS::L2, 0.0f),
    onOff("l2_solo", RS::L2, 0.0f),

    num("l3_tune", RS::L3, 1500.0f, 8000.0f),
    num("l3_decay", RS::L3, 0.004f, 0.03f),
    num("l3_color", RS::L3, 0.0f, 1.0f),
    num("l3_drive", RS::L3, 0.0f, 0.6f),
    num("l3_phase", RS::L3, 0.0f, 360.0f),
    num("l3_vol", RS::L3, 0.1f, 0.6f),
    num("l3_pan", RS::L3, -0.3f, 0.3f),
    onOff("l3_mute", RS::L3, 0.0f),
    onOff("l3_solo", RS::L3, 0.0f),

    num("od_mode", RS::Overdrive, 0.0f, 3.0f),
    num("od_drive", RS::Overdrive, 0.0f, 0.7f),
    num("od_tone", RS::Overdrive, 0.3f, 0.9f),
    num("od_mix", RS::Overdrive, 0.0f, 0.8f),
    onOff("od_clip", RS::Overdrive, 0.2f),

    num("rb_decay", RS::Rumble, 0.2f, 0.8f),
    num("rb_lowpass", RS::Rumble, 80.0f, 400.0f),
    num("rb_duck", RS::Rumble, 0.4f, 1.0f),
    num("rb_amount", RS::Rumble, 0.0f, 0.4f),

    num("bc_crush", RS::Dirt, 0.0f, 0.3f),
    num("bc_rate", RS::Dirt, 16000.0f, 48000.0f),
    num("bc_cutoff", RS::Dirt, 3000.0f, 20000.0f),
    num("bc_reso", RS::Dirt, 0.0f, 0.5f),
    onOff("bc_softclip", RS::Dirt, 0.3f),

    num("st_width", RS::Space, 0.0f, 0.4f),
    num("st_time", RS::Space, 60.0f, 400.0f),
    num("st_feedback", RS::Space, 0.0f, 0.5f),
    num("st_wet", RS::Space, 0.0f, 0.25f),

    num("eq_low", RS::Equaliser, -3.0f, 6.0f),
    num("eq_lowmid", RS::Equaliser, -6.0f, 3.0f),
    num("eq_highmid", RS::Equaliser, -4.0f, 4.0f),
    num("eq_high", RS::Equaliser, -4.0f, 4.0f),

    num("cp_thresh", RS::Compressor, -20.0f, -4.0f),
    num("cp_ratio", RS::Compressor, 1.5f, 6.0f),
    num("cp_attack", RS::Compressor, 2.0f, 30.0f),
    num("cp_release", RS::Compressor, 50.0f, 300.0f),
    num("cp_makeup", RS::Compressor, 0.0f, 6.0f),

    num("lm_ceiling", RS::Limiter, -3.0f, -0.3f),
    num("lm_release", RS::Limiter, 20.0f, 150.0f),
    num("lm_drive", RS::Limiter, 0.0f, 6.0f),
    onOff("lm_softclip", RS::Limiter, 0.7f),

    num("master", RS::Master, -4.0f, 0.0f),

    kept("vel_level", RS::Master),
    kept("vel_punch", RS::Master),
};

constexpr bool randomRangesFollowTheTable()
{
    if (std::size(kRandomRows) != static_cast<std::size_t>(kNumParams))
        return false;
    for (std::size_t i = 0; i < std::size(kRandomRows); ++i)
    {
        const auto& r = kRandomRows[i];
        const auto& paramRow = kParamTable[i];
        if (std::string_view(r.id) != paramRow.id)
            return false;
        if (!r.keep && (r.lo < paramRow.min || r.hi > paramRow.max || r.lo > r.hi))
            return false;
        if (r.onChance < 0.0f || r.onChance > 1.0f)
            return false;
    }
    return true;
}
static_assert(randomRangesFollowTheTable(), "one range per parameter row, in table order, inside the row's range");
} // namespace detail

constexpr const RandomRange& randomRange(int row)
{
    return detail::kRandomRows[static_cast<std::size_t>(row)];
}

constexpr RandomSection randomSectionOf(int row)
{
    return randomRange(row).section;
}

// How far VARY moves the sound, as a share of each range's travel.
constexpr float kDefaultVariation = 0.1f;
constexpr float kMinVariation = 0.01f;
constexpr float kMaxVariation = 0.5f;

using ParamArray = std::array<float, kNumParams>;

// A new kick: every row of an unlocked section drawn from its range, locked sections and kept rows as
// `current` holds them. The same seed gives the same kick. When locked layers leave no layer sounding
// (muted, or silenced by a solo elsewhere), the unlocked layers are made to sound.
ParamArray randomKick(const ParamArray& current, RandomLocks locks, std::uint64_t seed);

// The current kick moved by up to `amount` (clamped to kMinVariation..kMaxVariation) of each number's
// range, along its knob's travel. Switches, choices, kept rows and locked sections stay; a value never
// leaves its row's range, nor moves further outside the safe range than it already was.
ParamArray varyKick(const ParamArray& current, RandomLocks locks, float amount, std::uint64_t seed);

// The locks as the instance's state keeps them: the keys of the locked sections, space-separated, in
// section order ("" when none). Reading ignores unknown words, so a later section never breaks a state.
std::string randomLocksText(RandomLocks locks);
RandomLocks parseRandomLocksText(std::string_view text);

// A layer that is heard: not muted, not left out by another layer's solo, and at some level.
bool someLayerSounds(const ParamArray& values);
} // namespace karun
