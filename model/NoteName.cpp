/*
 * Converts between frequencies, MIDI note numbers and note text in equal temperament. One
 * direction rounds a frequency to a note plus cents in nearestNote and turns that into letters
 * with noteLetters and noteNameText; the other reads text into a note number (parseNote) or into a
 * frequency with cents (parseNoteText), the latter ending in noteFrequency. nearestNoteFrequency
 * joins the two by naming a note and turning it back into Hz within a range. Functions keep no
 * state between calls; failed parsing comes back as an empty optional, with a message from
 * parseNoteText.
 */
#include "model/NoteName.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace karun
{
namespace
{
constexpr double kA4Hz = 440.0;
constexpr int kA4Midi = 69;
constexpr int kSemitonesPerOctave = 12;
constexpr int kCentsPerSemitone = 100;
constexpr int kHalfSemitoneCents = 50;
// Beyond these the cents no longer fit an int; no kick gets near either end.
constexpr double kMinHz = 1e-6;
constexpr double kMaxHz = 1e9;
constexpr int kLowestMidi = 0;
constexpr int kHighestMidi = 127;
constexpr double kMaxTypedCents = 100.0;

// Semitones above C of the note letters A to G.
constexpr int kLetterSemitones[] = { 9, 11, 0, 2, 4, 5, 7 };

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

void skipSpaces(std::string_view text, size_t& i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
}

// Digits with an optional point, from i; advances i past them.
std::optional<double> readNumber(std::string_view text, size_t& i)
{
    // Takes no sign, so callers read it first. A second point ends the run: "1.2.3" yields 1.2 and
    // leaves ".3" for the caller to judge.
    const size_t start = i;
    bool point = false;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0 || (text[i] == '.' && !point)))
    {
        point = point || text[i] == '.';
        ++i;
    }
    if (i == start)
        return std::nullopt;
    double value = 0.0;
    const auto [end, status] = std::from_chars(text.data() + start, text.data() + i, value);
    // A lone "." passes the scan above but fails here, with i already moved past it.
    if (status != std::errc() || end != text.data() + i || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string lowered(std::string_view text)
{
    std::string out;
    for (const char c : text)
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

ParsedNote notANote(std::string why)
{
    return { std::nullopt, std::move(why) };
}

constexpr int kMaxMidiNote = 127;
// The cap also keeps the arithmetic in parseNote far from int overflow: octave 999 gives at most
// about 12000.
constexpr int kMaxNoteDigits = 3; // enough for 127; more is no note

// A run of at most kMaxNoteDigits decimal digits filling `text`, else -1.
int digitsValue(std::string_view text)
{
    if (text.empty() || text.size() > kMaxNoteDigits)
        return -1;
    int value = 0;
    for (const char c : text)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Division rounding down, where C++ rounds toward zero. Notes below 0 need it: -1 / 12 gives 0,
// but floorDiv gives -1, so noteLetters(-1) gets pitch class 11 and returns "B-2" instead of
// indexing its table with -1.
int floorDiv(long long a, int b)
{
    const long long q = a / b;
    return static_cast<int>((a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q);
}
} // namespace

std::optional<NoteName> nearestNote(double frequencyHz)
{
    // Keeps zero, negatives and NaN away from the logarithm and from the cast to an integer below.
    if (!std::isfinite(frequencyHz) || frequencyHz < kMinHz || frequencyHz > kMaxHz)
        return std::nullopt;
    const double semitones = kA4Midi + kSemitonesPerOctave * std::log2(frequencyHz / kA4Hz);
    // Rounding to whole cents has to precede the split. A pitch of 69.497 semitones becomes 6950,
    // then (6950 + 50) / 100 = note 70 at -50; splitting first would give note 69 with 49.7, which
    // rounds to +50, outside the range NoteName promises.
    const auto totalCents = static_cast<long long>(std::floor(semitones * kCentsPerSemitone + 0.5));
    NoteName n;
    n.midiNote = floorDiv(totalCents + kHalfSemitoneCents, kCentsPerSemitone);
    n.cents = static_cast<int>(totalCents - static_cast<long long>(n.midiNote) * kCentsPerSemitone);
    return n;
}

std::string noteLetters(int midiNote)
{
    static const char* const names[kSemitonesPerOctave] = { "C",  "C#", "D",  "D#", "E",  "F",
                                                            "F#", "G",  "G#", "A",  "A#", "B" };
    const int octave = floorDiv(midiNote, kSemitonesPerOctave);
    const int pitchClass = midiNote - octave * kSemitonesPerOctave;
    return std::string(names[pitchClass]) + std::to_string(octave - 1);
}

std::optional<int> parseNote(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;

    // Plain numbers are tried first. 128 to 999 also count as numbers here, skip the letter branch
    // and are refused by the final range check.
    int note = digitsValue(text);
    if (note < 0)
    {
        // Semitones above C of each letter A..G.
        static constexpr int kLetterSemitones[] = { 9, 11, 0, 2, 4, 5, 7 };
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
        if (letter < 'A' || letter > 'G')
            return std::nullopt;
        text.remove_prefix(1);
        int semitone = kLetterSemitones[letter - 'A'];
        if (!text.empty() && (text.front() == '#' || text.front() == 'b'))
        {
            // May leave 0 to 11: "Cb4" is -1 + 60 = 59, the B below C4, and "Cb-1" comes to -1,
            // which the range check refuses.
            semitone += text.front() == '#' ? 1 : -1;
            text.remove_prefix(1);
        }
        const bool below = !text.empty() && text.front() == '-';
        if (below)
            text.remove_prefix(1);
        const int octave = digitsValue(text);
        if (octave < 0)
            return std::nullopt;
        // Octave -1 starts at note 0.
        note = ((below ? -octave : octave) + 1) * kSemitonesPerOctave + semitone;
    }
    if (note < 0 || note > kMaxMidiNote)
        return std::nullopt;
    return note;
}

std::string noteNameText(const NoteName& note)
{
    // A negative number brings its own minus, so only zero and above need the plus written out.
    return noteLetters(note.midiNote) + (note.cents < 0 ? " " : " +") + std::to_string(note.cents) + " ct";
}

double noteFrequency(int midiNote, double cents)
{
    // Twelve semitones double the frequency: note 57 is 12 below A4, so 440 * 2^-1 = 220 Hz.
    return kA4Hz *
           std::exp2((static_cast<double>(midiNote - kA4Midi) + cents / kCentsPerSemitone) / kSemitonesPerOctave);
}

std::optional<double> nearestNoteFrequency(double frequencyHz, double lowHz, double highHz)
{
    const auto note = nearestNote(frequencyHz);
    // Written as a negated <= so that a NaN bound is refused too.
    if (!note || !(lowHz <= highHz))
        return std::nullopt;
    int midi = note->midiNote;
    // The named note may lie just beyond an end of the range; the next one inward is then nearest.
    while (noteFrequency(midi) > highHz && noteFrequency(midi - 1) >= lowHz)
        --midi;
    // With 30 Hz and a range of 40 to 200 Hz, the named note B0 (30.9 Hz) climbs to E1 (41.2 Hz).
    // Looking one note ahead stops the walk when the range falls between two notes, and the check
    // below then returns empty.
    while (noteFrequency(midi) < lowHz && noteFrequency(midi + 1) <= highHz)
        ++midi;
    const double hz = noteFrequency(midi);
    if (hz < lowHz || hz > highHz)
        return std::nullopt;
    return hz;
}

bool looksLikeNote(std::string_view text)
{
    size_t i = 0;
    skipSpaces(text, i);
    if (i >= text.size())
        return false;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    if (c < 'a' || c > 'g')
        return false;
    ++i;
    // A word that merely starts with a note letter ("abc", "dB") is no note.
    skipSpaces(text, i);
    if (i < text.size() && (text[i] == '#' || text[i] == 'b'))
        ++i;
    skipSpaces(text, i);
    // A bare letter or letter with accidental counts as a note, so "F" reaches parseNoteText and
    // gets the message about the missing octave.
    return i >= text.size() || text[i] == '-' || std::isdigit(static_cast<unsigned char>(text[i])) != 0;
}

ParsedNote parseNoteText(std::string_view text)
{
    size_t i = 0;
    skipSpaces(text, i);
    // Past this check text[i] exists and is a letter A to G in either case, which the table index
    // below relies on.
    if (!looksLikeNote(text))
        return notANote("NOT A NOTE: USE A TO G, E.G. F1");
    const int letter = std::tolower(static_cast<unsigned char>(text[i])) - 'a';
    ++i;
    int semitone = kLetterSemitones[letter];
    skipSpaces(text, i);
    if (i < text.size() && text[i] == '#')
    {
        ++semitone;
        ++i;
    }
    else if (i < text.size() && text[i] == 'b')
    {
        --semitone;
        ++i;
    }
    skipSpaces(text, i);
    // A minus here belongs to the octave, even after a space: "F -5" is octave -5 and out of
    // range, not F at -5 cents.
    const bool negativeOctave = i < text.size() && text[i] == '-';
    if (negativeOctave)
        ++i;
    size_t octaveEnd = i;
    while (octaveEnd < text.size() && std::isdigit(static_cast<unsigned char>(text[octaveEnd])) != 0)
        ++octaveEnd;
    // Two digits at most, so the conversion below cannot overflow; "C10" gets through and fails
    // the note range instead.
    if (octaveEnd == i || octaveEnd - i > 2)
        return notANote("GIVE THE OCTAVE, E.G. F1");
    int octave = 0;
    std::from_chars(text.data() + i, text.data() + octaveEnd, octave);
    octave = negativeOctave ? -octave : octave;
    i = octaveEnd;
    const int midi = (octave + 1) * kSemitonesPerOctave + semitone;
    // Checks the note before cents are added, so "G9 +50" is accepted although it sounds above
    // note 127.
    if (midi < kLowestMidi || midi > kHighestMidi)
        return notANote("NOTES RUN FROM C-1 TO G9");

    double cents = 0.0;
    skipSpaces(text, i);
    if (i < text.size())
    {
        const char sign = text[i];
        if (sign != '+' && sign != '-')
            return notANote("CENTS NEED A SIGN, E.G. +12 CT");
        ++i;
        skipSpaces(text, i);
        const auto number = readNumber(text, i);
        if (!number)
            return notANote("CENTS NEED A SIGN, E.G. +12 CT");
        cents = sign == '-' ? -*number : *number;
        skipSpaces(text, i);
        auto unit = lowered(text.substr(i));
        while (!unit.empty() && isSpace(unit.back()))
            unit.pop_back();
        // Text left over after the number ends up here as well, so "+1.2.3" is refused as an
        // unknown unit.
        if (unit != "" && unit != "ct" && unit != "c" && unit != "cent" && unit != "cents")
            return notANote("UNKNOWN UNIT: USE CT");
        if (std::fabs(cents) > kMaxTypedCents)
            return notANote("CENTS RUN FROM -100 TO +100");
    }
    return { noteFrequency(midi, cents), {} };
}
} // namespace karun
