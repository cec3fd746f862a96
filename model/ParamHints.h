/*
 * Holds the hover texts in an array parallel to the parameter table, so a parameter's index serves
 * both without a search. A compile-time check compares the two row by row, and paramHint relies on
 * it when it indexes the hints after testing only against the table's size. Adding, removing or
 * moving a table row therefore means doing the same here, or the build stops.
 */
#pragma once

#include "model/ParamTable.h"

#include <iterator>
#include <string_view>

namespace karun
{
// What each parameter does, in a few words for the editor's hover hint. One row per parameter table
// row, in table order; the id is repeated only so the compiler can check that the two never drift.
struct ParamHint
{
    // Must be spelled exactly as in the table; it is used only by the check below and never shown.
    const char* id;
    // Must not be empty, as the check refuses a blank hint.
    const char* text;
};

namespace detail
{
// The position decides which parameter a hint belongs to. A row appended to the table needs its
// hint appended here, as with the two velocity rows at the end.
inline constexpr ParamHint kHintRows[] = {
    { "fixed_note", "On: every note plays the tuned pitch. Off: the note number transposes the kick" },
    { "l1_tune", "Pitch the body settles on" },
    { "l1_penv", "How far above its tune the body starts, in semitones" },
    { "l1_ptime", "How fast the body falls to its tune" },
    { "l1_decay", "How long the body rings" },
    { "l1_drive", "Saturation of the body alone" },
    { "l1_phase", "Start phase of the body's sine: shapes the first cycle's click" },
    { "l1_vol", "Level of the body in the mix" },
    { "l1_pan", "Stereo place of the body" },
    { "l1_mute", "Silence the body" },
    { "l1_solo", "Hear only the soloed layers" },
    { "l2_tune", "Pitch the punch settles on" },
    { "l2_penv", "How far above its tune the punch starts, in semitones" },
    { "l2_ptime", "How fast the punch falls to its tune" },
    { "l2_decay", "How long the punch lasts" },
    { "l2_drive", "Saturation of the punch alone" },
    { "l2_phase", "Start phase of the punch's sine" },
    { "l2_vol", "Level of the punch in the mix" },
    { "l2_pan", "Stereo place of the punch" },
    { "l2_mute", "Silence the punch" },
    { "l2_solo", "Hear only the soloed layers" },
    { "l3_tune", "Pitch of the click's noise filter and chirp" },
    { "l3_decay", "How long the click lasts" },
    { "l3_color", "From filtered noise to a sine chirp" },
    { "l3_drive", "Saturation of the click alone" },
    { "l3_phase", "Start phase of the click's chirp" },
    { "l3_vol", "Level of the click in the mix" },
    { "l3_pan", "Stereo place of the click" },
    { "l3_mute", "Silence the click" },
    { "l3_solo", "Hear only the soloed layers" },
    { "od_mode", "Overdrive curve: tube, diode, germanium or fuzz" },
    { "od_drive", "How hard the layer sum hits the overdrive" },
    { "od_tone", "Dark to bright after the overdrive" },
    { "od_mix", "Dry to overdriven" },
    { "od_clip", "Clamp the overdrive's output to full scale" },
    { "rb_decay", "Length of the rumble tail" },
    { "rb_lowpass", "Upper edge of the rumble tail" },
    { "rb_duck", "How much the kick pushes the rumble down" },
    { "rb_amount", "Level of the rumble tail" },
    { "bc_crush", "Fewer bits: grit and hiss" },
    { "bc_rate", "Lower sample rate: aliasing and edge" },
    { "bc_cutoff", "Filter after the bit crusher" },
    { "bc_reso", "Peak of the dirt filter at its cutoff" },
    { "bc_softclip", "Round off the dirt stage's peaks" },
    { "st_width", "Widen the highs; the lows stay mono" },
    { "st_time", "Delay between echoes" },
    { "st_feedback", "How many echoes follow" },
    { "st_wet", "Level of the echoes" },
    { "eq_low", "Low shelf gain" },
    { "eq_lowmid", "Low-mid band gain" },
    { "eq_highmid", "High-mid band gain" },
    { "eq_high", "High shelf gain" },
    { "cp_thresh", "Level above which the compressor acts" },
    { "cp_ratio", "How strongly the compressor reduces" },
    { "cp_attack", "How soon the compressor grabs the hit" },
    { "cp_release", "How soon the compressor lets go" },
    { "cp_makeup", "Gain after the compressor" },
    { "lm_ceiling", "Highest level the limiter lets out" },
    { "lm_release", "How soon the limiter lets go" },
    { "lm_drive", "Gain into the limiter: louder, denser" },
    { "lm_softclip", "Round off the peaks before the limiter" },
    { "master", "Output level" },
    { "vel_level", "How much softer notes play quieter" },
    { "vel_punch", "How much softer notes lose click and sweep" },
};

constexpr bool hintsFollowTheTable()
{
    // Comes first so that the loop can index both arrays with the same i without running past the
    // shorter one.
    if (std::size(kHintRows) != static_cast<std::size_t>(kNumParams))
        return false;
    // Wrapping the ids in string_view compares characters, not pointers. If the rows for "l1_tune"
    // and "l1_penv" were swapped, the loop would fail at i = 1.
    for (std::size_t i = 0; i < std::size(kHintRows); ++i)
        if (std::string_view(kHintRows[i].id) != kParamTable[i].id || std::string_view(kHintRows[i].text).empty())
            return false;
    return true;
}
// Evaluated while compiling, so including this header is enough to run the check and it costs
// nothing at run time.
static_assert(hintsFollowTheTable(), "one hint per parameter row, in table order");
} // namespace detail

// The hint of parameter row `index`; "" out of range.
constexpr const char* paramHint(int index)
{
    // The sign is tested before the cast, because -1 as std::size_t would become a huge index.
    // Callers get a string in either case, never null.
    return index >= 0 && index < kNumParams ? detail::kHintRows[static_cast<std::size_t>(index)].text : "";
}
} // namespace karun
