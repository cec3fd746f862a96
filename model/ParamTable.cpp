#include "model/ParamTable.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace karun
{
namespace
{
constexpr ParamKind F = ParamKind::Float;
constexpr ParamKind C = ParamKind::Choice;
constexpr ParamKind B = ParamKind::Bool;

using VF = ValueFormat;

std::vector<ParamSpec> buildTable()
{
    return {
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
    };
}

// The rows and, built with them, an index by id. Ids are unique, so a hash lookup finds the same
// row as a scan from row 0; it is ready before any audio runs and never allocates.
struct Table
{
    std::vector<ParamSpec> rows;
    std::unordered_map<std::string_view, int> byId;
};

const Table& table()
{
    static const Table built = []
    {
        Table t;
        t.rows = buildTable();
        for (size_t i = 0; i < t.rows.size(); ++i)
            t.byId.emplace(t.rows[i].id, static_cast<int>(i));
        return t;
    }();
    return built;
}
} // namespace

const std::vector<ParamSpec>& paramSpecs()
{
    return table().rows;
}

int findParamIndex(const char* id)
{
    if (id == nullptr)
        return -1;
    const auto& byId = table().byId;
    const auto found = byId.find(std::string_view(id));
    return found != byId.end() ? found->second : -1;
}
} // namespace karun
