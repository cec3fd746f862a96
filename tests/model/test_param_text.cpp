#include "model/ParamFormat.h"
#include "model/ParamHints.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace karun;

namespace
{
const ParamSpec& row(const char* id)
{
    return kParamTable[static_cast<std::size_t>(paramIndex(id))];
}

// Values across a row's range, spaced as its knob spreads them (the skew), ends and default included.
std::vector<float> valuesAcross(const ParamSpec& r)
{
    std::vector<float> values { r.min, r.max, r.def };
    constexpr int kSteps = 200;
    for (int i = 1; i < kSteps; ++i)
    {
        const float p = static_cast<float>(i) / kSteps;
        const float skewed = std::exp(std::log(p) / r.skew);
        values.push_back(r.kind == ParamKind::Float ? r.min + (r.max - r.min) * skewed
                                                    : std::round(r.min + (r.max - r.min) * p));
    }
    // Where the texts change unit or precision, or stop showing a level.
    for (const float edge : { 0.00099f, 0.001f, 0.0011f, 0.9996f, 9.96f, 9.99f, 10.0f, 999.4f, 999.6f, 1000.0f })
        if (edge >= r.min && edge <= r.max && r.kind == ParamKind::Float)
            values.push_back(edge);
    return values;
}
} // namespace

TEST(ParamText, ReadsValuesWithOrWithoutTheirUnit)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expected;
    };
    const Case cases[] = {
        // Hertz, bare numbers in Hz, kHz as the texts write it
        { "l1_tune", "48", 48.0f },
        { "l1_tune", "48 Hz", 48.0f },
        { "l1_tune", "48hz", 48.0f },
        { "l1_tune", "  61.5 HZ ", 61.5f },
        { "l1_tune", "48,5", 48.5f },
        { "l3_tune", "3.50 kHz", 3500.0f },
        { "l3_tune", "3.5k", 3500.0f },
        { "l3_tune", "2000", 2000.0f },
        // the body's and the punch's tunes take notes, clamped to the range
        { "l1_tune", "F1", 43.6535f },
        { "l1_tune", "g1 -36 ct", 47.9910f },
        { "l1_tune", "A0", 30.0f },
        { "l2_tune", "A#2 +12", 117.3515f },
        { "l2_tune", "A5", 420.0f },
        // clamped to the range
        { "l1_tune", "5", 30.0f },
        { "l1_tune", "1 kHz", 90.0f },
        { "st_feedback", "100%", 0.92f },
        // decibels, signs and the linear-gain volumes
        { "master", "-3 dB", -3.0f },
        { "master", "-3", -3.0f },
        { "master", "+2.0 dB", 2.0f },
        { "eq_low", "-40", -12.0f },
        { "l1_vol", "0 dB", 1.0f },
        { "l1_vol", "-6.0 dB", 0.50118723f },
        { "l1_vol", "-inf dB", 0.0f },
        { "l1_vol", "-INF", 0.0f },
        { "l1_vol", "+12 dB", 1.25f },
        // times: ms rows, and second rows whose bare numbers are ms like their texts
        { "l1_ptime", "32ms", 32.0f },
        { "l1_ptime", "32", 32.0f },
        { "l1_ptime", "0.05 s", 50.0f },
        { "l1_ptime", "4.5 ms", 4.5f },
        { "l1_decay", "550 ms", 0.55f },
        { "l1_decay", "550", 0.55f },
        { "l1_decay", "1.20 s", 1.2f },
        { "l3_decay", "12", 0.012f },
        // percent
        { "od_drive", "75%", 0.75f },
        { "od_drive", "75", 0.75f },
        { "od_drive", "75 %", 0.75f },
        // semitones, degrees, ratio, bits
        { "l1_penv", "+24.0 st", 24.0f },
        { "l1_penv", "12", 12.0f },
        { "l1_phase", "90\xc2\xb0", 90.0f },
        { "l1_phase", "180 deg", 180.0f },
        { "cp_ratio", "4:1", 4.0f },
        { "cp_ratio", "4", 4.0f },
        { "bc_crush", "OFF", 0.0f },
        { "bc_crush", "3.0 bit", 1.0f },
        { "bc_crush", "13.5", 0.5f },
        // pan
        { "l1_pan", "C", 0.0f },
        { "l1_pan", "L30", -0.3f },
        { "l1_pan", "r 100", 1.0f },
        { "l1_pan", "30L", -0.3f },
        { "l1_pan", "-50", -0.5f },
        // choices by name or index, switches
        { "od_mode", "GERMANIUM", 2.0f },
        { "od_mode", "fuzz", 3.0f },
        { "od_mode", "1", 1.0f },
        { "od_mode", "9", 3.0f },
        { "l1_mute", "on", 1.0f },
        { "l1_mute", "OFF", 0.0f },
        { "l1_mute", "1", 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseParamText(row(c.id), c.text);
        ASSERT_TRUE(parsed.value.has_value()) << c.id << " '" << c.text << "': " << parsed.error;
        EXPECT_NEAR(*parsed.value, c.expected, 1e-5f * std::max(1.0f, std::abs(c.expected)))
            << c.id << " '" << c.text << "'";
        EXPECT_TRUE(parsed.error.empty()) << c.id << " '" << c.text << "'";
    }
}

