/*
 * Defines the parameters as compile-time rows and derives the count, the array and the id lookups
 * from them. Rows are written once in detail::kRows, copied into kParamTable and reached by index
 * or by id. A row's position is its identity for indexed users such as the hints, while its id is
 * the key for named lookups and default values. The format field ties a row to the text code,
 * which decides from it how a stored number is written and read.
 */
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

namespace karun
{
// The one list of automatable parameters. Everything that walks parameters
// (layout, snapshot, presets, state, editor bindings, tools) reads this table.
enum class ParamKind : int
{
    // Any value between min and max; typed entries are clamped but not rounded.
    Float = 0,
    // Stored as a whole index into the names in `choices`, counted from 0.
    Choice = 1,
    // Stored as 0 for off and 1 for on.
    Bool = 2
};

// Says what scale the stored number has as well as how it looks. A new format needs its own case
// in formatParamText, parseParamText and storedUnit; otherwise it shows as a plain number, refuses
// typed text and reports no unit.
enum class ValueFormat : int
{
    // Stored as a fraction: 0.3 is shown as "30 %".
    Percent = 0,
    Hertz = 1,
    Semitones = 2,
    Milliseconds = 3,
    // Stored in seconds, but shown in ms below 1 and typed in ms when no unit is given.
    Seconds = 4,
    Degrees = 5,
    // Stored in dB, except in rows whose id contains "_vol", which store a linear gain.
    Decibels = 6,
    // Runs from -1, shown as "L100", through 0, "C", to 1, "R100".
    Pan = 7,
    // Stored as a crush amount from 0 to 1, not as a bit count: 0 is "OFF" and 1 is 3 bits.
    Bits = 8,
    Ratio = 9,
    Plain = 10
};

// The rows fill these fields by position, so a field added or moved here shifts the meaning of the
// values in kRows. The text pointers refer to string literals and are not owned.
struct ParamSpec
{
    // Must be unique, since lookups return a single row. It also affects behaviour: "_vol" in an
    // id selects gain handling, and the tunes read as notes are picked by id.
    const char* id;
    const char* name;
    ParamKind kind;
    // Must not exceed `max`, a precondition of the std::clamp used on typed values.
    float min;
    float max;
    // In the same stored unit as min and max, and copied unclamped into the default values, so it
    // has to lie between them.
    float def;
    float skew;
    ValueFormat format;
    // Names separated by '|', or null for a row that is not a choice. The number of names must be
    // max + 1: "od_mode" has four names and a max of 3.
    const char* choices;
};

namespace detail
{
// Short names that keep each table row on one line.
constexpr ParamKind F = ParamKind::Float;
constexpr ParamKind C = ParamKind::Choice;
constexpr ParamKind B = ParamKind::Bool;

using VF = ValueFormat;

// The order is what hosts show and number parameters by: keep it.
inline constexpr ParamSpec kRows[] = {
    { "fixed_note", "Fixed Note", B, 0.0f, 1.0f, 1.0f, 1.0f, VF::Plain, nullptr },

    { "l1_tune", "L1 Tune", F, 30.0f, 90.0f, 48.0f, 1.0f, VF::Hertz, nullptr },
    { "l1_penv", "L1 Pitch Env", F, 0.0f, 48.0f, 24.0f, 1.0f, VF::Semitones, nullptr },
    { "l1_ptime", "L1 Pitch Time", F, 4.0f, 150.0f, 32.0f, 0.5f, VF::Milliseconds, nullptr },
    { "l1_decay", "L1 Decay", F, 0.08f, 2.5f, 0.55f, 0.5f, VF::Seconds, nullptr },
    { "l1_drive", "L1 Overdrive", F, 0.0f, 1.0f, 0.25f, 1.0f, VF::Percent, nullptr },
    { "l1_phase", "L1 Phase", F, 0.0f, 360.0f, 90.0f, 1.0f, VF::Degrees, nullptr },
    { "l1_vol", "L1 Volume", F, 0.0f, 1.25f, 0.85f, 1.0f, VF::Decibels, nullptr },
    { "l1_pan", "L1 Pan", F, -1.0f, 1.0f, 0.0f, 1.0f, VF::Pan, nullptr },
    { "l1_mute", "L1 Mute", B, 0.0f, 1.0f, 0.0f, 1.0f, VF::Plain, nullptr },
    { "l1_solo", "L1 Solo", B, 0.0f, 1.0f, 0.0f, 1.0f, VF::Plain, nullptr },

    { "l2_tune", "L2 Tune", F, 60.0f, 420.0f, 150.0f, 0.6f, VF::Hertz, nullptr },
    { "l2_penv", "L2 Pitch Env", F, 0.0f, 48.0f, 30.0f, 1.0f, VF::Semitones, nullptr },
    { "l2_ptime", "L2 Pitch Time", F, 2.0f, 60.0f, 9.0f, 0.5f, VF::Milliseconds, nullptr },
    { "l2_decay", "L2 Decay", F, 0.01f, 0.6f, 0.09f, 0.5f, VF::Seconds, nullptr },
    { "l2_drive", "L2 Overdrive", F, 0.0f, 1.0f, 0.35f, 1.0f, VF::Percent, nullptr },
    { "l2_phase", "L2 Phase", F, 0.0f, 360.0f, 0.0f, 1.0f, VF::Degrees, nullptr },
    { "l2_vol", "L2 Volume", F, 0.0f, 1.25f, 0.55f, 1.0f, VF::Decibels, nullptr },
    { "l2_pan", "L2 Pan", F, -1.0f, 1.0f, 0.0f, 1.0f, VF::Pan, nullptr },
    { "l2_mute", "L2 Mute", B, 0.0f, 1.0f, 0.0f, 1.0f, VF::Plain, nullptr },
    { "l2_solo", "L2 Solo", B, 0.0f, 1.0f, 0.0f, 1.0f, VF::Plain, nullptr },

    { "l3_tune", "L3 Tune", F, 800.0f, 12000.0f, 3500.0f, 0.4f, VF::Hertz, nullptr },
    { "l3_decay", "L3 Decay", F, 0.002f, 0.12f, 0.012f, 0.5f, VF::Seconds, nullptr },
    { "l3_color", "L3 Color", F, 0.0f, 1.0f, 0.45f, 1.0f, VF::Percent, nullptr },
    { "l3_drive", "L3 Overdrive", F, 0.0f, 1.0f, 0.2f, 1.0f, VF::Percent, nullptr },
    { "l3_phase", "L3 Phase", F, 0.0f, 360.0f, 0.0f, 1.0f, VF::Degrees, nullptr },
    { "l3_vol", "L3 Volume", F, 0.0f, 1.25f, 0.35f, 1.0f, VF::Decibels, nullptr },
    { "l3_pan", "L3 Pan", F, -1.0f, 1.0f, 0.0f, 1.0f, VF::Pan, nullptr },
    { "l3_mute", "L3 Mute", B, 0.0f, 1.0f, 0.0f, 1.0f, VF::Plain, nullptr },
    { "l3_solo", "L3 Solo", B, 0.0f, 1.0f, 0.0f, 1.0f, VF::Plain, nullptr },

    { "od_mode", "OD Mode", C, 0.0f, 3.0f, 0.0f, 1.0f, VF::Plain, "TUBE|DIODE|GERMANIUM|FUZZ" },
    { "od_drive", "OD Drive", F, 0.0f, 1.0f, 0.3f, 1.0f, VF::Percent, nullptr },
    { "od_tone", "OD Tone", F, 0.0f, 1.0f, 0.6f, 1.0f, VF::Percent, nullptr },
    { "od_mix", "OD Mix", F, 0.0f, 1.0f, 0.5f, 1.0f, VF::Percent, nullptr },
    { "od_clip", "OD Clipping", B, 0.0f, 1.0f, 0.0f, 1.0f, VF::Plain, nullptr },

    { "rb_decay", "Rumble Decay", F, 0.0f, 1.0f, 0.55f, 1.0f, VF::Percent, nullptr },
    { "rb_lowpass", "Rumble Low Pass", F, 40.0f, 1200.0f, 180.0f, 0.4f, VF::Hertz, nullptr },
    { "rb_duck", "Rumble Duck", F, 0.0f, 1.0f, 0.7f, 1.0f, VF::Percent, nullptr },
    { "rb_amount", "Rumble Amount", F, 0.0f, 1.0f, 0.0f, 1.0f, VF::Percent, nullptr },

    { "bc_crush", "Crush", F, 0.0f, 1.0f, 0.0f, 1.0f, VF::Bits, nullptr },
    { "bc_rate", "Sample Rate", F, 1000.0f, 48000.0f, 48000.0f, 0.4f, VF::Hertz, nullptr },
    { "bc_cutoff", "Dirt Cutoff", F, 80.0f, 20000.0f, 20000.0f, 0.3f, VF::Hertz, nullptr },
    { "bc_reso", "Dirt Resonance", F, 0.0f, 1.0f, 0.1f, 1.0f, VF::Percent, nullptr },
    { "bc_softclip", "Dirt Soft Clip", B, 0.0f, 1.0f, 0.0f, 1.0f, VF::Plain, nullptr },

    { "st_width", "Widener", F, 0.0f, 1.0f, 0.15f, 1.0f, VF::Percent, nullptr },
    { "st_time", "Delay Time", F, 10.0f, 1000.0f, 250.0f, 0.5f, VF::Milliseconds, nullptr },
    { "st_feedback", "Delay Feedback", F, 0.0f, 0.92f, 0.3f, 1.0f, VF::Percent, nullptr },
    { "st_wet", "Delay Wet", F, 0.0f, 1.0f, 0.0f, 1.0f, VF::Percent, nullptr },

    { "eq_low", "EQ Low", F, -12.0f, 12.0f, 0.0f, 1.0f, VF::Decibels, nullptr },
    { "eq_lowmid", "EQ Low-Mid", F, -12.0f, 12.0f, 0.0f, 1.0f, VF::Decibels, nullptr },
    { "eq_highmid", "EQ High-Mid", F, -12.0f, 12.0f, 0.0f, 1.0f, VF::Decibels, nullptr },
    { "eq_high", "EQ High", F, -12.0f, 12.0f, 0.0f, 1.0f, VF::Decibels, nullptr },

    { "cp_thresh", "Comp Threshold", F, -40.0f, 0.0f, -10.0f, 1.0f, VF::Decibels, nullptr },
    { "cp_ratio", "Comp Ratio", F, 1.0f, 20.0f, 3.0f, 0.5f, VF::Ratio, nullptr },
    { "cp_attack", "Comp Attack", F, 0.1f, 100.0f, 8.0f, 0.4f, VF::Milliseconds, nullptr },
    { "cp_release", "Comp Release", F, 10.0f, 1000.0f, 120.0f, 0.4f, VF::Milliseconds, nullptr },
    { "cp_makeup", "Comp Makeup", F, 0.0f, 24.0f, 2.0f, 1.0f, VF::Decibels, nullptr },

    { "lm_ceiling", "Limiter Ceiling", F, -12.0f, 0.0f, -0.3f, 1.0f, VF::Decibels, nullptr },
    { "lm_release", "Limiter Release", F, 1.0f, 500.0f, 60.0f, 0.4f, VF::Milliseconds, nullptr },
    { "lm_drive", "Limiter Drive", F, 0.0f, 24.0f, 3.0f, 1.0f, VF::Decibels, nullptr },
    { "lm_softclip", "Limiter Soft Clip", B, 0.0f, 1.0f, 1.0f, 1.0f, VF::Plain, nullptr },

    { "master", "Master Output", F, -24.0f, 6.0f, -1.0f, 1.0f, VF::Decibels, nullptr },

    // Added after the first release: appended so that every host index and stored file keeps its
    // meaning. At 0 every velocity plays the full-velocity kick.
    { "vel_level", "Velocity", F, 0.0f, 1.0f, 0.0f, 1.0f, VF::Percent, nullptr },
    { "vel_punch", "Velocity Punch", F, 0.0f, 1.0f, 0.0f, 1.0f, VF::Percent, nullptr },
};

// A built-in array cannot initialise a std::array directly, so the index pack lists its elements
// one by one. N is deduced from the rows, so no count is kept by hand.
template <std::size_t N, std::size_t... I>
constexpr std::array<ParamSpec, N> toArray(const ParamSpec (&rows)[N], std::index_sequence<I...>)
{
    // The outer braces are for the std::array, the inner ones for the array it wraps.
    return { { rows[I]... } };
}
} // namespace detail

// Follows from the rows themselves; adding one grows the table and the loops that run to this
// count.
constexpr int kNumParams = static_cast<int>(std::size(detail::kRows));

// Rows from this index on came after the first release: a state, preset or bank file without one
// was written before it existed, so it reads as the row's default.
constexpr int kFirstReleaseParams = 62;
// The first 62 rows have indexes 0 to 61, "fixed_note" to "master", so "vel_level" at 62 is the
// first later one. The check fails once fewer than 62 rows remain.
static_assert(kFirstReleaseParams <= kNumParams);

inline constexpr std::array<ParamSpec, kNumParams> kParamTable =
    detail::toArray(detail::kRows, std::make_index_sequence<kNumParams>());

inline const std::array<ParamSpec, kNumParams>& paramSpecs()
{
    // Refers to the one shared constant table, so the reference stays valid for the whole run.
    return kParamTable;
}

// Position of the row whose id is `id`, or -1. At compile time it gives the row a binding refers to.
constexpr int paramIndex(std::string_view id)
{
    // A plain scan that compares characters and works in constant expressions: "l1_tune" gives 1.
    for (int i = 0; i < kNumParams; ++i)
        if (std::string_view(kParamTable[static_cast<std::size_t>(i)].id) == id)
            return i;
    // Test for this before using the result as an index; a static_assert can do so at compile
    // time.
    return -1;
}

// The same at run time for text from outside (files, command lines), through a hash index; -1 for
// null or an unknown id.
int findParamIndex(const char* id);
} // namespace karun
