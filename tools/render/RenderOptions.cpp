#include "RenderOptions.h"

namespace karun
{
const char* const kRenderUsage =
    "usage: karun-render [--preset N] [--set ID=VALUE]... [--rate HZ] [--block N] [--length SECONDS|tail]\n"
    "                    [--trigger SAMPLE:NOTE[:VELOCITY]]... [--layers PREFIX] --out FILE.wav\n"
    "       karun-render --list-params | --list-presets | --info [--rate HZ]";

namespace
{
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 384000.0;
constexpr int kMaxBlock = 8192;
constexpr double kMaxLengthSeconds = 3600.0; // an hour: any bounce a user may want, streamed
constexpr int kMaxNote = 127;
constexpr int kMaxVelocity = 127;

using tools::parseInteger;
using tools::parseNumber;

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
            juce::String error;
            const auto setting = tools::parseSetting(v, error);
            if (!setting)
                return fail(error);
            o.settings.push_back(*setting);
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
            o.toTailEnd = v == "tail";
            if (o.toTailEnd)
                continue;
            const auto number = parseNumber(v);
            if (!number || *number <= 0.0 || *number > kMaxLengthSeconds)
                return fail("--length " + v + ": expected a length above 0 and up to 3600 seconds (one hour), or tail");
            o.lengthSeconds = *number;
        }
        else if (arg == "--trigger")
        {
            if (!value(v))
                return fail("--trigger needs SAMPLE:NOTE[:VELOCITY]");
            // Velocity 0 would be a note-off, which plays nothing: refused rather than rendered silent.
            const auto fields = juce::StringArray::fromTokens(v, ":", "");
            const auto field = [&](int k) { return k < fields.size() ? parseInteger(fields[k]) : std::nullopt; };
            const auto position = field(0);
            const auto note = field(1);
            const auto velocity = fields.size() > 2 ? field(2) : std::optional<juce::int64>(kMaxVelocity);
            if (fields.size() < 2 || fields.size() > 3 || !position || !note || !velocity || *position < 0 ||
                *note < 0 || *note > kMaxNote || *velocity < 1 || *velocity > kMaxVelocity)
                return fail("--trigger " + v +
                            ": expected SAMPLE:NOTE[:VELOCITY] with SAMPLE >= 0, NOTE 0..127 and VELOCITY 1..127");
            o.triggers.push_back({ *position, static_cast<int>(*note), static_cast<int>(*velocity) });
        }
        else if (arg == "--preset")
        {
            if (!value(v))
                return fail("--preset needs a program number 0..199");
            juce::String error;
            const auto preset = tools::parsePreset(v, error);
            if (!preset)
                return fail(error);
            o.preset = *preset;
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
        o.triggers.push_back({ 0, 36, kMaxVelocity });
    return { o, {} };
}
} // namespace karun