TEST(ParamText, BadTextGivesNoValueAndSaysWhy)
{
    struct Case
    {
        const char* id;
        const char* text;
        const char* why; // part of the reason
    };
    const std::string hugeNumber(400, '9');
    const Case cases[] = {
        { "l1_tune", "", "TYPE A VALUE" },
        { "l1_tune", "   ", "TYPE A VALUE" },
        { "l1_tune", "abc", "NOT A NUMBER" },
        { "l1_tune", "Hz", "NOT A NUMBER" },
        { "l1_tune", "-", "NOT A NUMBER" },
        { "l1_tune", ".", "NOT A NUMBER" },
        { "l1_tune", "48 dB", "HZ OR KHZ" },
        { "l1_tune", "48 Hz 2", "HZ OR KHZ" },
        { "l1_tune", "4.8.2", "HZ OR KHZ" },
        { "master", "-3 Hz", "DB" },
        { "l1_ptime", "32 mss", "MS OR S" },
        { "od_drive", "75 dB", "%" },
        { "l1_pan", "X30", "C, L30 OR R30" },
        { "l1_pan", "L30 dB", "C, L30 OR R30" },
        { "od_mode", "SILICON", "TUBE, DIODE, GERMANIUM, FUZZ" },
        { "l1_mute", "maybe", "ON OR OFF" },
        { "bc_crush", "12 Hz", "BIT" },
        { "cp_ratio", "4:2", "RATIO" },
        { "l1_tune", hugeNumber.c_str(), "NOT A NUMBER" },
        { "l1_tune", "abc", "NOT A NUMBER OR NOTE" },
        { "l2_tune", "G", "OCTAVE" },
        { "l2_tune", "G2 12", "SIGN" },
        { "l3_tune", "G2", "NOT A NUMBER" }, // the click's filter is set in Hz only
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseParamText(row(c.id), c.text);
        EXPECT_FALSE(parsed.value.has_value()) << c.id << " '" << c.text << "' gave " << parsed.value.value_or(0.0f);
        EXPECT_NE(parsed.error.find(c.why), std::string::npos) << c.id << " '" << c.text << "': " << parsed.error;
    }
}

// Whatever the value texts show can be typed back: the text read gives a value that shows the same text,
// or, where the texts round across a change of unit ("10.0 ms", "1000 Hz", "-0.0 dB"), the same value
// in its other spelling. Either way the value is the one the text was made from, to the text's precision.
TEST(ParamText, EveryFormattedTextReadsBackToItsValue)
{
    for (const auto& r : kParamTable)
    {
        const float precision = 0.01f * (r.max - r.min);
        for (const float v : valuesAcross(r))
        {
            const auto text = formatParamText(r, v);
            const auto parsed = parseParamText(r, text);
            ASSERT_TRUE(parsed.value.has_value()) << r.id << " '" << text << "': " << parsed.error;
            EXPECT_NEAR(*parsed.value, v, r.kind == ParamKind::Float ? precision : 0.0f) << r.id << " '" << text << "'";
            EXPECT_GE(*parsed.value, r.min) << r.id << " '" << text << "'";
            EXPECT_LE(*parsed.value, r.max) << r.id << " '" << text << "'";

            const auto again = formatParamText(r, *parsed.value);
            if (again == text)
                continue;
            const auto respelled = parseParamText(r, again);
            ASSERT_TRUE(respelled.value.has_value()) << r.id << " '" << again << "'";
            EXPECT_NEAR(*respelled.value, *parsed.value, 1e-6f * std::max(1.0f, std::abs(*parsed.value)))
                << r.id << " '" << text << "' reads back as '" << again << "'";
        }
    }
}

