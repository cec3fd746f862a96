/*
 * Holds one row per parameter, in plain literals, together with the row type and the row count
 * that tests need to walk the table. The count is worked out from the array's size, so adding or
 * removing a row needs no second edit. The table is an inline constant, so the test sources that
 * include this header share one copy of it. The using directive above the namespace lets the rows
 * name the karun types without a prefix, and it also opens karun to whatever includes this header.
 */
#pragma once

#include "model/ParamTable.h"

using namespace karun;

// The parameter table written out by hand, once, as the instrument defines it. Tests compare
// the code's table and the host-visible parameters with it, so a typo in either fails; never
// fill it from paramSpecs().
namespace expected
{
// Rows fill these fields by position, so the order here must match the columns of the table. min,
// max, def and skew are all floats in a row: swapping two of them still compiles and only shows up
// as a wrong value.
struct Param
{
    // The strings are literals that nobody has to free. Compare them as text, because == on two of
    // these pointers compares addresses.
    const char* id;
    // Written out because it does not follow from the id: "bc_rate" is shown as "Sample Rate" and
    // "bc_cutoff" as "Dirt Cutoff".
    const char* name;
    // Decides how the numbers are read: a Float row holds a quantity, a Bool row 0 or 1, and a
    // Choice row an index into its choices.
    ParamKind kind;
    // The limits are in the parameter's own unit, not scaled to 0..1: L1 Decay runs from 0.08 to
    // 2.5 seconds.
    float min;
    // For a Choice row this is the last index, one less than the number of choices: OD Mode has
    // four, so its maximum is 3. Adding a choice means raising it too.
    float max;
    // In the same unit as min and max and within them, sometimes right at an end, as with Sample
    // Rate at 48000. For a switch 1 is on, and for a choice it is the index, so OD Mode's 0 is
    // "TUBE".
    float def;
    // 1 spreads the range evenly; a value below 1 gives the low end more of the control's travel.
    // Read as JUCE's NormalisableRange does, the position is ((value - min) / (max - min)) ^ skew:
    // L1 Decay's default gives (0.47 / 2.42) ^ 0.5, about 0.44 of the travel, where an even spread
    // would put it at about 0.19.
    float skew;
    float interval; // of the host parameter's range: 0 for continuous rows, 1 for switches and choices
    // Says how a value is turned into text, not which unit it is stored in. Decibels covers both
    // cases: L1 Volume holds a linear gain, where 0.85 is 20 * log10(0.85) and reads "-1.4 dB",
    // while Comp Threshold already holds -10 and reads "-10.0 dB". Likewise, Seconds shows 0.55 as
    // "550 ms".
    ValueFormat format;
    // Null in the other rows, so check it before splitting. The order of the names sets their
    // indices, counted from 0.
    const char* choices;     // "|"-separated, Choice rows only
    // Must match to the character, including decimals, sign and case: 9 ms reads "9.0 ms" but 32
    // ms reads "32 ms", 3500 Hz turns into "3.50 kHz", and Crush at 0 reads "OFF" where a switch
    // reads "Off". The degree sign is spelled as escaped bytes, so it does not depend on the
    // encoding of this source; a hex digit typed straight after it would be taken into the escape.
    const char* defaultText; // what the host shows at the default (UTF-8)
};

// Short names for the kind column, which keep each row on one line. They live in this namespace,
// so outside it they need the expected:: prefix.
constexpr ParamKind F = ParamKind::Float;
constexpr ParamKind C = ParamKind::Choice;
constexpr ParamKind B = ParamKind::Bool;

using VF = ValueFormat;

// clang-format off
inline const Param kParams[] = {
    //  id             name                 kind min      max      def      skew  int  format            choices                      default text
    { "fixed_note",  "Fixed Note",        B, 0,       1,       1,       1,    1, VF::Plain,        nullptr,                      "On" },
    { "l1_tune",     "L1 Tune",           F, 30,      90,      48,      1,    0, VF::Hertz,        nullptr,                      "48 Hz" },
    { "l1_penv",     "L1 Pitch Env",      F, 0,       48,      24,      1,    0, VF::Semitones,    nullptr,                      "+24.0 st" },
    { "l1_ptime",    "L1 Pitch Time",     F, 4,       150,     32,      0.5f, 0, VF::Milliseconds, nullptr,                      "32 ms" },
    { "l1_decay",    "L1 Decay",          F, 0.08f,   2.5f,    0.55f,   0.5f, 0, VF::Seconds,      nullptr,                      "550 ms" },
    { "l1_drive",    "L1 Overdrive",      F, 0,       1,       0.25f,   1,    0, VF::Percent,      nullptr,                      "25 %" },
    { "l1_phase",    "L1 Phase",          F, 0,       360,     90,      1,    0, VF::Degrees,      nullptr,                      "90\xc2\xb0" },
    { "l1_vol",      "L1 Volume",         F, 0,       1.25f,   0.85f,   1,    0, VF::Decibels,     nullptr,                      "-1.4 dB" },
    { "l1_pan",      "L1 Pan",            F, -1,      1,       0,       1,    0, VF::Pan,          nullptr,                      "C" },
    { "l1_mute",     "L1 Mute",           B, 0,       1,       0,       1,    1, VF::Plain,        nullptr,                      "Off" },
    { "l1_solo",     "L1 Solo",           B, 0,       1,       0,       1,    1, VF::Plain,        nullptr,                      "Off" },
    { "l2_tune",     "L2 Tune",           F, 60,      420,     150,     0.6f, 0, VF::Hertz,        nullptr,                      "150 Hz" },
    { "l2_penv",     "L2 Pitch Env",      F, 0,       48,      30,      1,    0, VF::Semitones,    nullptr,                      "+30.0 st" },
    { "l2_ptime",    "L2 Pitch Time",     F, 2,       60,      9,       0.5f, 0, VF::Milliseconds, nullptr,                      "9.0 ms" },
    { "l2_decay",    "L2 Decay",          F, 0.01f,   0.6f,    0.09f,   0.5f, 0, VF::Seconds,      nullptr,                      "90 ms" },
    { "l2_drive",    "L2 Overdrive",      F, 0,       1,       0.35f,   1,    0, VF::Percent,      nullptr,                      "35 %" },
    { "l2_phase",    "L2 Phase",          F, 0,       360,     0,       1,    0, VF::Degrees,      nullptr,                      "0\xc2\xb0" },
    { "l2_vol",      "L2 Volume",         F, 0,       1.25f,   0.55f,   1,    0, VF::Decibels,     nullptr,                      "-5.2 dB" },
    { "l2_pan",      "L2 Pan",            F, -1,      1,       0,       1,    0, VF::Pan,          nullptr,                      "C" },
    { "l2_mute",     "L2 Mute",           B, 0,       1,       0,       1,    1, VF::Plain,        nullptr,                      "Off" },
    { "l2_solo",     "L2 Solo",           B, 0,       1,       0,       1,    1, VF::Plain,        nullptr,                      "Off" },
    { "l3_tune",     "L3 Tune",           F, 800,     12000,   3500,    0.4f, 0, VF::Hertz,        nullptr,                      "3.50 kHz" },
    { "l3_decay",    "L3 Decay",          F, 0.002f,  0.12f,   0.012f,  0.5f, 0, VF::Seconds,      nullptr,                      "12 ms" },
    { "l3_color",    "L3 Color",          F, 0,       1,       0.45f,   1,    0, VF::Percent,      nullptr,                      "45 %" },
    { "l3_drive",    "L3 Overdrive",      F, 0,       1,       0.2f,    1,    0, VF::Percent,      nullptr,                      "20 %" },
    { "l3_phase",    "L3 Phase",          F, 0,       360,     0,       1,    0, VF::Degrees,      nullptr,                      "0\xc2\xb0" },
    { "l3_vol",      "L3 Volume",         F, 0,       1.25f,   0.35f,   1,    0, VF::Decibels,     nullptr,                      "-9.1 dB" },
    { "l3_pan",      "L3 Pan",            F, -1,      1,       0,       1,    0, VF::Pan,          nullptr,                      "C" },
    { "l3_mute",     "L3 Mute",           B, 0,       1,       0,       1,    1, VF::Plain,        nullptr,                      "Off" },
    { "l3_solo",     "L3 Solo",           B, 0,       1,       0,       1,    1, VF::Plain,        nullptr,                      "Off" },
    { "od_mode",     "OD Mode",           C, 0,       3,       0,       1,    1, VF::Plain,        "TUBE|DIODE|GERMANIUM|FUZZ",  "TUBE" },
    { "od_drive",    "OD Drive",          F, 0,       1,       0.3f,    1,    0, VF::Percent,      nullptr,                      "30 %" },
    { "od_tone",     "OD Tone",           F, 0,       1,       0.6f,    1,    0, VF::Percent,      nullptr,                      "60 %" },
    { "od_mix",      "OD Mix",            F, 0,       1,       0.5f,    1,    0, VF::Percent,      nullptr,                      "50 %" },
    { "od_clip",     "OD Clipping",       B, 0,       1,       0,       1,    1, VF::Plain,        nullptr,                      "Off" },
    { "rb_decay",    "Rumble Decay",      F, 0,       1,       0.55f,   1,    0, VF::Percent,      nullptr,                      "55 %" },
    { "rb_lowpass",  "Rumble Low Pass",   F, 40,      1200,    180,     0.4f, 0, VF::Hertz,        nullptr,                      "180 Hz" },
    { "rb_duck",     "Rumble Duck",       F, 0,       1,       0.7f,    1,    0, VF::Percent,      nullptr,                      "70 %" },
    { "rb_amount",   "Rumble Amount",     F, 0,       1,       0,       1,    0, VF::Percent,      nullptr,                      "0 %" },
    { "bc_crush",    "Crush",             F, 0,       1,       0,       1,    0, VF::Bits,         nullptr,                      "OFF" },
    { "bc_rate",     "Sample Rate",       F, 1000,    48000,   48000,   0.4f, 0, VF::Hertz,        nullptr,                      "48.00 kHz" },
    { "bc_cutoff",   "Dirt Cutoff",       F, 80,      20000,   20000,   0.3f, 0, VF::Hertz,        nullptr,                      "20.00 kHz" },
    { "bc_reso",     "Dirt Resonance",    F, 0,       1,       0.1f,    1,    0, VF::Percent,      nullptr,                      "10 %" },
    { "bc_softclip", "Dirt Soft Clip",    B, 0,       1,       0,       1,    1, VF::Plain,        nullptr,                      "Off" },
    { "st_width",    "Widener",           F, 0,       1,       0.15f,   1,    0, VF::Percent,      nullptr,                      "15 %" },
    { "st_time",     "Delay Time",        F, 10,      1000,    250,     0.5f, 0, VF::Milliseconds, nullptr,                      "250 ms" },
    { "st_feedback", "Delay Feedback",    F, 0,       0.92f,   0.3f,    1,    0, VF::Percent,      nullptr,                      "30 %" },
    { "st_wet",      "Delay Wet",         F, 0,       1,       0,       1,    0, VF::Percent,      nullptr,                      "0 %" },
    { "eq_low",      "EQ Low",            F, -12,     12,      0,       1,    0, VF::Decibels,     nullptr,                      "0.0 dB" },
    { "eq_lowmid",   "EQ Low-Mid",        F, -12,     12,      0,       1,    0, VF::Decibels,     nullptr,                      "0.0 dB" },
    { "eq_highmid",  "EQ High-Mid",       F, -12,     12,      0,       1,    0, VF::Decibels,     nullptr,                      "0.0 dB" },
    { "eq_high",     "EQ High",           F, -12,     12,      0,       1,    0, VF::Decibels,     nullptr,                      "0.0 dB" },
    { "cp_thresh",   "Comp Threshold",    F, -40,     0,       -10,     1,    0, VF::Decibels,     nullptr,                      "-10.0 dB" },
    { "cp_ratio",    "Comp Ratio",        F, 1,       20,      3,       0.5f, 0, VF::Ratio,        nullptr,                      "3.0:1" },
    { "cp_attack",   "Comp Attack",       F, 0.1f,    100,     8,       0.4f, 0, VF::Milliseconds, nullptr,                      "8.0 ms" },
    { "cp_release",  "Comp Release",      F, 10,      1000,    120,     0.4f, 0, VF::Milliseconds, nullptr,                      "120 ms" },
    { "cp_makeup",   "Comp Makeup",       F, 0,       24,      2,       1,    0, VF::Decibels,     nullptr,                      "+2.0 dB" },
    { "lm_ceiling",  "Limiter Ceiling",   F, -12,     0,       -0.3f,   1,    0, VF::Decibels,     nullptr,                      "-0.3 dB" },
    { "lm_release",  "Limiter Release",   F, 1,       500,     60,      0.4f, 0, VF::Milliseconds, nullptr,                      "60 ms" },
    { "lm_drive",    "Limiter Drive",     F, 0,       24,      3,       1,    0, VF::Decibels,     nullptr,                      "+3.0 dB" },
    { "lm_softclip", "Limiter Soft Clip", B, 0,       1,       1,       1,    1, VF::Plain,        nullptr,                      "On" },
    { "master",      "Master Output",     F, -24,     6,       -1,      1,    0, VF::Decibels,     nullptr,                      "-1.0 dB" },
    { "vel_level",   "Velocity",          F, 0,       1,       0,       1,    0, VF::Percent,      nullptr,                      "0 %" },
    { "vel_punch",   "Velocity Punch",    F, 0,       1,       0,       1,    0, VF::Percent,      nullptr,                      "0 %" },
};
// clang-format on

constexpr int kCount = static_cast<int>(sizeof(kParams) / sizeof(kParams[0]));
} // namespace expected
