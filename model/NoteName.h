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
} // namespace karun
