// karun-golden: writes the golden sound fingerprints, compares two fingerprint files, and measures
// how far last-bit noise in the inputs moves the records (to choose the tolerance).
#include "golden/Fingerprint.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

using namespace karun;

namespace
{
// Kept apart from 1, which stands for a failed write or for a comparison that found moved or
// missing cases.
constexpr int kExitBadInput = 2;

const char* const kUsage = "usage: karun-golden --out FILE\n"
                           "       karun-golden --compare EXPECTED ACTUAL\n"
                           "       karun-golden --out-nudged FILE up|down\n"
                           "       karun-golden --ulp-noise";

// Calls work(i) once for each i below count and returns when all calls are done. The calls overlap
// in time and come in no fixed order, so work must not touch data shared between indices without
// protection. An exception that leaves work ends the program, because it would leave a thread.
template <typename F>
void forEachCase(size_t count, F&& work)
{
    std::atomic<size_t> next { 0 };
    // hardware_concurrency() may return 0 when the number is unknown; without the lower bound no
    // thread would start and no case would be rendered.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(
            [&]
            {
                // The atomic increment gives each index to one thread, and a thread that finishes
                // early simply takes the next one. Every thread stops at its first number at or
                // above count.
                for (size_t i = next++; i < count; i = next++)
                    work(i);
            });
    for (auto& t : pool)
        t.join();
}

std::vector<golden::Record> renderAll(const std::vector<golden::Case>& cases)
{
    // Sized before the threads start, so each one writes its own element without a lock and the
    // records keep the order of the cases.
    std::vector<golden::Record> records(cases.size());
    forEachCase(cases.size(), [&](size_t i) { records[i] = golden::fingerprint(cases[i]); });
    return records;
}

// The cases with every input value one float step up (direction +1) or down (-1).
std::vector<golden::Case> nudged(std::vector<golden::Case> cases, int direction)
{
    // The step is to the neighbouring float, so its size follows the value: 1.0f rises by about
    // 1.2e-7, while 0 becomes the smallest subnormal. A value at the end of its range can land
    // just outside it.
    for (auto& c : cases)
        for (auto& v : c.values)
            v = std::nextafter(v, static_cast<float>(direction) * INFINITY);
    return cases;
}

// nudge: 0 as computed, +1 / -1 every input value one float step up / down.
int writeFile(const char* path, int nudge = 0)
{
    const auto cases = nudge != 0 ? nudged(golden::allCases(), nudge) : golden::allCases();
    const auto records = renderAll(cases);
    // The text goes to a file beside the target and is renamed at the end, so a failed write
    // leaves an existing fingerprint file as it was.
    const std::string temp = std::string(path) + ".part";
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream out(temp);
        out << "# Golden sound fingerprints; regenerate with `make golden` only for an intended change of sound.\n"
               "# One kick (note 36 at sample 0) at 48 kHz, 3 s. peak: dBFS left,right; length: ms to the last\n"
               "# 5 ms frame above -80 dBFS; bands: mean energy (dB) of (L+R)/2 through band-passes at 40 Hz..15 kHz;\n"
               "# mid: RMS dB of (L+R)/2 over 40x5 ms, 40x20 ms, 20x100 ms; side: RMS dB of (L-R)/2 per 50 ms.\n";
        for (const auto& r : records)
            out << golden::format(r) << '\n';
        // Flushing here brings out errors of buffered output, such as a full disk, while they can
        // still be reported; the destructor would swallow them.
        if (!out.flush())
        {
            std::fprintf(stderr, "karun-golden: %s: cannot be written\n", path);
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), path) != 0)
    {
        std::fprintf(stderr, "karun-golden: %s: cannot be written\n", path);
        std::remove(temp.c_str());
        return 1;
    }
    std::printf("%zu fingerprints written to %s\n", records.size(), path);
    return 0;
}

int compareFiles(const char* expectedPath, const char* actualPath)
{
    std::vector<golden::Record> expected, actual;
    std::string error;
    if (!golden::readFile(expectedPath, expected, error) || !golden::readFile(actualPath, actual, error))
    {
        std::fprintf(stderr, "karun-golden: %s\n", error.c_str());
        return kExitBadInput;
    }
    // The map points into actual, which must not change while it is in use. If a name occurs
    // twice, the later record wins.
    std::map<std::string, const golden::Record*> byName;
    for (const auto& r : actual)
        byName[r.name] = &r;
    double largest = 0.0;
    int moved = 0, missing = 0;
    // Only the expected records are walked, so a case found in the actual file alone is not
    // mentioned and does not change the exit code.
    for (const auto& e : expected)
    {
        const auto it = byName.find(e.name);
        if (it == byName.end())
        {
            ++missing;
            std::printf("%s: missing\n", e.name.c_str());
            continue;
        }
        // Taken over all matched cases, including those within tolerance, so the summary also
        // shows how close an unmoved set came to the limits.
        largest = std::max(largest, golden::largestDifferenceDb(e, *it->second));
        const auto diff = golden::difference(e, *it->second);
        if (!diff.empty())
        {
            ++moved;
            std::printf("%s: %s\n", e.name.c_str(), diff.c_str());
        }
    }
    std::printf("%zu cases, %d moved, %d missing; largest difference above %.0f dB: %.4f dB\n", expected.size(), moved,
                missing, golden::kIgnoredDb, largest);
    return moved == 0 && missing == 0 ? 0 : 1;
}

// Every input value one step of float precision up, then down: how far do the records move?
int ulpNoise()
{
    const auto cases = golden::allCases();
    const auto reference = renderAll(cases);
    double largest = 0.0;
    std::string where;
    for (const int direction : { 1, -1 })
    {
        // Nudging and rendering both keep the order, so index i means the same case in cases,
        // reference and records.
        const auto records = renderAll(nudged(cases, direction));
        for (size_t i = 0; i < records.size(); ++i)
        {
            const double d = golden::largestDifferenceDb(reference[i], records[i]);
            const auto diff = golden::difference(reference[i], records[i]);
            if (!diff.empty())
                std::printf("%s (%+d ulp): %s\n", cases[i].name.c_str(), direction, diff.c_str());
            if (d > largest)
            {
                largest = d;
                where = cases[i].name;
            }
        }
    }
    std::printf("largest move under one-ulp input noise, levels above %.0f dB: %.4f dB (%s)\n", golden::kIgnoredDb,
                largest, where.c_str());
    // This is a measurement, not a check: moved cases are printed but do not make the run fail.
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    // The argument count is tested before any argument is read, so a wrong number of arguments
    // ends at the usage text.
    if (argc == 3 && std::strcmp(argv[1], "--out") == 0)
        return writeFile(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--out-nudged") == 0)
        return writeFile(argv[2], std::strcmp(argv[3], "down") == 0 ? -1 : 1);
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0)
        return compareFiles(argv[2], argv[3]);
    if (argc == 2 && std::strcmp(argv[1], "--ulp-noise") == 0)
        return ulpNoise();
    std::fprintf(stderr, "%s\n", kUsage);
    return kExitBadInput;
}
