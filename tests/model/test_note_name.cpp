#include "model/NoteName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

using namespace karun;

namespace
{
// A frequency `cents` away from MIDI note `midi`, A4 = 440 Hz.
double pitch(int midi, double cents)
{
    return 440.0 * std::pow(2.0, (midi - 69 + cents / 100.0) / 12.0);
}

struct Case
{
    double hz;
    const char* text;
};
} // namespace

TEST(NoteName, NamesAndCentsOfATableOfFrequencies)
{
    const Case cases[] = {
        { 48.0, "G1 -36 ct" },          // the factory body
        { 30.0, "B0 -49 ct" },          // the ends of L1 Tune
        { 90.0, "F#2 -47 ct" },         //
        { 440.0, "A4 +0 ct" },          //
        { 55.0, "A1 +0 ct" },           //
        { 41.2, "E1 +0 ct" },           // 41.2034 Hz, within half a cent
        { pitch(60, 0.0), "C4 +0 ct" }, // MIDI octave naming
        { pitch(0, 0.0), "C-1 +0 ct" },
        { pitch(127, 0.0), "G9 +0 ct" },
        { pitch(-1, 0.0), "B-2 +0 ct" },
        // The edges of a semitone: -50 belongs to the note, +50 to the one above.
        { pitch(69, 50.0), "A#4 -50 ct" },
        { pitch(69, 49.6), "A#4 -50 ct" }, // 49.6 ct rounds to 50
        { pitch(69, 49.4), "A4 +49 ct" },
        { pitch(69, -50.0), "A4 -50 ct" },
        { pitch(69, -49.6), "A4 -50 ct" },
        { pitch(69, -50.6), "G#4 +49 ct" },
        { pitch(71, 50.0), "C5 -50 ct" }, // the octave changes at B to C
        { pitch(71, 49.4), "B4 +49 ct" },
    };
    for (const auto& c : cases)
    {
        const auto note = nearestNote(c.hz);
        ASSERT_TRUE(note.has_value()) << c.hz;
        EXPECT_EQ(noteNameText(*note), c.text) << c.hz << " Hz";
        EXPECT_GE(note->cents, -50) << c.hz;
        EXPECT_LE(note->cents, 49) << c.hz;
    }
}

TEST(NoteName, CentsStayInRangeAcrossASweep)
{
    // Every whole cent over the kick range, both sides of each semitone edge: the note moves up by
    // one exactly where the cents wrap from +49 to -50.
    int lastNote = nearestNote(20.0)->midiNote;
    int lastCents = nearestNote(20.0)->cents;
    for (int step = 1; step < 8000; ++step)
    {
        const double hz = 20.0 * std::pow(2.0, step / 1200.0);
        const auto n = nearestNote(hz);
        ASSERT_TRUE(n.has_value());
        ASSERT_GE(n->cents, -50) << hz;
        ASSERT_LE(n->cents, 49) << hz;
        const int delta = (n->midiNote - lastNote) * 100 + n->cents - lastCents;
        ASSERT_EQ(delta, 1) << hz << " Hz after " << lastNote << " " << lastCents;
        lastNote = n->midiNote;
        lastCents = n->cents;
    }
}

TEST(NoteName, NoNoteForNonsense)
{
    const double bad[] = { 0.0, -48.0, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };
    for (const double hz : bad)
        EXPECT_FALSE(nearestNote(hz).has_value()) << hz;
}

TEST(NoteName, ParseReadsEveryNoteAsItIsNamedAndNumbered)
{
    for (int midi = 0; midi <= 127; ++midi)
    {
        const auto letters = noteLetters(midi);
        EXPECT_EQ(parseNote(letters), midi) << letters;
        EXPECT_EQ(parseNote(std::to_string(midi)), midi) << midi;
    }
}

TEST(NoteName, ParseTakesFlatsAndLowerCaseAndRefusesWhatNamesNoNote)
{
    const std::pair<const char*, int> good[] = {
        { "C1", 24 },  { "D#1", 27 },  { "Eb1", 27 }, { "eb1", 27 },  { "d#1", 27 }, { "c-1", 0 },
        { "Cb0", 11 }, { "B#-1", 12 }, { "G9", 127 }, { " A4 ", 69 }, { "036", 36 }, { "0", 0 },
    };
    for (const auto& [text, midi] : good)
        EXPECT_EQ(parseNote(text), midi) << text;

    const char* const bad[] = { "",    "H2",  "C",   "C#",   "G#9",  "Ab9",  "Cb-1",  "128",  "-1", "+36",
                                "1.5", "C1x", "C 1", "C--1", "C#b1", "Cbb1", "C1000", "0036", "#1" };
    for (const char* text : bad)
        EXPECT_FALSE(parseNote(text).has_value()) << '"' << text << '"';
}