// A range reads in one number format: "2.0 ms" beside "60 ms" would look like two kinds of number.
TEST(ParamText, RangeEndsShareOneNumberFormat)
{
    const std::pair<const char*, const char*> cases[] = {
        { "l2_ptime", "2 ms to 60 ms" },     // 2.0 ms and 60 ms
        { "master", "-24.0 dB to +6.0 dB" }, // alike already: as the value texts
        { "l1_tune", "30 Hz to 90 Hz" },     // no decimals on either end
        { "l2_penv", "+0.0 st to +48.0 st" },
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(formatRangeText(row(id)), expected) << id;
    // Every numeric row: both ends with as many decimals.
    for (const auto& paramRow : paramSpecs())
    {
        if (paramRow.kind != ParamKind::Float)
            continue;
        const auto text = formatRangeText(paramRow);
        const auto cut = text.find(" to ");
        ASSERT_NE(cut, std::string::npos) << text;
        const auto decimals = [](const std::string& t)
        {
            const auto dot = t.find('.');
            if (dot == std::string::npos)
                return std::size_t { 0 };
            std::size_t n = 0;
            while (dot + 1 + n < t.size() && t[dot + 1 + n] >= '0' && t[dot + 1 + n] <= '9')
                ++n;
            return n;
        };
        const auto low = text.substr(0, cut);
        if (low.find_first_of("0123456789") == std::string::npos)
            continue; // "-inf dB": no number to match
        EXPECT_EQ(decimals(low), decimals(text.substr(cut + 4))) << paramRow.id << ": " << text;
    }
}

TEST(ParamText, ChoiceNamesComeFromTheTable)
{
    const auto& mode = row("od_mode");
    EXPECT_EQ(choiceCount(mode), 4);
    EXPECT_EQ(choiceName(mode, 0), "TUBE");
    EXPECT_EQ(choiceName(mode, 3), "FUZZ");
    EXPECT_EQ(choiceName(mode, 4), "");
    EXPECT_EQ(choiceName(mode, -1), "");
    EXPECT_EQ(choiceCount(row("l1_tune")), 0);
}

TEST(ParamHints, EveryRowHasItsOwnShortHint)
{
    for (int i = 0; i < kNumParams; ++i)
    {
        const std::string hint = paramHint(i);
        EXPECT_FALSE(hint.empty()) << kParamTable[static_cast<std::size_t>(i)].id;
        EXPECT_LE(hint.size(), 80u) << kParamTable[static_cast<std::size_t>(i)].id << ": the hint box holds two lines";
    }
    EXPECT_STREQ(paramHint(-1), "");
    EXPECT_STREQ(paramHint(kNumParams), "");
}

// A row's unit is the one its value is kept in: a value typed with that unit's spelling comes back
// as itself. Rows with none are read through a scale (% of a fraction, dB of a linear gain, a pan,
// a bit depth), so a fractional value typed in their unit comes back as something else.
TEST(StoredUnit, IsTheUnitTheValueItselfIsKeptIn)
{
    const std::pair<StoredUnit, const char*> spellings[] = {
        { StoredUnit::Hertz, "Hz" },     { StoredUnit::Milliseconds, "ms" }, { StoredUnit::Seconds, "s" },
        { StoredUnit::Semitones, "st" }, { StoredUnit::Degrees, "deg" },     { StoredUnit::Decibels, "dB" },
    };
    for (const auto& r : kParamTable)
    {
        SCOPED_TRACE(r.id);
        const auto unit = storedUnit(r);
        if (r.kind != ParamKind::Float)
        {
            EXPECT_EQ(unit, StoredUnit::None);
            continue;
        }
        const float value = r.min + 0.37f * (r.max - r.min);
        const auto typed = [&](const std::string& spelling)
        { return parseParamText(r, std::to_string(value) + " " + spelling).value; };
        if (unit != StoredUnit::None)
        {
            const auto* spelling = std::find_if(std::begin(spellings), std::end(spellings),
                                                [&](const auto& s) { return s.first == unit; });
            ASSERT_NE(spelling, std::end(spellings));
            const auto back = typed(spelling->second);
            ASSERT_TRUE(back.has_value());
            EXPECT_NEAR(*back, value, 1e-4f * std::max(1.0f, std::fabs(value)));
        }
        else if (r.format == ValueFormat::Percent || r.format == ValueFormat::Decibels)
        {
            const auto back = typed(r.format == ValueFormat::Percent ? "%" : "dB");
            EXPECT_FALSE(back.has_value() && std::fabs(*back - value) < 1e-4f) << "kept in its own unit after all";
        }
    }
    // The ones a host shows most.
    EXPECT_EQ(storedUnit(row("l1_tune")), StoredUnit::Hertz);
    EXPECT_EQ(storedUnit(row("l1_vol")), StoredUnit::None);
    EXPECT_EQ(storedUnit(row("master")), StoredUnit::Decibels);
    EXPECT_EQ(storedUnit(row("l1_drive")), StoredUnit::None);
}
