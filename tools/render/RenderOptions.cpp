/*
 * Turns the arguments of karun-render into one checked RenderOptions or one line of error text.
 * parseRenderOptions walks the list once from left to right, and the first bad value ends the
 * parse. Programs and notes go through helpers of their own, which hand back a list or fill in the
 * error. Rules that involve several options wait until the walk is over, so the order of options
 * on the command line plays no part in them. Defaults that depend on the whole line, such as the
 * trigger used when none was given, are filled in last.
 */
#include "RenderOptions.h"

#include "model/NoteName.h"
#include "model/Preset.h"

#include <algorithm>

namespace karun
{
const char* const kRenderUsage =
    "usage: karun-render [--preset N] [--set ID=VALUE]... [--rate HZ] [--block N] [--length SECONDS|tail]\n"
    "                    [--trigger SAMPLE:NOTE[:VELOCITY]]... [--layers PREFIX] --out FILE.wav\n"
    "       karun-render --preset N|FIRST-LAST... [--notes NOTE,...] [--jobs N] [options as above] --out-dir DIR\n"
    "       karun-render --list-params | --list-presets | --info [--rate HZ]\n"
    "\n"
    "--out-dir renders every program --preset names (repeated, or a range such as 0-99) into a file of its\n"
    "own in DIR, created when missing: \"000 WAREHOUSE HAMMER.wav\". --notes C1,D#1,36 renders each program\n"
    "once per note, every trigger playing that note, with the note in the name: \"000 WAREHOUSE HAMMER C1.wav\";\n"
    "the note transposes the kick (Fixed Note off) unless --set fixed_note=1 says otherwise.\n"
    "A name taken before gets \" (2)\". Each file holds what a single render of it writes, byte for byte.\n"
    "--jobs N renders on N threads (one per core by default); the files are the same for any N.";

namespace
{
// Both ends are accepted. The --rate message spells these two figures out as text, as the messages
// for block size, length, note and velocity do with theirs, so a changed limit needs its message
// changed too. The --jobs message is built from its constant.
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 384000.0;
constexpr int kMaxBlock = 8192;
constexpr double kMaxLengthSeconds = 3600.0; // an hour: any bounce a user may want, streamed
constexpr int kMaxNote = 127;
constexpr int kMaxVelocity = 127;
constexpr int kMaxJobs = 256;

using tools::parseInteger;
using tools::parseNumber;

// An empty optional is what marks a failure; the message alone does not.
ParseResult fail(const juce::String& message)
{
    return { std::nullopt, message };
}

// "N", or "FIRST-LAST" with both ends included.
std::optional<std::vector<int>> parsePrograms(const juce::String& text, juce::String& error)
{
    // The search starts at the second character: "-5" counts as having no dash and goes to
    // parsePreset whole, while "0-99" splits at index 1 into "0" and "99".
    const int dash = text.indexOfChar(1, '-'); // a leading '-' is a sign, which parsePreset refuses
    if (dash < 0)
    {
        const auto program = tools::parsePreset(text, error);
        if (!program)
            return std::nullopt;
        return std::vector<int> { *program };
    }
    const auto first = parseInteger(text.substring(0, dash));
    const auto last = parseInteger(text.substring(dash + 1));
    // The order of these checks decides which message a doubly wrong range gets: an end that is
    // too high is reported before a reversed range. Passing all of them also keeps the list below
    // kNumPrograms + 1 entries and makes the narrowing to int lossless.
    if (!first || !last || *first < 0 || *last < 0)
        error = "--preset " + text + ": expected a program number or a range such as 0-99";
    else if (std::max(*first, *last) >= kNumPrograms)
        error = "--preset " + text + ": there is no program " + juce::String(std::max(*first, *last)) +
                ", they run from 0 to " + juce::String(kNumPrograms - 1);
    else if (*first > *last)
        error = "--preset " + text + ": the range ends before it starts";
    else
    {
        std::vector<int> programs;
        // Both ends are included: "3-5" gives 3, 4, 5, and "7-7" gives the single program 7.
        for (auto p = *first; p <= *last; ++p)
            programs.push_back(static_cast<int>(p));
        return programs;
    }
    return std::nullopt;
}

// "C1,D#1,36": note names or numbers, 0..127.
std::optional<std::vector<int>> parseNotes(const juce::String& text, juce::String& error)
{
    juce::StringArray items;
    // Only an empty text yields no items at all. A stray comma yields an empty item, which then
    // has to pass parseNote like the others.
    items.addTokens(text, ",", {});
    if (items.isEmpty())
    {
        error = "--notes needs a list of notes such as C1,D#1,36";
        return std::nullopt;
    }
    std::vector<int> notes;
    for (const auto& item : items)
    {
        const auto note = parseNote(item.toStdString());
        if (!note)
        {
            error = "--notes " + text + ": '" + item + "' is no note (a name such as C1 or D#1, or a number 0..127)";
            return std::nullopt;
        }
        // Order and repeats are kept, so "36,36" leaves two entries.
        notes.push_back(*note);
    }
    return notes;
}

// What a batch takes and what only a batch takes; empty when the options agree.
juce::String batchConflict(const RenderOptions& o)
{
    if (o.outDir.isEmpty())
    {
        // The count covers repeated options as well: "--preset 3 --preset 3" makes two entries and
        // needs a folder.
        if (o.programs.size() > 1)
            return "--preset names " + juce::String(o.programs.size()) + " programs: several need --out-dir DIR";
        if (!o.notes.empty())
            return "--notes needs --out-dir DIR";
        // 0 can stand for "not given" because the parser refuses --jobs 0.
        if (o.jobs != 0)
            return "--jobs needs --out-dir DIR";
        return {};
    }
    if (o.out.isNotEmpty())
        return "--out and --out-dir exclude each other";
    if (o.layersPrefix.isNotEmpty())
        return "--layers takes the layers of one render, not of a batch (--out-dir)";
    if (o.programs.empty())
        return "--out-dir needs --preset N or a range such as --preset 0-99";
    return {};
}
} // namespace

ParseResult parseRenderOptions(const juce::StringArray& args)
{
    RenderOptions o;
    // The three listing modes are noted here and turned into o.mode after the loop, so that two
    // different ones can be told from one given twice.
    bool sawInfo = false;
    bool sawListParams = false;
    bool sawListPresets = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Takes the next argument, whatever it begins with, and moves i past it so the loop does
        // not read it again as an option. At the end of the list it returns false and leaves
        // `into` alone.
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
            // Written on every --length, so the last one wins: "--length tail --length 2" ends
            // with false and 2 seconds.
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
            // A missing velocity means full velocity: "0:36" becomes sample 0, note 36, velocity
            // 127.
            const auto velocity = fields.size() > 2 ? field(2) : std::optional<juce::int64>(kMaxVelocity);
            // The upper bound on the field count matters, since "0:36:100:5" has three valid
            // fields in front of the surplus one. The optionals are tested before they are read.
            if (fields.size() < 2 || fields.size() > 3 || !position || !note || !velocity || *position < 0 ||
                *note < 0 || *note > kMaxNote || *velocity < 1 || *velocity > kMaxVelocity)
                return fail("--trigger " + v +
                            ": expected SAMPLE:NOTE[:VELOCITY] with SAMPLE >= 0, NOTE 0..127 and VELOCITY 1..127");
            o.triggers.push_back({ *position, static_cast<int>(*note), static_cast<int>(*velocity) });
        }
        else if (arg == "--preset")
        {
            if (!value(v))
                return fail("--preset needs a program number 0..199 or a range such as 0-99");
            juce::String error;
            const auto programs = parsePrograms(v, error);
            if (!programs)
                return fail(error);
            // Appended, so "--preset 5 --preset 0-2" gives 5, 0, 1, 2 in that order.
            o.programs.insert(o.programs.end(), programs->begin(), programs->end());
        }
        else if (arg == "--layers")
        {
            // An empty prefix is refused because batchConflict reads an empty string as "not
            // given"; --out and --out-dir do the same for that reason.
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
        else if (arg == "--out-dir")
        {
            if (!value(v) || v.isEmpty())
                return fail("--out-dir needs a folder");
            o.outDir = v;
        }
        else if (arg == "--notes")
        {
            if (!value(v))
                return fail("--notes needs a list of notes such as C1,D#1,36");
            juce::String error;
            const auto notes = parseNotes(v, error);
            if (!notes)
                return fail(error);
            o.notes.insert(o.notes.end(), notes->begin(), notes->end());
        }
        else if (arg == "--jobs")
        {
            if (!value(v))
                return fail("--jobs needs a thread count");
            const auto number = parseInteger(v);
            if (!number || *number < 1 || *number > kMaxJobs)
                return fail("--jobs " + v + ": expected a thread count from 1 to " + juce::String(kMaxJobs));
            o.jobs = static_cast<int>(*number);
        }
        else
            return fail("unknown argument '" + arg + "'");
    }

    // The flags add up as 0 or 1 each.
    if (sawListParams + sawListPresets + sawInfo > 1)
        return fail("--list-params, --list-presets and --info exclude each other");
    // These modes come before the output checks, so they need neither --out nor --out-dir.
    if (sawListParams)
        o.mode = RenderOptions::Mode::ListParams;
    else if (sawListPresets)
        o.mode = RenderOptions::Mode::ListPresets;
    else if (sawInfo)
        o.mode = RenderOptions::Mode::Info;
    else if (const auto conflict = batchConflict(o); conflict.isNotEmpty())
        return fail(conflict);
    else if (o.out.isEmpty() && o.outDir.isEmpty())
        return fail("missing --out FILE.wav (or --out-dir DIR)");

    // Several programs leave preset at -1, and the list alone names them.
    if (o.programs.size() == 1)
        o.preset = o.programs.front();

    // Without --trigger there is one kick at the very start, on note 36 at full velocity.
    if (o.triggers.empty())
        o.triggers.push_back({ 0, 36, kMaxVelocity });
    return { o, {} };
}
} // namespace karun
