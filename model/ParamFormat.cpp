#include "model/ParamFormat.h"

#include "engine/Dsp.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>

namespace karun
{
namespace
{
// Integer text of the nearest integer, halves away from zero.
std::string nearestText(float v)
{
    return std::to_string(static_cast<long long>(std::lround(v)));
}

// Fixed-point text through a classic-locale stream, as JUCE's String(double, decimals) writes it.
// Adding +0 turns a negative zero into zero, which reads "0.0" rather than "-0.0".
std::string fixed(float v, int decimals)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios_base::fixed);
    out.precision(decimals);
    out << static_cast<double>(v) + 0.0;
    return out.str();
}

constexpr float kKiloHertz = 1000.0f;
constexpr float kSilentGain = 0.001f;
constexpr float kPositiveDbThreshold = 0.05f;
constexpr float kCrushOffThreshold = 0.001f;
} // namespace

std::string formatParamText(const ParamSpec& paramRow, float v)
{
    switch (paramRow.format)
    {
        case ValueFormat::Percent:
            return nearestText(v * 100.0f) + " %";
        case ValueFormat::Hertz:
            if (v >= kKiloHertz)
                return fixed(v / kKiloHertz, 2) + " kHz";
            return nearestText(v) + " Hz";
        case ValueFormat::Semitones:
            return "+" + fixed(v, 1) + " st";
        case ValueFormat::Milliseconds:
            if (v < 10.0f)
                return fixed(v, 1) + " ms";
            return nearestText(v) + " ms";
        case ValueFormat::Seconds:
            if (v < 1.0f)
                return nearestText(v * 1000.0f) + " ms";
            return fixed(v, 2) + " s";
        case ValueFormat::Degrees:
            return nearestText(v) + "\xc2\xb0";
        case ValueFormat::Decibels:
            // Layer volumes are linear gains shown in dB; every other dB row already holds dB.
            if (std::strstr(paramRow.id, "_vol") != nullptr)
            {
                if (v < kSilentGain)
                    return "-inf dB";
                return fixed(dsp::gainToDb(v), 1) + " dB";
            }
            return std::string(v > kPositiveDbThreshold ? "+" : "") + fixed(v, 1) + " dB";
        case ValueFormat::Pan:
        {
            const long p = std::lround(v * 100.0f);
            if (p == 0)
                return "C";
            return p < 0 ? "L" + std::to_string(-p) : "R" + std::to_string(p);
        }
        case ValueFormat::Bits:
            if (v < kCrushOffThreshold)
                return "OFF";
            return fixed(24.0f - 21.0f * v, 1) + " bit";
        case ValueFormat::Ratio:
            return fixed(v, 1) + ":1";
        case ValueFormat::Plain:
        default:
            return fixed(v, 2);
    }
}
} // namespace karun
