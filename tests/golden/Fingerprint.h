#pragma once

#include "model/ParamTable.h"

#include <string>
#include <vector>

using namespace karun;

// Golden sound fingerprints: a compact, tolerant record of what one kick sounds like, rendered by
// the engine alone. They pin the sound of every factory preset and of every parameter at both
// ends of its range, so that a changed constant, range, default or preset value shows up as a
// moved case, while last-bit floating-point noise does not.
namespace golden
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kNote = 36;
constexpr double kRenderSeconds = 3.0;

// Levels are recorded in dB and clamped here; anything quieter is silence for the record.
constexpr double kFloorDb = -120.0;

// Two records agree when every level differs by at most kToleranceDb where either is above
// kQuietDb, by at most kQuietToleranceDb where both are quieter but one is above kIgnoredDb, and
// lengths by one 5 ms frame. Builds of the same code agree exactly (Release against a sanitizer
// build: no difference at all); the tolerances leave room for arithmetic that changes only in its
// last bits, which moves loud levels by hundredths of a dB and quiet tails by tenths.
constexpr double kToleranceDb = 0.05;
constexpr double kQuietDb = -50.0;
constexpr double kQuietToleranceDb = 0.5;
constexpr double kIgnoredDb = -100.0;

struct Case
{
    std::string name;         // "preset.007" or "l1_tune.max"; no white space
    float values[kNumParams]; // one per table row, in the parameters' own units
};

// Every factory preset, then every parameter at its minimum and maximum with the others at
// program 0.
std::vector<Case> allCases();

struct Record
{
    std::string name;
    std::vector<double> peakDb;  // left, right
    double lengthMs = 0.0;       // end of the last 5 ms frame above -80 dBFS
    std::vector<double> midDb;   // RMS of (L+R)/2 over frames of growing length
    std::vector<double> sideDb;  // RMS of (L-R)/2 over 50 ms frames
    std::vector<double> bandsDb; // mean energy of the mid signal in twelve fixed bands
};

// Renders one kick of the case with a fresh engine and measures it.
Record fingerprint(const Case& c);

// One line of text per record, and back. parse returns false on a malformed line.
std::string format(const Record& r);
bool parse(const std::string& line, Record& r);

// Reads a fingerprint file (lines starting with '#' are comments); false when it cannot be read
// or a line is malformed (error says which).
bool readFile(const std::string& path, std::vector<Record>& records, std::string& error);

// The largest difference between two records of the same case, described for a reader, or an
// empty string when they agree within the tolerances.
std::string difference(const Record& expected, const Record& actual);

// Largest level difference between two records, in dB, over levels above kIgnoredDb (for reports).
double largestDifferenceDb(const Record& a, const Record& b);
} // namespace golden
