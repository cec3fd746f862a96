/*
 * Turns a table row's stored value into display text and typed text back into a stored value, with
 * the row's format choosing the branch in both directions. The formatter picks unit and decimals
 * by size, and the range text runs it on both ends and then evens out their decimals. The parser
 * squeezes the input, handles notes, pans, choices and words such as "off" first, then splits off
 * a leading number and scales it by its unit. Successful parses end in clampedTo, so a value out
 * of range is pulled to the nearest limit rather than refused. A change to a format's text needs
 * the matching change in the parser.
 */
#include "model/ParamFormat.h"

#include "engine/Dsp.h"
#include "model/NoteName.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>

namespace karun
{
namespace
{
// Integer text of the nearest integer, halves away from zero.
std::string nearestText(float v)
{
    // Rounding to an integer first also loses the sign of small negatives: -0.4 gives "0", not
    // "-0".
    return std::to_string(static_cast<long long>(std::lround(v)));
}

// Fixed-point text through a classic-locale stream, as JUCE's String(double, decimals) writes it.
// Adding +0 turns a negative zero into zero, which reads "0.0" rather than "-0.0".
std::string fixed(float v, int decimals)
{
    std::ostringstream out;
    // Without this the stream would follow the global locale and could write a comma, which
    // decimalsOf does not take for a decimal point.
    out.imbue(std::locale::classic());
    out.setf(std::ios_base::fixed);
    // With the fixed flag set, precision counts digits after the point; without it, it would count
    // significant digits.
    out.precision(decimals);
    out << static_cast<double>(v) + 0.0;
    return out.str();
}

constexpr float kKiloHertz = 1000.0f;
// A gain of 0.001 is -60 dB; anything lower is shown as "-inf dB".
constexpr float kSilentGain = 0.001f;
// Half of the last shown decimal: 0.04 dB rounds to "0.0" and so gets no plus sign.
constexpr float kPositiveDbThreshold = 0.05f;
constexpr float kCrushOffThreshold = 0.001f;
constexpr float kCrushTopBits = 24.0f; // "OFF"; the crusher's range spans 24 down to 3 bits
constexpr float kCrushBitSpan = 21.0f;
constexpr float kPercent = 100.0f;
} // namespace

std::string formatParamText(const ParamSpec& paramRow, float v)
{
    switch (paramRow.format)
    {
        case ValueFormat::Percent:
            return nearestText(v * kPercent) + " %";
        case ValueFormat::Hertz:
            // The choice is made on the unrounded value: 3500 gives "3.50 kHz", 180 gives "180
            // Hz".
            if (v >= kKiloHertz)
                return fixed(v / kKiloHertz, 2) + " kHz";
            return nearestText(v) + " Hz";
        case ValueFormat::Semitones:
            // The plus is unconditional because the semitone rows in the table start at 0.
            return "+" + fixed(v, 1) + " st";
        case ValueFormat::Milliseconds:
            if (v < 10.0f)
                return fixed(v, 1) + " ms";
            return nearestText(v) + " ms";
        case ValueFormat::Seconds:
            // Stored seconds below one are shown in ms: 0.55 gives "550 ms", while 2.5 gives "2.50
            // s".
            if (v < 1.0f)
                return nearestText(v * 1000.0f) + " ms";
            return fixed(v, 2) + " s";
        case ValueFormat::Degrees:
            // The two bytes are the degree sign in UTF-8.
            return nearestText(v) + "\xc2\xb0";
        case ValueFormat::Decibels:
            // Layer volumes are linear gains shown in dB; every other dB row already holds dB.
            if (std::strstr(paramRow.id, "_vol") != nullptr)
            {
                if (v < kSilentGain)
                    return "-inf dB";
                return fixed(dsp::gainToDb(v), 1) + " dB";
            }
            return std::string(v > kPositiveDbThreshold ? "+" : "") + fixed(v, 1) + " dB";
        case ValueFormat::Pan:
        {
            // Rounded before the side is chosen, so a tiny offset such as -0.004 reads "C" and not
            // "L0"; -0.3 gives "L30".
            const long p = std::lround(v * kPercent);
            if (p == 0)
                return "C";
            return p < 0 ? "L" + std::to_string(-p) : "R" + std::to_string(p);
        }
        case ValueFormat::Bits:
            if (v < kCrushOffThreshold)
                return "OFF";
            // The stored value runs opposite to the bit depth: 0.5 gives 24 - 10.5, "13.5 bit",
            // and 1 gives "3.0 bit".
            return fixed(kCrushTopBits - kCrushBitSpan * v, 1) + " bit";
        case ValueFormat::Ratio:
            return fixed(v, 1) + ":1";
        case ValueFormat::Plain:
        default:
            // Choices and switches come out as numbers here, 2 as "2.00", which
            // parseChoiceOrSwitch reads back as an index.
            return fixed(v, 2);
    }
}

namespace
{
// Where the decimals of a text's first number lie: [begin, end); begin == end when it has none.
struct Decimals
{
    // npos marks "no decimals"; count() tests it before subtracting, so callers can rely on a
    // count of 0.
    std::size_t begin = std::string::npos;
    std::size_t end = std::string::npos;
    std::size_t count() const { return begin == std::string::npos ? 0 : end - begin; }
};

Decimals decimalsOf(const std::string& text)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < text.size() && !isDigit(text[i]))
        ++i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    // A point counts only with a digit right after it. The length test comes first so that text[i
    // + 1] stays inside the string, also when no digit was found and i is at the end.
    if (i + 1 >= text.size() || text[i] != '.' || !isDigit(text[i + 1]))
        return {};
    Decimals d;
    d.begin = i + 1;
    d.end = d.begin;
    while (d.end < text.size() && isDigit(text[d.end]))
        ++d.end;
    return d;
}

