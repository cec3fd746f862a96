/*
 * Renders one kick for each parameter set and condenses the audio into a record of dB levels that
 * fits on one line of text. allCases supplies the parameter sets and fingerprint renders each with
 * a new engine, so no sound carries over between cases. format and parse turn a record into text
 * and back, and readFile collects the records of a file. difference then judges two records
 * against tolerances and returns a message about the worst deviation, or an empty string when they
 * agree.
 */
#include "golden/Fingerprint.h"

#include "engine/KickEngine.h"
#include "model/EngineBinding.h"
#include "model/FactoryBank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#if defined(__SSE__) || defined(_M_X64)
#include <string_view>
#include <xmmintrin.h>

using namespace karun;
// Without this macro FlushDenormals is an empty guard and the floating-point mode stays as it is.
#define KARUN_GOLDEN_MXCSR 1
#endif

namespace golden
{
namespace
{
constexpr double kPi = 3.141592653589793;
constexpr int kFrameMs = 5;
constexpr int kSideFrameMs = 50;
constexpr double kSilenceDb = -80.0;

// Mid frames: fine where the kick's shape lives, coarser through the tail.
struct FrameRun
{
    int count;
    int ms;
};
// The runs follow one another without gaps: 200 ms, 800 ms and 2000 ms, so 100 values cover the
// first 3 seconds. Changing a run changes the number of values, and records stored before then
// fail on their size.
constexpr FrameRun kMidFrames[] = { { 40, 5 }, { 40, 20 }, { 20, 100 } };

constexpr double kBandCentresHz[] = { 40, 70, 120, 200, 350, 600, 1000, 1800, 3100, 5400, 9200, 15000 };
constexpr double kBandQ = 2.0;

// The audio callback flushes denormals; the record is taken the same way.
class FlushDenormals
{
public:
    FlushDenormals()
    {
#ifdef KARUN_GOLDEN_MXCSR
        saved = _mm_getcsr();
        // Only the two flush bits are added; rounding mode and exception masks stay as they were.
        // The register belongs to the current thread, so the guard covers only work done on that
        // thread.
        _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero);
#endif
    }
    ~FlushDenormals()
    {
#ifdef KARUN_GOLDEN_MXCSR
        _mm_setcsr(saved);
#endif
    }
    // A copy would write the saved register back a second time, at a moment of its own.
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
#ifdef KARUN_GOLDEN_MXCSR
    static constexpr unsigned kFlushToZero = 0x8000u;
    static constexpr unsigned kDenormalsAreZero = 0x0040u;
    unsigned saved = 0;
#endif
};

double toDb(double meanSquare)
{
    // Written as a negation so that NaN takes this branch too, along with zero and negative
    // values.
    if (!(meanSquare > 0.0))
        return kFloorDb;
    // The input is already a square, hence the factor 10 and not 20: a mean square of 0.25 gives
    // -6.02 dB.
    return std::max(kFloorDb, 10.0 * std::log10(meanSquare));
}

double meanSquare(const std::vector<float>& x, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t i = begin; i < end && i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    // Divides by the full frame length even where x ends earlier, so samples past the end count as
    // silence.
    return end > begin ? sum / static_cast<double>(end - begin) : 0.0;
}

size_t samplesOf(int ms)
{
    // Multiplying before dividing keeps the rate's last digits: at 44100 Hz, 20 ms is 882 samples,
    // where dividing first would give 880.
    return static_cast<size_t>(ms) * static_cast<size_t>(kSampleRate) / 1000u;
}

// Mean energy of x through a constant-peak band-pass around f (double precision).
double bandEnergy(const std::vector<float>& x, double f)
{
    const double w = 2.0 * kPi * f / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * kBandQ);
    const double a0 = 1.0 + alpha;
    // The middle feed-forward coefficient of this filter is zero, so the sum below has no x1 term;
    // x1 is kept only to become x2. The filter starts at rest for each band, and x must not be
    // empty.
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, sum = 0;
    for (float s : x)
    {
        const double y = b0 * s + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = s;
        y2 = y1;
        y1 = y;
        sum += y * y;
    }
    return sum / static_cast<double>(x.size());
}

Case caseFromValues(std::string name, const ParamValues& values)
{
    Case c;
    c.name = std::move(name);
    const auto& table = paramSpecs();
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto& row = table[static_cast<size_t>(i)];
        const auto it = values.find(row.id);
        // Parameters the preset does not mention take their default, so each case fills the whole
        // table, in the order of paramSpecs.
        c.values[i] = it != values.end() ? it->second : row.def;
    }
    return c;
}

void appendList(std::ostringstream& out, const char* key, const std::vector<double>& v)
{
    out << ' ' << key << '=';
    for (size_t i = 0; i < v.size(); ++i)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", v[i]);
        out << (i ? "," : "") << text;
    }
}

