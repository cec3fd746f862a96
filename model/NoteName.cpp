#include "model/NoteName.h"

#include <cctype>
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

constexpr int kMaxMidiNote = 127;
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

int floorDiv(long long a, int b)
{
    const long long q = a / b;
    return static_cast<int>((a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q);
}
} // namespace

std::optional<NoteName> nearestNote(double frequencyHz)
{
    if (!std::isfinite(frequencyHz) || frequencyHz < kMinHz || frequencyHz > kMaxHz)
        return std::nullopt;
    const double semitones = kA4Midi + kSemitonesPerOctave * std::log2(frequencyHz / kA4Hz);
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
    return noteLetters(note.midiNote) + (note.cents < 0 ? " " : " +") + std::to_string(note.cents) + " ct";
}
} // namespace karun