// The text with its first number's decimals cut to `keep` where they are zeros, or padded with zeros.
std::string withDecimals(std::string text, std::size_t keep)
{
    const auto d = decimalsOf(text);
    if (d.count() == 0)
    {
        // Nothing to cut and nothing to add, so whole numbers and words pass through.
        if (keep == 0)
            return text;
        std::size_t i = 0;
        while (i < text.size() && !(text[i] >= '0' && text[i] <= '9'))
            ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        // The scan ran to the end without meeting a digit, so there is no place to insert
        // decimals; "-inf dB" also leaves here unchanged.
        if (i == 0 || !(text[i - 1] >= '0' && text[i - 1] <= '9'))
            return text; // no number at all ("OFF", "TUBE")
        // Inserted between number and unit: "60 ms" with keep 1 becomes "60.0 ms".
        return text.insert(i, "." + std::string(keep, '0'));
    }
    // Padding goes before the unit, at the end of the existing decimals.
    if (keep >= d.count())
        return text.insert(d.end, std::string(keep - d.count(), '0'));
    // Dropping the dot too when nothing is kept.
    return text.erase(keep == 0 ? d.begin - 1 : d.begin + keep, d.count() - keep + (keep == 0 ? 1 : 0));
}

std::size_t significantDecimals(const std::string& text)
{
    const auto d = decimalsOf(text);
    std::size_t n = d.count();
    // Walks back over trailing zeros: "1.20 kHz" has 1 significant decimal, "2.05 s" has 2, "4.0
    // ms" has 0.
    while (n > 0 && text[d.begin + n - 1] == '0')
        --n;
    return n;
}
} // namespace

std::string formatRangeText(const ParamSpec& paramRow)
{
    auto low = formatParamText(paramRow, paramRow.min);
    auto high = formatParamText(paramRow, paramRow.max);
    const auto lowDecimals = decimalsOf(low).count();
    const auto highDecimals = decimalsOf(high).count();
    // Ends with equal counts are left as they are, trailing zeros included, such as "-12.0 dB to
    // +12.0 dB".
    if (lowDecimals != highDecimals && (lowDecimals > 0 || highDecimals > 0))
    {
        // The larger of the two counts ensures that only zeros are cut. 4 and 150 ms give keep 0
        // and "4 ms to 150 ms"; 0.1 and 100 ms give keep 1 and "0.1 ms to 100.0 ms".
        const auto keep = std::max(significantDecimals(low), significantDecimals(high));
        low = withDecimals(low, keep);
        high = withDecimals(high, keep);
    }
    return low + " to " + high;
}

