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

TEST(NoteName, TypedNotesGiveTheirFrequencies)
{
    const Case cases[] = {
        { pitch(29, 0.0), "F1" },
        { pitch(22, 12.0), "A#0 +12 ct" },
        { pitch(30, -5.0), "Gb1 -5" },
        { pitch(36, 0.0), "c2" },
        { pitch(46, 0.0), "bb2" },
        { pitch(47, 0.0), "B2" },
        { pitch(48, 0.0), "B#2" },
        { pitch(59, 0.0), "Cb4" },
        { pitch(0, 0.0), "C-1" },
        { pitch(1, -5.0), "C#-1 -5 ct" },
        { pitch(127, 0.0), "G9" },
        { pitch(43, 49.5), "G2+49.5cents" },
        { pitch(31, -36.0), " G1 -36 ct " },
        { pitch(69, 100.0), "A4 +100 c" },
        { pitch(40, 0.0), "E 2" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseNoteText(c.text);
        ASSERT_TRUE(parsed.frequencyHz.has_value()) << "'" << c.text << "': " << parsed.error;
        EXPECT_NEAR(*parsed.frequencyHz, c.hz, c.hz * 1e-12) << "'" << c.text << "'";
        EXPECT_TRUE(parsed.error.empty());
    }
}

TEST(NoteName, TextThatIsNoNoteSaysWhy)
{
    const std::pair<const char*, const char*> cases[] = {
        { "H2", "NOT A NOTE" },   { "48", "NOT A NOTE" }, { "", "NOT A NOTE" },   { "G", "OCTAVE" },
        { "G#", "OCTAVE" },       { "G123", "OCTAVE" },   { "G1 12", "SIGN" },    { "G1 +", "SIGN" },
        { "G1 +5 Hz", "UNIT" },   { "G1 +101", "-100" },  { "G10", "C-1 TO G9" }, { "Cb-1", "C-1 TO G9" },
        { "G1 -5 ct x", "UNIT" },
    };
    for (const auto& [text, why] : cases)
    {
        const auto parsed = parseNoteText(text);
        EXPECT_FALSE(parsed.frequencyHz.has_value()) << "'" << text << "'";
        EXPECT_NE(parsed.error.find(why), std::string::npos) << "'" << text << "': " << parsed.error;
    }
}

// Every tune across the whole range of the body's and the punch's tunes goes to a note the read-out
// names at exactly 0 ct: the note it named before, or, where that lies beyond an end, the next one in.
TEST(NoteName, TuningToTheNearestNoteAcrossBothTuneRanges)
{
    for (const auto& [low, high] : { std::pair { 30.0, 90.0 }, std::pair { 60.0, 420.0 } })
    {
        for (int step = 0; step <= 2000; ++step)
        {
            const double hz = low * std::pow(high / low, step / 2000.0);
            const auto target = nearestNoteFrequency(hz, low, high);
            ASSERT_TRUE(target.has_value()) << hz;
            EXPECT_GE(*target, low) << hz;
            EXPECT_LE(*target, high) << hz;
            // As the parameter stores it, a float, the read-out says 0 ct.
            const auto named = nearestNote(static_cast<double>(static_cast<float>(*target)));
            ASSERT_TRUE(named.has_value());
            EXPECT_EQ(named->cents, 0) << hz << " Hz tuned to " << *target;
            const int before = nearestNote(hz)->midiNote;
            const bool inside = noteFrequency(before) >= low && noteFrequency(before) <= high;
            if (inside)
                EXPECT_EQ(named->midiNote, before) << hz;
            else
                EXPECT_EQ(std::abs(named->midiNote - before), 1) << hz;
        }
    }
    // 90 Hz reads F#2 -47 ct, and F#2 lies above the body's range: F2 instead.
    EXPECT_NEAR(*nearestNoteFrequency(90.0, 30.0, 90.0), pitch(41, 0.0), 1e-9);
    EXPECT_FALSE(nearestNoteFrequency(50.0, 50.5, 51.0).has_value()); // no note inside
    EXPECT_FALSE(nearestNoteFrequency(0.0, 30.0, 90.0).has_value());
}

// A frequency to its note and cents, as text, and back lands within the half cent the text rounds:
// from 20 Hz to the top of the click's range.
TEST(NoteName, AFrequencyRoundTripsThroughItsNoteText)
{
    for (int step = 0; step <= 2100; ++step)
    {
        const double hz = 20.0 * std::pow(2.0, step * 0.00437);
        const auto note = nearestNote(hz);
        ASSERT_TRUE(note.has_value());
        const auto back = parseNoteText(noteNameText(*note));
        ASSERT_TRUE(back.frequencyHz.has_value()) << noteNameText(*note);
        EXPECT_NEAR(1200.0 * std::log2(*back.frequencyHz / hz), 0.0, 0.5 + 1e-9) << hz << " " << noteNameText(*note);
    }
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
