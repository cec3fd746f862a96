// karun-match: finds the KARUN sound closest to a kick sample and prints it, or writes it as a preset.
#include "tools/common/ToolArgs.h"

#include "match/Matcher.h"
#include "presets/PresetLibrary.h"
#include "presets/WholeFile.h"

#include <sndfile.h>

#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>

namespace karun
{
namespace
{
using tools::kExitBadInput;
using tools::kExitWriteFailed;

constexpr const char* kUsage =
    "usage: karun-match IN [--out FILE.karunpreset] [--seed N] [--seconds LIMIT]\n"
    "Finds the KARUN sound closest to the kick in IN (WAV, FLAC, AIFF, Ogg; mono or stereo) and prints\n"
    "one ID=VALUE line per parameter, as karun-render --set takes them, then the distance in dB.\n"
    "  --out FILE     also write the sound as a preset file\n"
    "  --seed N       the search's seed (default 1); the same seed gives the same sound\n"
    "  --seconds S    stop the search after S seconds with the best found so far";
// Counted in frames, not floats: a stereo block holds twice as many values.
constexpr int kReadFrames = 65536;
constexpr const char* kPresetExtension = ".karunpreset";

// Hands the exit code back so a caller can report and leave in one statement. Messages go to
// stderr, which keeps stdout for the ID=VALUE lines.
int fail(const juce::String& message, int code = kExitBadInput)
{
    std::cerr << "karun-match: " << message << std::endl;
    return code;
}

// The file decoded, or the reason it could not be.
std::optional<match::KickSample> decode(const juce::File& file, juce::String& reason)
{
    if (!file.exists())
    {
        reason = "unreadable (no such file)";
        return std::nullopt;
    }
    if (file.isDirectory())
    {
        reason = "unreadable (a folder)";
        return std::nullopt;
    }
    // Opened only to learn the system's own reason for a refusal, such as missing permission. Once
    // this succeeds, a failure of sf_open below can be reported as a matter of the content.
    juce::FileInputStream probe(file);
    if (probe.failedToOpen())
    {
        reason = "unreadable (" + probe.getStatus().getErrorMessage().toLowerCase() + ")";
        return std::nullopt;
    }
    SF_INFO info {};
    SNDFILE* sf = sf_open(file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (sf == nullptr)
    {
        // A failed open leaves no handle to ask, so the null argument fetches libsndfile's error
        // from that last open.
        reason = "not audio (" + juce::String(sf_strerror(nullptr)).toLowerCase().trimCharactersAtEnd(".") + ")";
        return std::nullopt;
    }
    // Declared after the null check, so it holds an open handle and closes it on every return
    // below, early or not.
    struct Closer
    {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer { sf };
    if (info.channels < 1 || info.channels > 2)
    {
        reason = "not a mono or stereo file (" + juce::String(info.channels) + " channels)";
        return std::nullopt;
    }
    // Uses the header's frame count, so an overlong file is turned down before any audio is
    // decoded. The limit is compared in frames: if it were 10 s, a 48000 Hz file could have 480000
    // frames and still pass.
    if (info.samplerate <= 0 || static_cast<double>(info.frames) > match::kMaxSampleSeconds * info.samplerate)
    {
        reason = juce::String(match::problemText(match::SampleProblem::TooLong)) + " (more than " +
                 juce::String(match::kMaxSampleSeconds, 0) + " s; one kick is expected)";
        return std::nullopt;
    }
    match::KickSample sample;
    sample.sampleRate = info.samplerate;
    std::vector<float> block(static_cast<size_t>(kReadFrames * info.channels));
    for (;;)
    {
        // Returns whole frames, fewer than asked for near the end. Zero stands for both the end of
        // the file and a read error, which is why sf_error is consulted after the loop.
        const auto got = sf_readf_float(sf, block.data(), kReadFrames);
        if (got <= 0)
            break;
        for (sf_count_t i = 0; i < got; ++i)
        {
            // Samples are interleaved: in a stereo block, frame 3 has its left value at index 6
            // and its right at 7. A mono file leaves `right` empty.
            sample.left.push_back(block[static_cast<size_t>(i * info.channels)]);
            if (info.channels == 2)
                sample.right.push_back(block[static_cast<size_t>(i * info.channels + 1)]);
        }
    }
    // Audio decoded before the error is dropped, so a partly read kick is never matched.
    if (sf_error(sf) != SF_ERR_NO_ERROR)
    {
        reason = "damaged audio (" + juce::String(sf_strerror(sf)).toLowerCase().trimCharactersAtEnd(".") + ")";
        return std::nullopt;
    }
    return sample;
}

// Adds the limit that was missed to the matcher's general text, taking the figures from the
// matcher's own constants so that message and check agree.
juce::String problemReason(const match::KickAnalysis& a)
{
    const juce::String text(match::problemText(a.problem));
    switch (a.problem)
    {
        case match::SampleProblem::Silent:
            return text + " (nothing above -80 dBFS)";
        case match::SampleProblem::TooShort:
            return text + " (less than " + juce::String(match::kMinKickSeconds * 1000.0, 0) + " ms of sound)";
        case match::SampleProblem::TooLong:
            return text + " (more than " + juce::String(match::kMaxSampleSeconds, 0) + " s)";
        case match::SampleProblem::UnsupportedRate:
            return text + " (" + juce::String(a.sampleRate, 0) + " Hz; " + juce::String(match::kMinSampleRate, 0) +
                   " to " + juce::String(match::kMaxSampleRate, 0) + " Hz are matched)";
        case match::SampleProblem::None:
            break;
    }
    return text;
}

std::string valueText(float v)
{
    std::ostringstream s;
    // max_digits10 is 9 for an IEEE float, enough digits for the printed text to read back as the
    // same value: 0.1f prints as 0.100000001, while 0.5f stays 0.5.
    s << std::setprecision(std::numeric_limits<float>::max_digits10) << v;
    return s.str();
}
} // namespace

// Checks all arguments before the slow work, then decodes, matches, prints and, with --out, writes
// the preset. Bad input of any kind exits with 2, a failed write with 1.
int matchMain(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    // Help is looked for anywhere in the list, before any option is parsed. An empty command line
    // prints the same text but counts as bad input.
    if (args.isEmpty() || args.contains("--help") || args.contains("-h"))
    {
        std::cout << kUsage << std::endl;
        return args.isEmpty() ? kExitBadInput : 0;
    }

    juce::String in, out;
    match::MatchOptions options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Tested once here so that each ++i below stays inside the list. The next argument is
        // taken whatever it looks like: in "--out --seed", "--seed" becomes the file name and then
        // fails the extension check.
        const bool takesValue = a == "--out" || a == "--seed" || a == "--seconds";
        if (takesValue && i + 1 >= args.size())
            return fail(a + ": expected a value");
        if (a == "--out")
            out = args[++i];
        else if (a == "--seed")
        {
            // The sign is tested before the cast, since a negative number would wrap to a huge
            // unsigned seed. parseInteger's limit of 15 digits keeps the value well inside 64
            // bits.
            const auto seed = tools::parseInteger(args[++i]);
            if (!seed || *seed < 0)
                return fail("--seed " + args[i] + ": expected a whole number from 0 on");
            options.seed = static_cast<std::uint64_t>(*seed);
        }
        else if (a == "--seconds")
        {
            const auto seconds = tools::parseNumber(args[++i]);
            if (!seconds || *seconds <= 0.0)
                return fail("--seconds " + args[i] + ": expected a number of seconds above 0");
            options.secondsLimit = *seconds;
        }
        else if (a.startsWith("--"))
            return fail(a + ": unknown option");
        else if (in.isEmpty())
            in = a;
        else
            return fail(a + ": only one input file is matched (" + in + " came first)");
    }
    if (in.isEmpty())
        return fail("no input file");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inFile = cwd.getChildFile(in);
    juce::File outFile;
    if (out.isNotEmpty())
    {
        // Checked before decoding and searching, so a mistyped path does not cost a whole search
        // first.
        outFile = cwd.getChildFile(out);
        if (!outFile.hasFileExtension(kPresetExtension))
            return fail("--out " + out + ": a preset file ends in " + kPresetExtension);
        if (!outFile.getParentDirectory().isDirectory())
            return fail("--out " + out + ": no such folder " + outFile.getParentDirectory().getFullPathName());
    }

    juce::String reason;
    const auto sample = decode(inFile, reason);
    if (!sample)
        return fail(inFile.getFullPathName() + ": " + reason);
    const auto result = match::matchKick(*sample, options);
    if (result.problem != match::SampleProblem::None)
        return fail(inFile.getFullPathName() + ": " + problemReason(result.analysis));

    ParamValues values;
    for (int i = 0; i < kNumParams; ++i)
    {
        // result.values is ordered like kParamTable, so one index serves both. The preset's values
        // are keyed by id instead.
        const auto& paramRow = kParamTable[static_cast<size_t>(i)];
        values[paramRow.id] = result.values[static_cast<size_t>(i)];
        std::cout << paramRow.id << '=' << valueText(result.values[static_cast<size_t>(i)]) << '\n';
    }
    // Fixed notation is set only after the parameter lines, and valueText formats in a stream of
    // its own, so neither affects the other.
    std::cout << "# distance " << std::fixed << std::setprecision(4) << result.distance << " dB" << std::endl;

    if (out.isNotEmpty())
    {
        // The preset is named after the input file: "kick.wav" offers "kick". The sound is already
        // printed by now, so a failed write does not lose it.
        const auto name = sanitizePresetName(inFile.getFileNameWithoutExtension(), 0);
        const auto written = writeWholeXmlFile(outFile, *makePresetDocument(name, values));
        if (written.failed())
            return fail("writing " + outFile.getFullPathName() + " failed: " + written.getErrorMessage(),
                        kExitWriteFailed);
    }
    return 0;
}
} // namespace karun

int main(int argc, char* argv[])
{
    return karun::matchMain(argc, argv);
}