bool parseList(const std::string& text, std::vector<double>& v)
{
    v.clear();
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
    {
        char* end = nullptr;
        const double d = std::strtod(item.c_str(), &end);
        // The whole item must be a number: "1.5x" stops early and an empty item, as in "1,,2",
        // consumes nothing, so both are refused.
        if (end == item.c_str() || *end != '\0')
            return false;
        v.push_back(d);
    }
    return !v.empty();
}

struct Worst
{
    // Passed through all the list comparisons. It ranks by excess, not by plain difference,
    // because loud and quiet values have different tolerances.
    double excess = 0.0; // how far beyond its tolerance
    std::string what;
};

void compareLists(const char* key, const std::vector<double>& e, const std::vector<double>& a, Worst& worst)
{
    if (e.size() != a.size())
    {
        // Larger than any excess between real levels, so a wrong number of values is reported
        // before a wrong value.
        worst.excess = 1e9;
        worst.what = std::string(key) + ": " + std::to_string(e.size()) + " values expected, " +
                     std::to_string(a.size()) + " found";
        return;
    }
    for (size_t i = 0; i < e.size(); ++i)
    {
        // Skipped only when both values are this low; a sound that appears in or vanishes from one
        // record is still compared.
        if (e[i] <= kIgnoredDb && a[i] <= kIgnoredDb)
            continue;
        const double diff = std::fabs(e[i] - a[i]);
        // One loud side is enough to apply the tolerance for loud values, so a level that drops
        // into the quiet range is not judged by the quiet one.
        const bool loud = e[i] > kQuietDb || a[i] > kQuietDb;
        const double excess = diff - (loud ? kToleranceDb : kQuietToleranceDb);
        if (excess > 0.0 && excess > worst.excess)
        {
            char text[160];
            std::snprintf(text, sizeof(text), "%s[%zu]: %.2f dB expected, %.2f dB found (%+.2f dB)", key, i, e[i], a[i],
                          a[i] - e[i]);
            worst.excess = excess;
            worst.what = text;
        }
    }
}
} // namespace

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    const auto bank = buildFactoryBank();
    for (size_t i = 0; i < bank.size(); ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "preset.%03zu", i);
        cases.push_back(caseFromValues(name, bank[i].values));
    }
    const auto& program0 = bank.front().values;
    for (const auto& row : paramSpecs())
    {
        // The velocity rows change nothing at full velocity, which is all these renders play; the
        // velocity tests cover them.
        if (std::string_view(row.id).rfind("vel_", 0) == 0)
            continue;
        for (const bool atMax : { false, true })
        {
            // A fresh copy each time, so each case differs from the first factory preset in this
            // one parameter at most.
            auto values = program0;
            values[row.id] = atMax ? row.max : row.min;
            cases.push_back(caseFromValues(std::string(row.id) + (atMax ? ".max" : ".min"), values));
        }
    }
    return cases;
}

Record fingerprint(const Case& c)
{
    const FlushDenormals flush;
    const auto total = static_cast<size_t>(kRenderSeconds * kSampleRate);
    std::vector<float> left(total), right(total);

    auto engine = std::make_unique<KickEngine>();
    engine->prepare(kSampleRate);
    const EngineParams params = makeEngineParams(c.values);
    const TriggerEvent kick { 0, kNote };
    for (size_t pos = 0; pos < total; pos += kBlockSize)
    {
        // The last block takes what is left: 1000 samples in blocks of 512 would render as 512 and
        // 488. Only the first block carries the trigger, at offset 0.
        const int n = static_cast<int>(std::min<size_t>(kBlockSize, total - pos));
        engine->render(left.data() + pos, right.data() + pos, n, params, pos == 0 ? &kick : nullptr, pos == 0 ? 1 : 0,
                       nullptr);
    }

    std::vector<float> mid(total), side(total);
    float peakL = 0.0f, peakR = 0.0f;
    for (size_t i = 0; i < total; ++i)
    {
        // With the factor 0.5, identical channels give a mid equal to either of them and a side of
        // zero.
        mid[i] = 0.5f * (left[i] + right[i]);
        side[i] = 0.5f * (left[i] - right[i]);
        peakL = std::max(peakL, std::fabs(left[i]));
        peakR = std::max(peakR, std::fabs(right[i]));
    }

    Record r;
    r.name = c.name;
    // toDb expects a power, so the peaks are squared first.
    r.peakDb = { toDb(static_cast<double>(peakL) * peakL), toDb(static_cast<double>(peakR) * peakR) };

    const size_t frame = samplesOf(kFrameMs);
    for (size_t begin = 0; begin + frame <= total; begin += frame)
    {
        const double loudest =
            std::max(toDb(meanSquare(left, begin, begin + frame)), toDb(meanSquare(right, begin, begin + frame)));
        // Each frame above the threshold overwrites the length, so the last one decides and silent
        // gaps before it do not matter. With frames of 240 samples, one that begins at 480 gives
        // 720 / 240 * 5 = 15 ms.
        if (loudest > kSilenceDb)
            r.lengthMs = static_cast<double>((begin + frame) / frame * kFrameMs);
    }

    size_t begin = 0;
    for (const auto& run : kMidFrames)
    {
        for (int k = 0; k < run.count; ++k)
        {
            const size_t end = begin + samplesOf(run.ms);
            r.midDb.push_back(toDb(meanSquare(mid, begin, end)));
            begin = end;
        }
    }
    const size_t sideFrame = samplesOf(kSideFrameMs);
    for (size_t b = 0; b + sideFrame <= total; b += sideFrame)
        r.sideDb.push_back(toDb(meanSquare(side, b, b + sideFrame)));
    // Each band is averaged over the whole render, so a short click counts for little against a
    // long tail.
    for (double f : kBandCentresHz)
        r.bandsDb.push_back(toDb(bandEnergy(mid, f)));
    return r;
}

