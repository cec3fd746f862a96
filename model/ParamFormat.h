#pragma once

#include "model/ParamTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace karun
{
// Text the host shows for a value of a parameter table row, in UTF-8.
std::string formatParamText(const ParamSpec& paramRow, float value);

// The row's range as the editor's menus give it, "4 ms to 150 ms": both ends with the same number of
// decimals, trailing zeros dropped where the two ends would otherwise differ ("2.0 ms" beside "60 ms").
std::string formatRangeText(const ParamSpec& paramRow);

// What typed text means for a row: its value clamped to the row's range, or why it means nothing.
struct ParsedParamText
{
    std::optional<float> value;
    std::string error; // upper case, short enough for the entry field; empty when `value` is set
};

// Reads text in the units and spellings formatParamText writes, with or without the unit ("48",
// "48 Hz", "3.5 kHz", "-3 dB", "32ms", "75%", "L30", a choice's name). A bare number is read in the
// finest unit the row's texts use: Hz, ms (also for rows kept in seconds), %, dB, st.
ParsedParamText parseParamText(const ParamSpec& paramRow, std::string_view text);

// Whether a row is a pitch a kick is tuned by (the body's and the punch's tunes): its typed entry also
// takes a note name with optional cents ("F1", "A#0 +12 ct"), and the editor names its note.
bool tunesByNote(const ParamSpec& paramRow);

// The unit a row's value itself is in, as a host's generic control shows it. Rows shown in % or in
// dB over a linear gain keep fractions and gains, so they have none; neither have pans, ratios,
// bit depths, choices and switches.
enum class StoredUnit : int
{
    None = 0,
    Hertz,
    Milliseconds,
    Seconds,
    Semitones,
    Degrees,
    Decibels
};
StoredUnit storedUnit(const ParamSpec& paramRow);

// The name of choice `index` of a choice row ("" when out of range or not a choice row).
std::string choiceName(const ParamSpec& paramRow, int index);
int choiceCount(const ParamSpec& paramRow);
} // namespace karun