namespace
{
// Changes A to Z only and ignores the locale, so the bytes of a UTF-8 degree sign come through
// intact.
std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (auto& ch : out)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// The result is a view into the caller's characters and must not outlive them.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Lower case without any blanks, so "48 Hz", "48hz" and " 48 HZ " read alike.
std::string squeezed(std::string_view text)
{
    // Blanks inside the text go too, so "1 000" reads as 1000.
    std::string out;
    for (const char ch : lowerAscii(text))
        if (!isSpace(ch))
            out.push_back(ch);
    return out;
}

struct Number
{
    double value;
    std::string unit; // the rest after the number, squeezed
};

// A leading decimal number (sign, digits, one '.' or ','; no exponent) and what follows it.
std::optional<Number> leadingNumber(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    // The sign is taken off here because std::from_chars does not accept a leading plus.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits;
    bool point = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i)
    {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9')
        {
            digits.push_back(ch);
            anyDigit = true;
        }
        else if ((ch == '.' || ch == ',') && !point)
        {
            // Stored as a point whichever mark was typed, the only form std::from_chars reads,
            // whatever the locale.
            digits.push_back('.');
            point = true;
        }
        else
        {
            break;
        }
    }
    // Stops a lone sign or point from counting as a number.
    if (!anyDigit)
        return std::nullopt;
    double value = 0.0;
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Rejects a number too large for a double, and one that was not consumed to its last
    // character.
    if (status != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    // For "3,5khz" this gives 3.5 with the unit "khz"; for "4:1" it gives 4 with ":1".
    return Number { negative ? -value : value, text.substr(i) };
}

struct Unit
{
    // Compared with squeezed input, so an entry with capitals or blanks would never match.
    const char* spelling; // squeezed; "" for a bare number
    double toValue;       // multiplier from the typed number to the row's stored value
};

ParsedParamText failure(std::string why)
{
    // An empty value is how callers tell a failure from a result.
    return { std::nullopt, std::move(why) };
}

ParsedParamText clampedTo(const ParamSpec& row, double value)
{
    // Expects the value in the row's stored unit: 500 Hz for a row that ends at 90 gives 90.
    const float v = std::clamp(static_cast<float>(value), row.min, row.max);
    // Choices and switches are stored as whole numbers. Rounding after the clamp stays in range
    // because their limits are whole.
    if (row.kind != ParamKind::Float)
        return { std::round(v), {} };
    return { v, {} };
}

template <std::size_t N>
ParsedParamText withUnits(const ParamSpec& row, const Number& number, const Unit (&units)[N], const char* usage)
{
    // The unit must match a spelling in full; a partial one such as "kh" ends in the error below.
    for (const auto& unit : units)
        if (number.unit == unit.spelling)
            return clampedTo(row, number.value * unit.toValue);
    return failure(std::string("UNKNOWN UNIT: USE ") + usage);
}

bool isLinearGainRow(const ParamSpec& row)
{
    // The same test formatParamText uses for its gain branch; the two must agree or a shown volume
    // would not read back.
    return row.format == ValueFormat::Decibels && std::strstr(row.id, "_vol") != nullptr;
}

ParsedParamText parsePan(const ParamSpec& row, const std::string& text)
{
    // Tested before the side letters, since "center" ends in 'r' and would otherwise lose it as a
    // right mark.
    if (text == "c" || text == "center" || text == "centre")
        return clampedTo(row, 0.0);
    double side = 1.0;
    std::string rest = text;
    // The side letter may stand before or after the number: "l30" and "30l" both give -0.3.
    if (!rest.empty() && (rest.front() == 'l' || rest.front() == 'r'))
    {
        side = rest.front() == 'l' ? -1.0 : 1.0;
        rest.erase(0, 1);
    }
    else if (!rest.empty() && (rest.back() == 'l' || rest.back() == 'r'))
    {
        side = rest.back() == 'l' ? -1.0 : 1.0;
        rest.pop_back();
    }
    const auto number = leadingNumber(rest);
    if (!number)
        return failure("NOT A PAN: USE C, L30 OR R30");
    if (!number->unit.empty() && number->unit != "%")
        return failure("UNKNOWN UNIT: USE C, L30 OR R30");
    // Without a letter the number's own sign picks the side, so "-30" also means L30.
    return clampedTo(row, side * number->value / kPercent);
}

ParsedParamText parseChoiceOrSwitch(const ParamSpec& row, const std::string& text)
{
    if (row.kind == ParamKind::Choice)
    {
        // Table names are squeezed like the input, so case and blanks do not matter. Names are
        // tried before numbers.
        for (int i = 0; i < choiceCount(row); ++i)
            if (squeezed(choiceName(row, i)) == text)
                return clampedTo(row, i);
    }
    else if (row.kind == ParamKind::Bool)
    {
        if (text == "on" || text == "yes" || text == "true")
            return clampedTo(row, 1.0);
        if (text == "off" || text == "no" || text == "false")
            return clampedTo(row, 0.0);
    }
    const auto number = leadingNumber(text);
    // A bare number is the stored index, counted from 0: "2" selects the third choice.
    if (number && number->unit.empty())
        return clampedTo(row, number->value);

    if (row.kind == ParamKind::Bool)
        return failure("USE ON OR OFF");
    if (row.kind != ParamKind::Choice)
        return failure("NOT A NUMBER");
    std::string names;
    for (int i = 0; i < choiceCount(row); ++i)
        names += (i == 0 ? "" : ", ") + choiceName(row, i);
    return failure("USE " + names);
}
} // namespace

