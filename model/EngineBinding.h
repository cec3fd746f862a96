#pragma once

#include "engine/EngineTypes.h"
#include "model/ParamTable.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace karun
{
// How a row's raw value becomes its field: as it is, a switch (on above one half) or a choice index
// (the nearest integer, halves away from zero).
enum class FieldKind : int
{
    Number,
    Switch,
    Choice
};

// The field of EngineParams that one parameter table row fills: a member of the record itself
// (layer < 0) or of layers[layer]. Exactly one of the member pointers is set, matching kind and layer.
struct FieldBinding
{
    int row = -1;
    FieldKind kind = FieldKind::Number;
    int layer = -1;
    float EngineParams::*number = nullptr;
    bool EngineParams::*flag = nullptr;
    int32_t EngineParams::*choice = nullptr;
    float LayerParams::*layerNumber = nullptr;
    bool LayerParams::*layerFlag = nullptr;
};

namespace binding
{
constexpr FieldBinding field(const char* id, float EngineParams::*member)
{
    FieldBinding b;
    b.row = paramIndex(id);
    b.number = member;
    return b;
}

constexpr FieldBinding field(const char* id, bool EngineParams::*member)
{
    FieldBinding b;
    b.row = paramIndex(id);
    b.kind = FieldKind::Switch;
    b.flag = member;
    return b;
}

constexpr FieldBinding field(const char* id, int32_t EngineParams::*member)
{
    FieldBinding b;
    b.row = paramIndex(id);
    b.kind = FieldKind::Choice;
    b.choice = member;
    return b;
}

constexpr FieldBinding layerField(const char* id, int layer, float LayerParams::*member)
{
    FieldBinding b;
    b.row = paramIndex(id);
    b.layer = layer;
    b.layerNumber = member;
    return b;
}

constexpr FieldBinding layerField(const char* id, int layer, bool LayerParams::*member)
{
    FieldBinding b;
    b.row = paramIndex(id);
    b.kind = FieldKind::Switch;
    b.layer = layer;
    b.layerFlag = member;
    return b;
}
} // namespace binding

// Every row's field, in table order. A layer field without a row (l1/l2 color, l3 penv and ptime)
// keeps the fallback that LayerParams initialises it with.
// clang-format off
inline constexpr FieldBinding kFieldBindings[] = {
    binding::field("fixed_note", &EngineParams::fixedNote),

    binding::layerField("l1_tune", 0, &LayerParams::tune),
    binding::layerField("l1_penv", 0, &LayerParams::penv),
    binding::layerField("l1_ptime", 0, &LayerParams::ptime),
    binding::layerField("l1_decay", 0, &LayerParams::decay),
    binding::layerField("l1_drive", 0, &LayerParams::drive),
    binding::layerField("l1_phase", 0, &LayerParams::phase),
    binding::layerField("l1_vol", 0, &LayerParams::vol),
    binding::layerField("l1_pan", 0, &LayerParams::pan),
    binding::layerField("l1_mute", 0, &LayerParams::mute),
    binding::layerField("l1_solo", 0, &LayerParams::solo),

    binding::layerField("l2_tune", 1, &LayerParams::tune),
    binding::layerField("l2_penv", 1, &LayerParams::penv),
    binding::layerField("l2_ptime", 1, &LayerParams::ptime),
    binding::layerField("l2_decay", 1, &LayerParams::decay),
    binding::layerField("l2_drive", 1, &LayerParams::drive),
    binding::layerField("l2_phase", 1, &LayerParams::phase),
    binding::layerField("l2_vol", 1, &LayerParams::vol),
    binding::layerField("l2_pan", 1, &LayerParams::pan),
    binding::layerField("l2_mute", 1, &LayerParams::mute),
    binding::layerField("l2_solo", 1, &LayerParams::solo),

    binding::layerField("l3_tune", 2, &LayerParams::tune),
    binding::layerField("l3_decay", 2, &LayerParams::decay),
    binding::layerField("l3_color", 2, &LayerParams::color),
    binding::layerField("l3_drive", 2, &LayerParams::drive),
    binding::layerField("l3_phase", 2, &LayerParams::phase),
    binding::layerField("l3_vol", 2, &LayerParams::vol),
    binding::layerField("l3_pan", 2, &LayerParams::pan),
    binding::layerField("l3_mute", 2, &LayerParams::mute),
    binding::layerField("l3_solo", 2, &LayerParams::solo),

    binding::field("od_mode", &EngineParams::odMode),
    binding::field("od_drive", &EngineParams::odDrive),
    binding::field("od_tone", &EngineParams::odTone),
    binding::field("od_mix", &EngineParams::odMix),
    binding::field("od_clip", &EngineParams::odClip),

    binding::field("rb_decay", &EngineParams::rbDecay),
    binding::field("rb_lowpass", &EngineParams::rbLowpass),
    binding::field("rb_duck", &EngineParams::rbDuck),
    binding::field("rb_amount", &EngineParams::rbAmount),

    binding::field("bc_crush", &EngineParams::bcCrush),
    binding::field("bc_rate", &EngineParams::bcRate),
    binding::field("bc_cutoff", &EngineParams::bcCutoff),
    binding::field("bc_reso", &EngineParams::bcReso),
    binding::field("bc_softclip", &EngineParams::bcSoftclip),

    binding::field("st_width", &EngineParams::stWidth),
    binding::field("st_time", &EngineParams::stTime),
    binding::field("st_feedback", &EngineParams::stFeedback),
    binding::field("st_wet", &EngineParams::stWet),

    binding::field("eq_low", &EngineParams::eqLow),
    binding::field("eq_lowmid", &EngineParams::eqLowMid),
    binding::field("eq_highmid", &EngineParams::eqHighMid),
    binding::field("eq_high", &EngineParams::eqHigh),

    binding::field("cp_thresh", &EngineParams::cpThresh),
    binding::field("cp_ratio", &EngineParams::cpRatio),
    binding::field("cp_attack", &EngineParams::cpAttack),
    binding::field("cp_release", &EngineParams::cpRelease),
    binding::field("cp_makeup", &EngineParams::cpMakeup),

    binding::field("lm_ceiling", &EngineParams::lmCeiling),
    binding::field("lm_release", &EngineParams::lmRelease),
    binding::field("lm_drive", &EngineParams::lmDrive),
    binding::field("lm_softclip", &EngineParams::lmSoftclip),

    binding::field("master", &EngineParams::master),

    binding::field("vel_level", &EngineParams::velLevel),
    binding::field("vel_punch", &EngineParams::velPunch),
};
// clang-format on

namespace binding
{
constexpr float kSwitchThreshold = 0.5f;

constexpr FieldKind kindOf(ParamKind kind)
{
    return kind == ParamKind::Bool ? FieldKind::Switch
                                   : (kind == ParamKind::Choice ? FieldKind::Choice : FieldKind::Number);
}

// Each row bound once, by its id, to a field of its kind with exactly the member pointer that fits.
constexpr bool everyRowBoundOnce()
{
    bool seen[kNumParams] = {};
    for (const auto& b : kFieldBindings)
    {
        if (b.row < 0 || b.row >= kNumParams || seen[b.row])
            return false;
        seen[b.row] = true;
        if (kindOf(kParamTable[static_cast<std::size_t>(b.row)].kind) != b.kind || b.layer < -1 || b.layer > 2)
            return false;
        const int set = (b.number != nullptr) + (b.flag != nullptr) + (b.choice != nullptr) +
                        (b.layerNumber != nullptr) + (b.layerFlag != nullptr);
        if (set != 1)
            return false;
    }
    return true;
}

// The engine's record initialises the effect chain with the table's defaults, so that a record built
// without the model (stage tests, benches) is the default chain. Pinned here so the two cannot part.
constexpr bool recordChainIsTableDefault()
{
    constexpr EngineParams record {};
    for (const auto& b : kFieldBindings)
    {
        if (b.layer >= 0)
            continue;
        const float def = kParamTable[static_cast<std::size_t>(b.row)].def;
        if (b.kind == FieldKind::Number && (record.*b.number < def || record.*b.number > def))
            return false;
        if (b.kind == FieldKind::Switch && record.*b.flag != (def > kSwitchThreshold))
            return false;
        if (b.kind == FieldKind::Choice && record.*b.choice != static_cast<int32_t>(def))
            return false;
    }
    return true;
}
} // namespace binding

static_assert(std::size(kFieldBindings) == static_cast<std::size_t>(kNumParams),
              "every parameter table row needs its field");
static_assert(binding::everyRowBoundOnce(), "a binding names an unknown id, a row twice or a field of another kind");
static_assert(binding::recordChainIsTableDefault(), "EngineParams' initialisers differ from the table's defaults");

// Writes one row's raw value into its field.
inline void writeField(EngineParams& p, const FieldBinding& b, float value)
{
    switch (b.kind)
    {
        case FieldKind::Number:
            if (b.layer < 0)
                p.*b.number = value;
            else
                p.layers[b.layer].*b.layerNumber = value;
            break;
        case FieldKind::Switch:
            if (b.layer < 0)
                p.*b.flag = value > binding::kSwitchThreshold;
            else
                p.layers[b.layer].*b.layerFlag = value > binding::kSwitchThreshold;
            break;
        case FieldKind::Choice:
            p.*b.choice = static_cast<int32_t>(std::lround(value));
            break;
    }
}

// The engine's record from `valueOf(row)`, the raw value of each table row in its own units. The
// processor's per-block snapshot, the tools and the tests all build the record through this.
template <typename ValueOfRow>
EngineParams bindEngineParams(ValueOfRow&& valueOf)
{
    EngineParams p;
    for (const auto& b : kFieldBindings)
        writeField(p, b, valueOf(b.row));
    return p;
}

// The same from kNumParams values in table order.
EngineParams makeEngineParams(const float* values);

// The record at every parameter's default: the factory-default sound as the snapshot delivers it.
EngineParams defaultEngineParams();
} // namespace karun
