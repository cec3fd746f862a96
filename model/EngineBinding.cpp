#include "model/EngineBinding.h"

#include <cmath>
#include <cstring>

namespace karun
{
namespace
{
constexpr float kSwitchThreshold = 0.5f;

// Builds "l1_" + suffix in a stack buffer (ids are at most 11 characters).
struct LayerId
{
    char text[16];

    LayerId(int layer, const char* suffix)
    {
        text[0] = 'l';
        text[1] = static_cast<char>('1' + layer);
        text[2] = '_';
        std::strncpy(text + 3, suffix, sizeof(text) - 4);
        text[sizeof(text) - 1] = '\0';
    }
};
} // namespace

EngineParams makeEngineParams(const float* values)
{
    EngineParams p;

    auto layerValue = [values](int layer, const char* suffix, float fallback)
    {
        const int index = findParamIndex(LayerId(layer, suffix).text);
        return index >= 0 ? values[index] : fallback;
    };
    auto rawValue = [values](const char* id)
    {
        const int index = findParamIndex(id);
        return index >= 0 ? values[index] : 0.0f;
    };
    auto on = [](float v) { return v > kSwitchThreshold; };

    p.fixedNote = on(rawValue("fixed_note"));
    for (int k = 0; k < 3; ++k)
    {
        auto& l = p.layers[k];
        l.tune = layerValue(k, "tune", 50.0f);
        l.penv = layerValue(k, "penv", 0.0f);
        l.ptime = layerValue(k, "ptime", 10.0f);
        l.decay = layerValue(k, "decay", 0.3f);
        l.drive = layerValue(k, "drive", 0.0f);
        l.phase = layerValue(k, "phase", 0.0f);
        l.vol = layerValue(k, "vol", 0.8f);
        l.pan = layerValue(k, "pan", 0.0f);
        l.color = layerValue(k, "color", 0.5f);
        l.mute = on(layerValue(k, "mute", 0.0f));
        l.solo = on(layerValue(k, "solo", 0.0f));
    }

    p.odMode = static_cast<int32_t>(std::lround(rawValue("od_mode")));
    p.odDrive = rawValue("od_drive");
    p.odTone = rawValue("od_tone");
    p.odMix = rawValue("od_mix");
    p.odClip = on(rawValue("od_clip"));
    p.rbDecay = rawValue("rb_decay");
    p.rbLowpass = rawValue("rb_lowpass");
    p.rbDuck = rawValue("rb_duck");
    p.rbAmount = rawValue("rb_amount");
    p.bcCrush = rawValue("bc_crush");
    p.bcRate = rawValue("bc_rate");
    p.bcCutoff = rawValue("bc_cutoff");
    p.bcReso = rawValue("bc_reso");
    p.bcSoftclip = on(rawValue("bc_softclip"));
    p.stWidth = rawValue("st_width");
    p.stTime = rawValue("st_time");
    p.stFeedback = rawValue("st_feedback");
    p.stWet = rawValue("st_wet");
    p.eqLow = rawValue("eq_low");
    p.eqLowMid = rawValue("eq_lowmid");
    p.eqHighMid = rawValue("eq_highmid");
    p.eqHigh = rawValue("eq_high");
    p.cpThresh = rawValue("cp_thresh");
    p.cpRatio = rawValue("cp_ratio");
    p.cpAttack = rawValue("cp_attack");
    p.cpRelease = rawValue("cp_release");
    p.cpMakeup = rawValue("cp_makeup");
    p.lmCeiling = rawValue("lm_ceiling");
    p.lmRelease = rawValue("lm_release");
    p.lmDrive = rawValue("lm_drive");
    p.lmSoftclip = on(rawValue("lm_softclip"));
    p.master = rawValue("master");
    return p;
}
} // namespace karun
