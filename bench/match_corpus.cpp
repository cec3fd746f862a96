// The sound matcher against its corpus: KARUN kicks of random settings (the answer is known) and,
// given a folder, real kick samples read from it. One row per kick: the best factory preset's
// distance (tuned by L1 Tune), the match's, and the match's time; then the medians.
#include "match/Matcher.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace
{
using namespace karun;
using namespace karun::match;

// Fixed, so that repeated runs of one build draw the same kicks and their medians can be compared.
constexpr std::uint64_t kCorpusSeed = 20250105;
constexpr int kSyntheticKicks = 50;
constexpr double kSyntheticSeconds = 1.0;

struct Kick
{
    std::string name;
    KickSample sample;
};

// Random positions for every row the matcher searches on a mono kick without echoes, over the
// defaults with the effects off, as a user would set them.
std::vector<Kick> syntheticKicks()
{
    // One generator serves all kicks in turn, so each kick depends on the number of draws made
    // before it. A smaller --kicks value still keeps the same first kicks, because the list is cut
    // after it is complete.
    std::mt19937_64 rng(kCorpusSeed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Kick> kicks;
    for (int k = 0; k < kSyntheticKicks; ++k)
    {
        // Rows that are not drawn below keep the value of factory program 0.
        auto v = factoryValues(0);
        for (int r = 0; r < kNumParams; ++r)
        {
            const std::string id = kParamTable[static_cast<size_t>(r)].id;
            // rfind(prefix, 0) == 0 tests whether the id starts with the prefix. A value is drawn
            // only for rows that pass, so changing this condition or the table's order shifts the
            // sequence and changes the later rows and kicks too.
            const bool searched = kParamTable[static_cast<size_t>(r)].kind == ParamKind::Float &&
                                  (id.rfind("l1_", 0) == 0 || id.rfind("l2_", 0) == 0 || id.rfind("l3_", 0) == 0 ||
                                   id.rfind("od_", 0) == 0 || id.rfind("eq_", 0) == 0) &&
                                  id.find("_pan") == std::string::npos && id.find("_phase") == std::string::npos;
            if (searched)
                v[static_cast<size_t>(r)] = valueAt(r, unit(rng));
        }
        // The loop draws no rb_ or st_ row, so without these lines the values of program 0 would
        // remain in the rendered kick.
        v[static_cast<size_t>(paramIndex("rb_amount"))] = 0.0f;
        v[static_cast<size_t>(paramIndex("st_wet"))] = 0.0f;
        v[static_cast<size_t>(paramIndex("st_width"))] = 0.0f;
        // Even kicks get 48000 frames at 48 kHz and odd ones 44100 at 44.1 kHz, one second either
        // way, so both rates are covered.
        const double rate = k % 2 == 0 ? 48000.0 : 44100.0;
        char name[32];
        std::snprintf(name, sizeof name, "random %02d", k);
        kicks.push_back({ name, renderKick(v, rate, static_cast<int>(kSyntheticSeconds * rate)) });
    }
    return kicks;
}

// Appends to `out`, which must arrive with empty channels. False means the file could not be
// opened; a short read still returns true with the frames it got.
bool readFile(const std::string& path, KickSample& out)
{
    // libsndfile expects the format field to be zero when a file is opened for reading.
    SF_INFO info {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return false;
    std::vector<float> data(static_cast<size_t>(info.frames * info.channels));
    const auto got = sf_readf_float(f, data.data(), info.frames);
    sf_close(f);
    out.sampleRate = info.samplerate;
    // Samples are interleaved: in a stereo file frame 3 has its left sample at index 6 and its
    // right at 7. A mono file leaves `right` empty, and channels after the second are dropped.
    for (sf_count_t i = 0; i < got; ++i)
    {
        out.left.push_back(data[static_cast<size_t>(i * info.channels)]);
        if (info.channels >= 2)
            out.right.push_back(data[static_cast<size_t>(i * info.channels + 1)]);
    }
    return true;
}

// Every audio file below `folder` whose name says kick: "kick", "bassdrum" or "bd" as a word of its own.
std::vector<Kick> folderKicks(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    {
        if (!e.is_regular_file())
            continue;
        auto name = e.path().filename().string();
        // tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the unsigned char parameter.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        const auto ext = e.path().extension().string();
        // Only "bd" needs non-letters around it: "bd_01.wav" and "808bd.wav" match, "abdomen.wav"
        // does not. "kick" and "bassdrum" match anywhere in the name.
        static const std::regex kickName("kick|bass ?drum|(^|[^a-z])bd([^a-z]|$)");
        const bool audio = ext == ".flac" || ext == ".wav" || ext == ".aiff" || ext == ".aif" || ext == ".ogg";
        if (audio && std::regex_search(name, kickName))
            paths.push_back(e.path().string());
    }
    // Directory iteration has no specified order; sorting fixes the order of the rows and which
    // files --kicks keeps.
    std::sort(paths.begin(), paths.end());
    std::vector<Kick> kicks;
    for (const auto& p : paths)
    {
        Kick k;
        k.name = std::filesystem::relative(p, folder).string();
        if (readFile(p, k.sample))
            kicks.push_back(std::move(k));
    }
    return kicks;
}

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 3, 10 gives 2.5. An
// empty list gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
} // namespace

int main(int argc, char* argv[])
{
    // Line buffering shows each row as soon as its kick is done, even when the output goes to a
    // pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string folder;
    int threads = 0;
    size_t limit = 0;
    int evaluations = kDefaultEvaluations;
    for (int i = 1; i < argc; ++i)
    {
        // An option that comes last without its value fails the i + 1 < argc test and ends in the
        // usage message, as an unknown one does.
        const std::string a = argv[i];
        if (a == "--folder" && i + 1 < argc)
            folder = argv[++i];
        else if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (a == "--kicks" && i + 1 < argc)
            limit = static_cast<size_t>(std::atoi(argv[++i]));
        else if (a == "--evaluations" && i + 1 < argc)
            evaluations = std::atoi(argv[++i]);
        else
        {
            std::fprintf(stderr,
                         "usage: karun-match-corpus [--folder DIR] [--threads N] [--evaluations N] [--kicks N]\n");
            return 2;
        }
    }
    auto kicks = folder.empty() ? syntheticKicks() : folderKicks(folder);
    if (limit > 0 && kicks.size() > limit)
        kicks.resize(limit);
    if (kicks.empty())
    {
        std::fprintf(stderr, "karun-match-corpus: no kick samples in %s\n", folder.c_str());
        return 1;
    }
    std::printf("%-48s %9s %9s %6s %7s %5s\n", "kick", "baseline", "matched", "ratio", "time_s", "evals");
    std::vector<double> baselines, matched, ratios, times;
    int better = 0;
    for (const auto& k : kicks)
    {
        // Computed before the clock starts, so the reported time covers matchKick alone.
        const auto base = factoryBaseline(k.sample, threads);
        MatchOptions options;
        options.threads = threads;
        options.evaluations = evaluations;
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = matchKick(k.sample, options);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // A skipped kick adds to none of the lists, so they stay the same length and the summary
        // counts only matched kicks.
        if (r.problem != SampleProblem::None)
        {
            std::printf("%-48s skipped: %s\n", k.name.c_str(), problemText(r.problem));
            continue;
        }
        std::printf("%-48s %9.3f %9.3f %6.3f %7.3f %5d\n", k.name.c_str(), base.distance, r.distance,
                    r.distance / base.distance, seconds, r.evaluations);
        baselines.push_back(base.distance);
        matched.push_back(r.distance);
        ratios.push_back(r.distance / base.distance);
        times.push_back(seconds);
        // A ratio below 1 means the match is closer than the best preset; a tie does not count as
        // better.
        better += r.distance < base.distance ? 1 : 0;
    }
    std::printf("\nkicks %zu, threads %d, evaluations %d\n", matched.size(), threads, evaluations);
    // The two ratios can differ: baselines 2, 4, 10 with matches 1, 3, 4 give 3 / 4 = 0.75 for the
    // medians, but a median ratio of 0.5 from 0.5, 0.75 and 0.4.
    std::printf("median baseline %.3f dB, median matched %.3f dB, ratio of medians %.3f, median ratio %.3f\n",
                median(baselines), median(matched), median(matched) / median(baselines), median(ratios));
    std::printf("better than the baseline: %d of %zu (%.0f %%)\n", better, matched.size(),
                100.0 * better / std::max<size_t>(1, matched.size()));
    std::printf("time per kick: median %.3f s, worst %.3f s\n", median(times),
                *std::max_element(times.begin(), times.end()));
    return 0;
}