int choiceCount(const ParamSpec& paramRow)
{
    if (paramRow.kind != ParamKind::Choice || paramRow.choices == nullptr)
        return 0;
    // One more name than there are bars: "TUBE|DIODE|GERMANIUM|FUZZ" has 3 bars and 4 names.
    return static_cast<int>(std::count(paramRow.choices, paramRow.choices + std::strlen(paramRow.choices), '|')) + 1;
}

std::string choiceName(const ParamSpec& paramRow, int index)
{
    if (index < 0 || index >= choiceCount(paramRow))
        return {};
    std::string_view rest(paramRow.choices);
    // Each pass drops one name and its bar. The range check above guarantees that a bar is found
    // each time.
    for (int i = 0; i < index; ++i)
        rest.remove_prefix(rest.find('|') + 1);
    // The last name has no bar after it; find then returns npos and substr takes the rest.
    return std::string(rest.substr(0, rest.find('|')));
}

bool tunesByNote(const ParamSpec& paramRow)
{
    static constexpr std::string_view kNoteTunedRows[] = { "l1_tune", "l2_tune" };
    // Renaming one of these rows in the table stops the build instead of silently turning off note
    // entry.
    static_assert(paramIndex(kNoteTunedRows[0]) >= 0 && paramIndex(kNoteTunedRows[1]) >= 0);
    for (const auto id : kNoteTunedRows)
        if (paramRow.id != nullptr && id == paramRow.id)
            return true;
    return false;
}

