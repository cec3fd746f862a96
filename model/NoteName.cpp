#include "model/NoteName.h"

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

std::string noteNameText(const NoteName& note)
{
    return noteLetters(note.midiNote) + (note.cents < 0 ? " " : " +") + std::to_string(note.cents) + " ct";
}
} // namespace karun
