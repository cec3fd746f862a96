#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace karun
{
// The equal-tempered note nearest to a frequency, for tuning a kick to a key: A4 = 440 Hz, MIDI
// octave naming (note 60 is C4), sharps. Cents are rounded to whole cents first and then split
// into -50..+49 around the note, so a pitch exactly half a semitone above a note is named after
// the note above it, at -50 ct.
struct NoteName
{
    int midiNote = 0;
    int cents = 0; // -50 .. +49
};

// Empty for a frequency that is not a positive finite number.
std::optional<NoteName> nearestNote(double frequencyHz);

// "G1", "C#4", "C-1".
std::string noteLetters(int midiNote);

// The MIDI note (0..127) a text names: a number ("36") or letters as noteLetters writes them,
// also in lower case and with a flat ("C1", "d#1", "Eb-1"). Empty for anything else.
std::optional<int> parseNote(std::string_view text);

// "G1 -36 ct", "A4 +0 ct", "F#2 +49 ct".
std::string noteNameText(const NoteName& note);

// The frequency of a MIDI note plus cents, Hz.
double noteFrequency(int midiNote, double cents = 0.0);

// The frequency of the note the read-out names for frequencyHz, at 0 ct; when that note lies outside
// [lowHz, highHz], the nearest one inside. Empty for an invalid frequency or a range without a note.
std::optional<double> nearestNoteFrequency(double frequencyHz, double lowHz, double highHz);

// A typed note: a letter A to G, an optional sharp (#) or flat (b), the octave as MIDI numbers it
// (C-1 to G9), then optional cents with their sign and an optional "ct" or "cents": "F1",
// "A#0 +12 ct", "Gb1 -5", "c2". Case and spaces between the parts do not matter.
struct ParsedNote
{
    std::optional<double> frequencyHz;
    std::string error; // upper case and short, why the text is not a note; empty on success
};
ParsedNote parseNoteText(std::string_view text);

// Whether typed text for a frequency is meant as a note (it starts with a note letter).
bool looksLikeNote(std::string_view text);
} // namespace karun