ParsedParamText parseParamText(const ParamSpec& paramRow, std::string_view typed)
{
    const auto text = squeezed(trimmed(typed));
    if (text.empty())
        return failure("TYPE A VALUE");

    // Notes come before numbers because they start with a letter, which leadingNumber would
    // refuse.
    if (tunesByNote(paramRow) && looksLikeNote(text))
    {
        // The note parser gets the text with its inner blanks and case, not the squeezed form.
        const auto note = parseNoteText(trimmed(typed));
        if (!note.frequencyHz)
            return failure(note.error);
        // Both note-tuned rows store Hz, so the frequency needs no scaling, only the clamp.
        return clampedTo(paramRow, *note.frequencyHz);
    }

    // Pans and choices branch off before the number is read, since their texts may begin with
    // letters.
    if (paramRow.format == ValueFormat::Pan)
        return parsePan(paramRow, text);
    if (paramRow.format == ValueFormat::Plain)
        return parseChoiceOrSwitch(paramRow, text);
    // "off" and "-inf" hold no digits and must be caught before leadingNumber; both stand for a
    // stored 0.
    if (paramRow.format == ValueFormat::Bits && text == "off")
        return clampedTo(paramRow, 0.0);
    if (isLinearGainRow(paramRow) && (text == "-inf" || text == "-infdb"))
        return clampedTo(paramRow, 0.0);

    const auto number = leadingNumber(text);
    if (!number)
        return failure(tunesByNote(paramRow) ? "NOT A NUMBER OR NOTE" : "NOT A NUMBER");

    switch (paramRow.format)
    {
        case ValueFormat::Percent:
        {
            // The stored value is a fraction, so "75" and "75%" both give 0.75.
            static constexpr Unit units[] = { { "", 0.01 }, { "%", 0.01 } };
            return withUnits(paramRow, *number, units, "%");
        }
        case ValueFormat::Hertz:
        {
            static constexpr Unit units[] = { { "", 1.0 }, { "hz", 1.0 }, { "khz", 1000.0 }, { "k", 1000.0 } };
            return withUnits(paramRow, *number, units, "HZ OR KHZ");
        }
        case ValueFormat::Semitones:
        {
            static constexpr Unit units[] = { { "", 1.0 }, { "st", 1.0 }, { "semi", 1.0 } };
            return withUnits(paramRow, *number, units, "ST");
        }
        case ValueFormat::Milliseconds:
        {
            static constexpr Unit units[] = { { "", 1.0 }, { "ms", 1.0 }, { "s", 1000.0 }, { "sec", 1000.0 } };
            return withUnits(paramRow, *number, units, "MS OR S");
        }
        case ValueFormat::Seconds:
        {
            // Bare numbers are ms although the row stores seconds: "550" gives 0.55, and 2.5
            // seconds must be typed as "2.5 s".
            static constexpr Unit units[] = { { "", 0.001 }, { "ms", 0.001 }, { "s", 1.0 }, { "sec", 1.0 } };
            return withUnits(paramRow, *number, units, "MS OR S");
        }
        case ValueFormat::Degrees:
        {
            static constexpr Unit units[] = { { "", 1.0 }, { "\xc2\xb0", 1.0 }, { "deg", 1.0 } };
            return withUnits(paramRow, *number, units, "DEGREES");
        }
        case ValueFormat::Decibels:
        {
            if (number->unit != "" && number->unit != "db")
                return failure("UNKNOWN UNIT: USE DB");
            if (isLinearGainRow(paramRow))
                return clampedTo(paramRow, std::pow(10.0, number->value / 20.0));
            return clampedTo(paramRow, number->value);
        }
        case ValueFormat::Bits:
        {
            if (number->unit != "" && number->unit != "bit" && number->unit != "bits")
                return failure("UNKNOWN UNIT: USE BIT OR OFF");
            return clampedTo(paramRow, (kCrushTopBits - number->value) / kCrushBitSpan);
        }
        case ValueFormat::Ratio:
        {
            // leadingNumber stops at the colon, so only ratios to 1 match; "4:2" is refused.
            static constexpr Unit units[] = { { "", 1.0 }, { ":1", 1.0 } };
            return withUnits(paramRow, *number, units, "A RATIO LIKE 4:1");
        }
        // Both formats have returned above; the cases keep the switch complete.
        case ValueFormat::Pan:
        case ValueFormat::Plain:
        default:
            return failure("NOT A NUMBER");
    }
}
StoredUnit storedUnit(const ParamSpec& paramRow)
{
    switch (paramRow.format)
    {
        case ValueFormat::Hertz:
            return StoredUnit::Hertz;
        case ValueFormat::Milliseconds:
            return StoredUnit::Milliseconds;
        case ValueFormat::Seconds:
            return StoredUnit::Seconds;
        case ValueFormat::Semitones:
            return StoredUnit::Semitones;
        case ValueFormat::Degrees:
            return StoredUnit::Degrees;
        case ValueFormat::Decibels:
            // Layer volumes are shown in dB but store a gain, so calling the stored number dB
            // would be wrong.
            return isLinearGainRow(paramRow) ? StoredUnit::None : StoredUnit::Decibels;
        case ValueFormat::Percent:
        case ValueFormat::Pan:
        case ValueFormat::Bits:
        case ValueFormat::Ratio:
        case ValueFormat::Plain:
            return StoredUnit::None;
    }
    return StoredUnit::None;
}

} // namespace karun
