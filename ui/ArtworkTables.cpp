/*
 * Fixes the panel's layout in constant tables and answers lookups and small scale calculations
 * over them. The tables refer to each other by string: a switch row or a film-strip knob row names
 * the artwork row that holds its rectangle and frames. The find functions all go through one
 * linear search, findByField, and hand out pointers or references into the tables, valid for the
 * whole run. The entries are compile-time constants, so the tables are filled before any run-time
 * initialiser could read them.
 */
#include "ui/ArtworkTables.h"

#include <cmath>
#include <cstring>

namespace karun::ui
{

// Overlay rows come first; their order is the order in which the glass overlays are stacked.
const std::array<ArtworkEntry, kNumArtworkRows> artworkTable { {
    { "glass_main", 490.0f, 48.0f, 364.0f, 221.0f, 1, 1, true },
    { "glass_eq", 704.0f, 537.0f, 177.0f, 92.0f, 1, 1, true },
    { "glass_scope1", 63.0f, 354.0f, 105.0f, 94.0f, 1, 1, true },
    { "glass_scope2", 485.0f, 354.0f, 105.0f, 94.0f, 1, 1, true },
    { "glass_scope3", 909.0f, 354.0f, 105.0f, 94.0f, 1, 1, true },
    { "glass_preset", 68.0f, 104.0f, 352.0f, 88.0f, 1, 1, true },
    { "glass_vu1", 919.0f, 43.0f, 161.0f, 86.0f, 1, 1, true },
    { "glass_vu2", 1119.0f, 43.0f, 161.0f, 86.0f, 1, 1, true },
    { "mute1", 363.0f, 410.0f, 40.0f, 42.0f, 2, 2, false },
    { "solo1", 410.0f, 410.0f, 40.0f, 42.0f, 2, 2, false },
    { "mute2", 786.0f, 410.0f, 40.0f, 42.0f, 2, 2, false },
    { "solo2", 833.0f, 410.0f, 40.0f, 42.0f, 2, 2, false },
    { "mute3", 1209.0f, 410.0f, 40.0f, 42.0f, 2, 2, false },
    { "solo3", 1257.0f, 410.0f, 40.0f, 42.0f, 2, 2, false },
    { "odclip", 333.0f, 539.0f, 34.0f, 50.0f, 2, 2, false },
    { "dirtclip", 333.0f, 635.0f, 34.0f, 50.0f, 2, 2, false },
    { "limclip", 1241.0f, 635.0f, 34.0f, 50.0f, 2, 2, false },
    { "lever", 50.0f, 208.0f, 56.0f, 92.0f, 2, 2, false },
    { "mode", 68.0f, 538.0f, 50.0f, 50.0f, 4, 4, false },
    { "master", 920.0f, 551.0f, 110.0f, 110.0f, 72, 18, false },
    { "led_lamp", 845.5f, 153.5f, 187.0f, 187.0f, 1, 1, false },
    { "led_clip1", 394.5f, 334.5f, 71.0f, 71.0f, 1, 1, false },
    { "led_clip2", 817.5f, 334.5f, 71.0f, 71.0f, 1, 1, false },
    { "led_clip3", 1241.5f, 334.5f, 71.0f, 71.0f, 1, 1, false },
    { "led_odled", 318.0f, 503.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_dirtled", 318.0f, 599.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_limled", 1226.0f, 599.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring00", 899.0f, 618.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring01", 890.0f, 606.5f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring02", 884.0f, 593.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring03", 881.0f, 579.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring04", 881.5f, 564.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring05", 885.5f, 550.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring06", 892.5f, 537.5f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring07", 902.5f, 526.5f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring08", 914.5f, 518.5f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring09", 928.5f, 513.5f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring10", 943.0f, 512.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring11", 957.0f, 513.5f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring12", 971.0f, 518.5f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring13", 983.0f, 526.5f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring14", 993.0f, 537.5f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring15", 1000.0f, 550.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring16", 1004.0f, 564.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring17", 1004.5f, 579.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring18", 1001.5f, 593.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring19", 995.5f, 606.5f, 64.0f, 64.0f, 1, 1, false },
    { "led_ring20", 986.5f, 618.0f, 64.0f, 64.0f, 1, 1, false },
    { "led_summed", 1101.0f, 249.0f, 72.0f, 72.0f, 1, 1, false },
} };

// The first row has to stay first, because findScreen falls back to front(). The rectangles repeat
// those of glass_main, glass_eq and glass_scope1 to glass_scope3 number for number; nothing links
// the two tables, so moving a display means changing its glass row too.
const std::array<ScreenEntry, kNumScreens> screenTable { {
    { "main", 490.0f, 48.0f, 364.0f, 221.0f, 0.1f },
    { "eq", 704.0f, 537.0f, 177.0f, 92.0f, 0.08f },
    { "scope1", 63.0f, 354.0f, 105.0f, 94.0f, 0.12f },
    { "scope2", 485.0f, 354.0f, 105.0f, 94.0f, 0.12f },
    { "scope3", 909.0f, 354.0f, 105.0f, 94.0f, 0.12f },
} };

// The two film-strip rows leave cx and cy at 0, and their radius must follow the artwork's width:
// mode is 50 wide, 0.42 * 50 = 21, and master is 110 wide, 0.42 * 110 = 46.2. The number of rows
// must equal kNumKnobs: one too many does not compile, while one too few leaves a last row with a
// null paramId, which strcmp must not be given. The same holds for the other searched tables and
// their counts.
const std::array<KnobEntry, kNumKnobs> knobTable { {
    { "l1_tune", KnobKind::Plain, 210.0f, 368.0f, 19.0f, "" },
    { "l1_penv", KnobKind::Plain, 267.0f, 368.0f, 19.0f, "" },
    { "l1_decay", KnobKind::Plain, 324.0f, 368.0f, 19.0f, "" },
    { "l1_drive", KnobKind::Plain, 383.0f, 368.0f, 19.0f, "" },
    { "l1_phase", KnobKind::Plain, 210.0f, 431.0f, 19.0f, "" },
    { "l1_vol", KnobKind::Plain, 267.0f, 431.0f, 19.0f, "" },
    { "l1_pan", KnobKind::Plain, 324.0f, 431.0f, 19.0f, "" },
    { "l2_tune", KnobKind::Plain, 633.0f, 368.0f, 19.0f, "" },
    { "l2_penv", KnobKind::Plain, 690.0f, 368.0f, 19.0f, "" },
    { "l2_decay", KnobKind::Plain, 747.0f, 368.0f, 19.0f, "" },
    { "l2_drive", KnobKind::Plain, 806.0f, 368.0f, 19.0f, "" },
    { "l2_phase", KnobKind::Plain, 633.0f, 431.0f, 19.0f, "" },
    { "l2_vol", KnobKind::Plain, 690.0f, 431.0f, 19.0f, "" },
    { "l2_pan", KnobKind::Plain, 747.0f, 431.0f, 19.0f, "" },
    { "l3_tune", KnobKind::Plain, 1057.0f, 368.0f, 19.0f, "" },
    { "l3_decay", KnobKind::Plain, 1113.0f, 368.0f, 19.0f, "" },
    { "l3_color", KnobKind::Plain, 1171.0f, 368.0f, 19.0f, "" },
    { "l3_drive", KnobKind::Plain, 1229.0f, 368.0f, 19.0f, "" },
    { "l3_phase", KnobKind::Plain, 1057.0f, 431.0f, 19.0f, "" },
    { "l3_vol", KnobKind::Plain, 1113.0f, 431.0f, 19.0f, "" },
    { "l3_pan", KnobKind::Plain, 1171.0f, 431.0f, 19.0f, "" },
    { "od_mode", KnobKind::FilmStrip, 0.0f, 0.0f, 21.0f, "mode" },
    { "od_drive", KnobKind::Plain, 168.0f, 562.0f, 20.5f, "" },
    { "od_tone", KnobKind::Plain, 231.0f, 562.0f, 20.5f, "" },
    { "od_mix", KnobKind::Plain, 294.0f, 562.0f, 20.5f, "" },
    { "rb_decay", KnobKind::Plain, 425.0f, 562.0f, 20.5f, "" },
    { "rb_lowpass", KnobKind::Plain, 488.0f, 562.0f, 20.5f, "" },
    { "rb_duck", KnobKind::Plain, 551.0f, 562.0f, 20.5f, "" },
    { "rb_amount", KnobKind::Plain, 614.0f, 562.0f, 20.5f, "" },
    { "bc_crush", KnobKind::Plain, 91.0f, 658.0f, 20.5f, "" },
    { "bc_rate", KnobKind::Plain, 155.0f, 658.0f, 20.5f, "" },
    { "bc_cutoff", KnobKind::Plain, 218.0f, 658.0f, 20.5f, "" },
    { "bc_reso", KnobKind::Plain, 282.0f, 658.0f, 20.5f, "" },
    { "st_width", KnobKind::Plain, 425.0f, 658.0f, 20.5f, "" },
    { "st_time", KnobKind::Plain, 488.0f, 658.0f, 20.5f, "" },
    { "st_feedback", KnobKind::Plain, 551.0f, 658.0f, 20.5f, "" },
    { "st_wet", KnobKind::Plain, 614.0f, 658.0f, 20.5f, "" },
    { "eq_low", KnobKind::Plain, 721.0f, 661.0f, 15.5f, "" },
    { "eq_lowmid", KnobKind::Plain, 768.0f, 661.0f, 15.5f, "" },
    { "eq_highmid", KnobKind::Plain, 815.0f, 661.0f, 15.5f, "" },
    { "eq_high", KnobKind::Plain, 862.0f, 661.0f, 15.5f, "" },
    { "cp_thresh", KnobKind::Plain, 1094.0f, 567.0f, 15.5f, "" },
    { "cp_ratio", KnobKind::Plain, 1138.0f, 567.0f, 15.5f, "" },
    { "cp_attack", KnobKind::Plain, 1183.0f, 567.0f, 15.5f, "" },
    { "cp_release", KnobKind::Plain, 1227.0f, 567.0f, 15.5f, "" },
    { "cp_makeup", KnobKind::Plain, 1272.0f, 567.0f, 15.5f, "" },
    { "lm_ceiling", KnobKind::Plain, 1094.0f, 658.0f, 15.5f, "" },
    { "lm_release", KnobKind::Plain, 1146.0f, 658.0f, 15.5f, "" },
    { "lm_drive", KnobKind::Plain, 1198.0f, 658.0f, 15.5f, "" },
    { "master", KnobKind::FilmStrip, 0.0f, 0.0f, 46.2f, "master" },
    { "vel_level", KnobKind::Plain, 300.0f, 252.0f, 15.5f, "" },
    { "vel_punch", KnobKind::Plain, 362.0f, 252.0f, 15.5f, "" },
} };

// Parameter and picture names are separate keys and may differ: bc_softclip shows the picture
// dirtclip. Every picture named here has two frames in artworkTable, so frame 1 exists for normal
// and inverted rows alike.
const std::array<SwitchEntry, kNumSwitches> switchTable { {
    { "l1_mute", "mute1", false },
    { "l1_solo", "solo1", false },
    { "l2_mute", "mute2", false },
    { "l2_solo", "solo2", false },
    { "l3_mute", "mute3", false },
    { "l3_solo", "solo3", false },
    { "od_clip", "odclip", false },
    { "bc_softclip", "dirtclip", false },
    { "lm_softclip", "limclip", false },
    { "fixed_note", "lever", true },
} };

// The rectangles match glass_vu1 and glass_vu2. The pivot is centred, 161 / 2 = 80.5, and lies
// 107.5 - 86 = 21.5 units below the bottom edge. Straight up, the tip is at y = 107.5 - 87.032 =
// 20.468; at -48 and +52 degrees, the ends of vuNeedleAngleRadians, it is near x = 16 and x = 149,
// still inside the 161 wide face.
const std::array<VuNeedleEntry, kNumVuNeedles> vuNeedleTable { {
    { 919.0f, 43.0f, 161.0f, 86.0f, 80.5f, 107.5f, 87.032f },
    { 1119.0f, 43.0f, 161.0f, 86.0f, 80.5f, 107.5f, 87.032f },
} };

// The rows from preset to load lie inside the glass_preset rectangle, the others outside it. No
// two rectangles overlap, so a point belongs to one hot spot at most, whatever order they are
// tested in. Keep it so when moving one: preset ends at 68 + 306.296 = 374.296, about 6 units
// before previous begins.
const std::array<AreaEntry, kNumHotSpots> hotSpotTable { {
    { "preset", 68.0f, 104.0f, 306.296f, 46.662f },
    { "previous", 380.55038f, 109.6f, 16.6784f, 15.598f },
    { "next", 399.3136f, 109.6f, 16.6784f, 15.598f },
    { "factory", 73.0f, 168.0f, 132.18f, 22.0f },
    { "user", 213.18f, 168.0f, 76.203f, 22.0f },
    { "save", 321.0f, 167.0f, 46.0f, 24.0f },
    { "load", 373.0f, 167.0f, 46.0f, 24.0f },
    { "undo", 376.0f, 56.0f, 36.0f, 18.0f },
    { "redo", 416.0f, 56.0f, 36.0f, 18.0f },
    { "slot_a", 399.0f, 216.0f, 20.0f, 20.0f },
    { "slot_b", 420.0f, 216.0f, 20.0f, 20.0f },
    { "copy_ab", 399.0f, 242.0f, 41.0f, 20.0f },
    { "copy_ba", 399.0f, 268.0f, 41.0f, 20.0f },
    { "random", 220.0f, 222.0f, 54.0f, 20.0f },
    { "vary", 220.0f, 246.0f, 54.0f, 20.0f },
} };

// Stands apart from hotSpotTable, so findHotSpot does not find it.
const AreaEntry readoutArea { "readout", 974.0f, 250.0f, 150.0f, 25.0f };
const char* const readoutCaption = "PEAK OVER CEILING";

// A row holds bar and value together: 282 - kReductionValueWidth leaves 240 units for the bar, or
// 6 for each of the kReductionSegments lamps.
const std::array<AreaEntry, kNumReductionMeters> reductionMeterTable { {
    { "comp_gr", 1012.0f, 170.0f, 282.0f, 12.0f },
    { "limit_gr", 1012.0f, 190.0f, 282.0f, 12.0f },
} };

// Marks have to stay within 0 to kReductionFullScaleDb, as reductionShare clamps anything above to
// the end of the bar. Put through it, these fall at about 0, 0.17, 0.32, 0.49, 0.66 and 1.
const std::array<float, kNumReductionMarks> reductionScaleMarks { 0.0f, 1.0f, 3.0f, 6.0f, 10.0f, 20.0f };

// Encloses the cp_ and lm_ knobs and the limclip picture; the master picture ends at 1030, to the
// left of it.
const AreaEntry dynamicsArea { "dynamics", 1060.0f, 482.0f, 246.0f, 222.0f };

namespace
{
// Returns the first row whose string equals the key, case included, so a duplicate further down is
// never reached. The pointer to member lets one search serve both the name and the paramId
// columns.
template <typename Row, std::size_t N>
const Row* findByField(const std::array<Row, N>& table, const char* key, const char* Row::*field)
{
    // strcmp must not be given a null pointer, so a null key counts as not found.
    if (key == nullptr)
        return nullptr;
    for (const auto& row : table)
        if (std::strcmp(row.*field, key) == 0)
            return &row;
    return nullptr;
}
} // namespace

const ArtworkEntry* findArtwork(const char* name)
{
    return findByField(artworkTable, name, &ArtworkEntry::name);
}

// Gives a reference, so callers need no null check, but a misspelt or null name silently yields
// the main display's rectangle and curvature.
const ScreenEntry& findScreen(const char* name)
{
    const auto* row = findByField(screenTable, name, &ScreenEntry::name);
    return row != nullptr ? *row : screenTable.front();
}

// Check the row's kind before using its centre: od_mode and master come back with cx and cy at 0.
const KnobEntry* findKnob(const char* paramId)
{
    return findByField(knobTable, paramId, &KnobEntry::paramId);
}

const SwitchEntry* findSwitch(const char* paramId)
{
    return findByField(switchTable, paramId, &SwitchEntry::paramId);
}

const AreaEntry* findHotSpot(const char* name)
{
    return findByField(hotSpotTable, name, &AreaEntry::name);
}

float reductionShare(float db)
{
    constexpr float kSpreadExponent = 0.6f;
    // Clamped before the power: a negative base with a fractional exponent gives NaN, and a value
    // above full scale would give a share over 1. For 3 dB, 3 / 20 = 0.15 and 0.15 to the power
    // 0.6 is about 0.32; 25 dB is cut to 20 and gives 1.
    const float d = db < 0.0f ? 0.0f : (db > kReductionFullScaleDb ? kReductionFullScaleDb : db);
    return std::pow(d / kReductionFullScaleDb, kSpreadExponent);
}

float knobCaptionTop(const KnobEntry& knob)
{
    // Just below the lowest tick of the knob's scale, which ends 1.33 radii out at the sweep's ends.
    constexpr float kScaleReach = 1.33f;
    constexpr float kPi = 3.14159265358979f;
    // The sweep's ends point down and outwards, kPi - 2.36 = 0.78 radians off straight down, so
    // the cosine turns the scale's reach into a drop below the centre. For l1_tune, 368 + 19 *
    // 1.33 * 0.710 - 1 is about 384.9.
    return knob.cy + knob.radius * kScaleReach * std::cos(kPi - kKnobHalfSweepRadians) - 1.0f;
}

float vuNeedleAngleRadians(float db)
{
    constexpr float kMinDb = -20.0f;
    constexpr float kMaxDb = 5.0f;
    // Being above 1, it squeezes the low end: the 10 dB from -20 to -10 turn the needle about 24
    // degrees, the 5 dB from 0 to +5 about 29.
    constexpr float kSpreadExponent = 1.55f;
    constexpr float kSweepDegrees = 100.0f;
    constexpr float kStartDegrees = -48.0f;
    constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

    const float d = db < kMinDb ? kMinDb : (db > kMaxDb ? kMaxDb : db);
    // The clamp keeps this base from going negative, where pow would give NaN. At 0 dB, 20 / 25 =
    // 0.8 and 0.8 to the power 1.55 is about 0.71, so the needle stands at 71 - 48 = 23 degrees,
    // or 0.40 radians.
    const float p = std::pow((d - kMinDb) / (kMaxDb - kMinDb), kSpreadExponent);
    return (p * kSweepDegrees + kStartDegrees) * kRadiansPerDegree;
}

} // namespace karun::ui