std::string format(const Record& r)
{
    std::ostringstream out;
    out << r.name;
    appendList(out, "peak", r.peakDb);
    out << " length=" << static_cast<long>(std::lround(r.lengthMs));
    appendList(out, "bands", r.bandsDb);
    appendList(out, "mid", r.midDb);
    appendList(out, "side", r.sideDb);
    return out.str();
}

bool parse(const std::string& line, Record& r)
{
    std::istringstream in(line);
    // The name is read up to the first space, so case names must not contain one.
    if (!(in >> r.name))
        return false;
    std::string field;
    int seen = 0;
    while (in >> field)
    {
        const auto eq = field.find('=');
        if (eq == std::string::npos)
            return false;
        const auto key = field.substr(0, eq), value = field.substr(eq + 1);
        bool ok = true;
        if (key == "peak")
            ok = parseList(value, r.peakDb);
        else if (key == "length")
        {
            std::vector<double> v;
            ok = parseList(value, v) && v.size() == 1;
            if (ok)
                r.lengthMs = v[0];
        }
        else if (key == "bands")
            ok = parseList(value, r.bandsDb);
        else if (key == "mid")
            ok = parseList(value, r.midDb);
        else if (key == "side")
            ok = parseList(value, r.sideDb);
        else
            ok = false;
        if (!ok)
            return false;
        ++seen;
    }
    // Fields may come in any order, but an unknown key or a count other than five refuses the
    // line. On failure r may already be partly filled.
    return seen == 5;
}

bool readFile(const std::string& path, std::vector<Record>& records, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        // Blank and comment lines count too, so that the number in the error matches the line in
        // the file.
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        Record r;
        if (!parse(line, r))
        {
            error = path + ":" + std::to_string(number) + ": malformed record";
            return false;
        }
        // Appends to what the caller passed in; after an error, the records read before the bad
        // line remain.
        records.push_back(std::move(r));
    }
    return true;
}

std::string difference(const Record& expected, const Record& actual)
{
    Worst worst;
    compareLists("peak", expected.peakDb, actual.peakDb, worst);
    compareLists("bands", expected.bandsDb, actual.bandsDb, worst);
    compareLists("mid", expected.midDb, actual.midDb, worst);
    compareLists("side", expected.sideDb, actual.sideDb, worst);
    const double lengthDiff = std::fabs(expected.lengthMs - actual.lengthMs);
    // Length is reported only when no level is out of tolerance. It moves in steps of 5 ms and one
    // step is allowed: 500 against 505 passes, 510 does not.
    if (worst.what.empty() && lengthDiff > kFrameMs)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "length: %.0f ms expected, %.0f ms found", expected.lengthMs,
                      actual.lengthMs);
        worst.what = text;
    }
    return worst.what;
}

double largestDifferenceDb(const Record& a, const Record& b)
{
    double largest = 0.0;
    auto scan = [&largest](const std::vector<double>& x, const std::vector<double>& y)
    {
        // No tolerance is applied here, length is left out, and lists of unequal size are compared
        // only as far as the shorter one goes.
        for (size_t i = 0; i < x.size() && i < y.size(); ++i)
            if (x[i] > kIgnoredDb || y[i] > kIgnoredDb)
                largest = std::max(largest, std::fabs(x[i] - y[i]));
    };
    scan(a.peakDb, b.peakDb);
    scan(a.bandsDb, b.bandsDb);
    scan(a.midDb, b.midDb);
    scan(a.sideDb, b.sideDb);
    return largest;
}
} // namespace golden
