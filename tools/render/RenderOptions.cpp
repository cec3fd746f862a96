#include "RenderOptions.h"

#include "processor/ParamTable.h"
#include "presets/Preset.h"

#include <cmath>

const char* const kRenderUsage =
    "usage: karun-render [--preset N] [--set ID=VALUE]... [--rate HZ] [--block N] [--length SECONDS]\n"
    "                    [--trigger SAMPLE:NOTE]... [--layers PREFIX] --out FILE.wav\n"
    "       karun-render --list-params | --list-presets | --info [--rate HZ]";

namespace
{
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 384000.0;
constexpr int kMaxBlock = 8192;
constexpr double kMaxLengthSeconds = 60.0;
constexpr int kMaxNote = 127;

// Whole text as a finite number; nothing else counts.
std::optional<double> parseNumber(const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return std::nullopt;
    const auto utf8 = t.toStdString();
    char* end = nullptr;
    const double v = std::strtod(utf8.c_str(), &end);
    if (end == utf8.c_str() || *end != '\0' || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<juce::int64> parseInteger(const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty() || !t.containsOnly("-0123456789") || t.lastIndexOf("-") > 0 || t == "-")
        return std::nullopt;
    if (t.length() > 15)
        return std::nullopt;
    return t.getLargeIntValue();
}

ParseResult fail(const juce::String& message)
{
    return { std::nullopt, message };
}
} // namespace

ParseResult parseRenderOptions(const juce::StringArray& args)
{
    RenderOptions o;
    bool sawInfo = false;
    bool sawListParams = false;
    bool sawListPresets = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        auto value = [&](juce::String& into) -> bool
        {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };

        juce::String v;
        if (arg == "--list-params")
            sawListParams = true;
        else if (arg == "--list-presets")
            sawListPresets = true;
        else if (arg == "--info")
            sawInfo = true;
        else if (arg == "--set")
        {
            if (!value(v))
                return fail("--set needs ID=VALUE");
            const int eq = v.indexOfChar('=');
            if (eq <= 0)
                return fail("--set " + v + ": expected ID=VALUE");
            const auto id = v.substring(0, eq);
            const int index = findParamIndex(id.toRawUTF8());
            if (index < 0)
                return fail("--set " + v + ": unknown parameter id '" + id + "'");
            const auto number = parseNumber(v.substring(eq + 1));
            if (!number)
                return fail("--set " + v + ": '" + v.substring(eq + 1) + "' is not a number");
            const auto& spec = paramSpecs()[static_cast<size_t>(index)];
            if (*number < spec.min || *number > spec.max)
                return fail("--set " + v + ": value outside the range " + juce::String(spec.min) + " .. "
                            + juce::String(spec.max) + " of " + id);
            o.settings.push_back({ id, static_cast<float>(*number) });
        }
        else if (arg == "--rate")
        {
            if (!value(v))
                return fail("--rate needs a sample rate in Hz");
            const auto number = parseNumber(v);
            if (!number || *number < kMinRate || *number > kMaxRate)
                return fail("--rate " + v + ": expected a sample rate from 8000 to 384000 Hz");
            o.rate = *number;
        }
        else if (arg == "--block")
        {
            if (!value(v))
                return fail("--block needs a block size");
            const auto number = parseInteger(v);
            if (!number || *number < 1 || *number > kMaxBlock)
                return fail("--block " + v + ": expected a block size from 1 to 8192 samples");
            o.block = static_cast<int>(*number);
        }
        else if (arg == "--length")
        {
            if (!value(v))
                return fail("--length needs a length in seconds");
            const auto number = parseNumber(v);
            if (!number || *number <= 0.0 || *number > kMaxLengthSeconds)
                return fail("--length " + v + ": expected a length above 0 and up to 60 seconds");
            o.lengthSeconds = *number;
        }
        else if (arg == "--trigger")
        {
            if (!value(v))
                return fail("--trigger needs SAMPLE:NOTE");
            const int colon = v.indexOfChar(':');
            const auto position = colon > 0 ? parseInteger(v.substring(0, colon)) : std::nullopt;
            const auto note = colon > 0 ? parseInteger(v.substring(colon + 1)) : std::nullopt;
            if (!position || !note || *position < 0 || *note < 0 || *note > kMaxNote)
                return fail("--trigger " + v + ": expected SAMPLE:NOTE with SAMPLE >= 0 and NOTE 0..127");
            o.triggers.push_back({ *position, static_cast<int>(*note) });
        }
        else if (arg == "--preset")
        {
            if (!value(v))
                return fail("--preset needs a program number 0..199");
            const auto number = parseInteger(v);
            if (!number || *number < 0 || *number >= kNumPrograms)
                return fail("--preset " + v + ": expected a program number from 0 to 199");
            o.preset = static_cast<int>(*number);
        }
        else if (arg == "--layers")
        {
            if (!value(v) || v.isEmpty())
                return fail("--layers needs a file name prefix");
            o.layersPrefix = v;
        }
        else if (arg == "--out")
        {
            if (!value(v) || v.isEmpty())
                return fail("--out needs a file name");
            o.out = v;
        }
        else
            return fail("unknown argument '" + arg + "'");
    }

    if (sawListParams + sawListPresets + sawInfo > 1)
        return fail("--list-params, --list-presets and --info exclude each other");
    if (sawListParams)
        o.mode = RenderOptions::Mode::ListParams;
    else if (sawListPresets)
        o.mode = RenderOptions::Mode::ListPresets;
    else if (sawInfo)
        o.mode = RenderOptions::Mode::Info;
    else if (o.out.isEmpty())
        return fail("missing --out FILE.wav");

    if (o.triggers.empty())
        o.triggers.push_back({ 0, 36 });
    return { o, {} };
}
