/*
 * Finds the engine parameters whose rendered kick lies closest to a sample. matchKick analyses the
 * sample, scores the factory presets after settling them for it, tries the nearest one with the
 * analysis written in, then refines the winner with an evolution strategy. Evaluator turns each
 * parameter set into audio through renderKick and scores it on several threads, while Search draws
 * positions in 0..1 on the calling thread alone, which valueAt maps to raw values. Its ask and
 * tell alternate, and the best set seen is kept outside the search. The master level is set at the
 * end.
 */
#include "match/Matcher.h"

#include "engine/OfflineRender.h"
#include "match/KickDistance.h"
#include "model/EngineBinding.h"
#include "model/FactoryBank.h"
#include "model/Preset.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <random>
#include <string_view>
#include <thread>

namespace karun::match
{
namespace
{
constexpr std::size_t row(int index)
{
    return static_cast<std::size_t>(index);
}

constexpr int kFixedNote = paramIndex("fixed_note");
constexpr int kBodyTune = paramIndex("l1_tune");
constexpr int kBodyDepth = paramIndex("l1_penv");
constexpr int kBodySweep = paramIndex("l1_ptime");
constexpr int kBodyDecay = paramIndex("l1_decay");
constexpr int kClickDecay = paramIndex("l3_decay");
constexpr int kClickTune = paramIndex("l3_tune");
constexpr int kRumble = paramIndex("rb_amount");
constexpr int kCrush = paramIndex("bc_crush");
constexpr int kDirtRate = paramIndex("bc_rate");
constexpr int kDirtCutoff = paramIndex("bc_cutoff");
constexpr int kWidth = paramIndex("st_width");
constexpr int kDelayTime = paramIndex("st_time");
constexpr int kDelayFeedback = paramIndex("st_feedback");
constexpr int kDelayWet = paramIndex("st_wet");
constexpr int kMaster = paramIndex("master");
// These go into arrays unchecked, so a negative index must stop the build here.
static_assert(kFixedNote >= 0 && kBodyTune >= 0 && kBodyDepth >= 0 && kBodySweep >= 0 && kBodyDecay >= 0 &&
              kClickDecay >= 0 && kClickTune >= 0 && kRumble >= 0 && kCrush >= 0 && kDirtRate >= 0 &&
              kDirtCutoff >= 0 && kWidth >= 0 && kDelayTime >= 0 && kDelayFeedback >= 0 && kDelayWet >= 0 &&
              kMaster >= 0);

// The body's envelope e^(-3 (t/decay)^1.6) is 20 dB down at this share of its decay.
constexpr float kBodyFallPerDecay = 0.847f;
// The click's envelope e^(-t/decay) is 20 dB down after ln 10 decays.
constexpr float kClickFallPerDecay = 2.3026f;
constexpr float kWideSample = 0.05f; // side over mid above which the widener is searched
constexpr double kStartSigma = 0.12;
constexpr int kPopulation = 12;
// 240 samples at 48 kHz. A rendered kick may reach its onset a little after the trigger, and the
// comparison runs from that onset; without the extra samples its end would be filled with zeros.
constexpr double kOnsetSlackSeconds = 0.005;

bool startsWith(const char* id, std::string_view prefix)
{
    return std::string_view(id).substr(0, prefix.size()) == prefix;
}

bool contains(const char* id, std::string_view part)
{
    return std::string_view(id).find(part) != std::string_view::npos;
}

// The continuous controls of the layers, the overdrive and the EQ; the stereo stage only where the
// sample shows width or echoes. Pans and phases barely move a mono spectrum; the rest stay as set.
std::vector<int> searchedRows(const KickAnalysis& a)
{
    std::vector<int> rows;
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto& paramRow = kParamTable[row(i)];
        if (paramRow.kind != ParamKind::Float)
            continue;
        const bool layerOrTone = startsWith(paramRow.id, "l1_") || startsWith(paramRow.id, "l2_") ||
                                 startsWith(paramRow.id, "l3_") || startsWith(paramRow.id, "od_") ||
                                 startsWith(paramRow.id, "eq_");
        if (layerOrTone && !contains(paramRow.id, "_pan") && !contains(paramRow.id, "_phase"))
            rows.push_back(i);
    }
    if (a.stereoWidth > kWideSample)
        rows.push_back(kWidth);
    if (a.hasEchoes)
        for (const int r : { kDelayTime, kDelayFeedback, kDelayWet })
            rows.push_back(r);
    return rows;
}

float clampToRow(int r, float v)
{
    const auto& paramRow = kParamTable[row(r)];
    return std::clamp(v, paramRow.min, paramRow.max);
}

// What the sample shows no sign of stays off; a played kick at full velocity, at the tuned pitch.
void settleForSample(ParamArray& v, const KickAnalysis& a)
{
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto& paramRow = kParamTable[row(i)];
        const bool velocityOrSwitch =
            startsWith(paramRow.id, "vel_") || contains(paramRow.id, "_mute") || contains(paramRow.id, "_solo");
        if (velocityOrSwitch)
            v[row(i)] = paramRow.def;
    }
    // The rows from here to the cutoff have ids outside searchedRows' prefixes, so what is written
    // holds through the whole search.
    v[row(kFixedNote)] = 1.0f;
    v[row(kRumble)] = 0.0f;
    v[row(kCrush)] = 0.0f;
    v[row(kDirtRate)] = kParamTable[row(kDirtRate)].max;
    v[row(kDirtCutoff)] = kParamTable[row(kDirtCutoff)].max;
    // The same threshold as in searchedRows: width is either zeroed here or searched, so a zeroed
    // one cannot drift.
    if (a.stereoWidth <= kWideSample)
        v[row(kWidth)] = 0.0f;
    if (a.hasEchoes)
        v[row(kDelayTime)] = clampToRow(kDelayTime, a.echoSeconds * 1000.0f);
    else
        v[row(kDelayWet)] = 0.0f;
    if (a.endPitchHz > 0.0f)
        v[row(kBodyTune)] = clampToRow(kBodyTune, a.endPitchHz);
}

// The analysis written into the body's sweep and decay and the click's tune and decay.
void applyAnalysis(ParamArray& v, const KickAnalysis& a)
{
    // The depth is in semitones: a fall from 200 Hz to 50 Hz is log2(4) = 2 octaves, so 24. A
    // measure that is zero leaves the preset's value as it was, here and in the steps below.
    if (a.endPitchHz > 0.0f && a.startPitchHz > a.endPitchHz)
        v[row(kBodyDepth)] = clampToRow(kBodyDepth, 12.0f * std::log2(a.startPitchHz / a.endPitchHz));
    if (a.sweepSeconds > 0.0f)
        v[row(kBodySweep)] = clampToRow(kBodySweep, a.sweepSeconds * 1000.0f);
    // The analysis gives the time to fall 20 dB, the row takes the envelope's own decay: 0.4235 s
    // / 0.847 = 0.5 s.
    if (a.bodyDecaySeconds > 0.0f)
        v[row(kBodyDecay)] = clampToRow(kBodyDecay, a.bodyDecaySeconds / kBodyFallPerDecay);
    if (a.transientDecaySeconds > 0.0f)
        v[row(kClickDecay)] = clampToRow(kClickDecay, a.transientDecaySeconds / kClickFallPerDecay);
    if (a.attackBrightnessHz > 0.0f)
        v[row(kClickTune)] = clampToRow(kClickTune, a.attackBrightnessHz);
}

// One sample is enough, as the renderer reports its latency with the audio. Default parameters
// stand for all others, so the figure is taken to depend on the rate alone.
int latencyAt(double sampleRate)
{
    OfflineSettings settings;
    settings.sampleRate = sampleRate;
    return renderOffline(defaultEngineParams(), settings, 1).latency;
}

// Runs fn(0..count-1) on up to `threads` threads; each index is one job, whichever thread takes it.
template <typename Fn>
void runParallel(int count, int threads, Fn&& fn)
{
    // The caller is one of the workers: with 8 threads and 3 jobs, 2 threads are started. With no
    // jobs it runs an empty loop.
    const int workers = std::max(1, std::min(count, threads));
    std::atomic<int> next { 0 };
    auto work = [&]
    {
        for (int i = next++; i < count; i = next++)
            fn(i);
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w)
        pool.emplace_back(work);
    work();
    // The jobs refer to the caller's locals, so none may outlive this call.
    for (auto& t : pool)
        t.join();
}

int threadCount(int requested)
{
    if (requested > 0)
        return requested;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Renders candidates over the target's stretch and scores them.
class Evaluator
{
public:
    Evaluator(const KickSample& sample, const KickAnalysis& a, int threadsToUse, const std::atomic<bool>* cancelFlag)
        : target(monoOf(sample), a.onset, a.length, sample.sampleRate), rate(sample.sampleRate),
          renderLength(a.length + static_cast<int>(kOnsetSlackSeconds * sample.sampleRate)), threads(threadsToUse),
          cancel(cancelFlag)
    {
    }

    double score(const ParamArray& v) const { return target.distance(monoOf(renderKick(v, rate, renderLength))); }

    // Scores of every candidate, in their order; a cancelled job scores infinity.
    std::vector<double> scoreAll(const std::vector<ParamArray>& candidates)
    {
        // Each job writes just its own slot, so the result needs no lock and does not depend on
        // which thread ran it. Infinity stays in the slots a cancel left out, so they can never
        // beat a real score.
        std::vector<double> scores(candidates.size(), std::numeric_limits<double>::infinity());
        std::atomic<int> rendered { 0 };
        runParallel(static_cast<int>(candidates.size()), threads,
                    [&](int i)
                    {
                        if (cancel != nullptr && cancel->load())
                            return;
                        scores[row(i)] = score(candidates[row(i)]);
                        ++rendered;
                    });
        evaluations += rendered.load();
        return scores;
    }

    bool cancelled() const { return cancel != nullptr && cancel->load(); }

    int evaluations = 0;

private:
    KickTarget target;
    double rate;
    int renderLength;
    int threads;
    const std::atomic<bool>* cancel;
};

// A separable CMA-ES over the searched rows' normalised positions, kept inside 0..1.
class Search
{
public:
    // n reads the size before start is moved from. That works since n is declared before mean, and
    // members are initialised in the order of their declaration.
    Search(std::vector<double> start, double startSigma, std::uint64_t seed)
        : n(static_cast<int>(start.size())), mean(std::move(start)), sigma(startSigma), diag(mean.size(), 1.0),
          ps(mean.size(), 0.0), pc(mean.size(), 0.0), rng(seed)
    {
        // The better half, 6 of 12, shapes the update, with weights falling by rank: about 0.40
        // for the best and 0.02 for the sixth.
        const int mu = kPopulation / 2;
        for (int i = 0; i < mu; ++i)
            weights.push_back(std::log(mu + 0.5) - std::log(i + 1.0));
        const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
        double squares = 0.0;
        for (auto& w : weights)
        {
            w /= sum;
            squares += w * w;
        }
        const double dims = n;
        // How many equally weighted points these weights are worth, about 3.7 for 12 candidates.
        // The rates below follow from it and the number of dimensions.
        muEff = 1.0 / squares;
        cs = (muEff + 2.0) / (dims + muEff + 5.0);
        ds = 1.0 + 2.0 * std::max(0.0, std::sqrt((muEff - 1.0) / (dims + 1.0)) - 1.0) + cs;
        cc = (4.0 + muEff / dims) / (dims + 4.0 + 2.0 * muEff / dims);
        // Only a variance per dimension is learned instead of a full matrix, so the two learning
        // rates can be this much larger.
        const double separable = (dims + 2.0) / 3.0;
        c1 = std::min(1.0, separable * 2.0 / ((dims + 1.3) * (dims + 1.3) + muEff));
        // Kept to 1 - c1 so that the old variance in tell never gets a negative weight.
        cmu = std::min(1.0 - c1, separable * 2.0 * (muEff - 2.0 + 1.0 / muEff) / ((dims + 2.0) * (dims + 2.0) + muEff));
        chiN = std::sqrt(dims) * (1.0 - 1.0 / (4.0 * dims) + 1.0 / (21.0 * dims * dims));
    }

    // The next population's positions, clamped into 0..1 for rendering.
    std::vector<std::vector<double>> ask()
    {
        std::normal_distribution<double> normal;
        steps.assign(kPopulation, std::vector<double>(mean.size()));
        std::vector<std::vector<double>> points(kPopulation, std::vector<double>(mean.size()));
        for (int k = 0; k < kPopulation; ++k)
            for (std::size_t d = 0; d < mean.size(); ++d)
            {
                steps[row(k)][d] = std::sqrt(diag[d]) * normal(rng);
                // For example, a mean of 0.95, a sigma of 0.12 and a drawn step of 1 give 1.07,
                // clamped to 1; the step kept is 0.05 / 0.12 = 0.42.
                points[row(k)][d] = std::clamp(mean[d] + sigma * steps[row(k)][d], 0.0, 1.0);
                // The step that was taken, so that the update learns from the clamped point.
                steps[row(k)][d] = (points[row(k)][d] - mean[d]) / sigma;
            }
        return points;
    }

    // Scores must be in the order of the points from the last ask, whose steps are still held.
    // Lower is better.
    void tell(const std::vector<double>& scores)
    {
        std::vector<int> order(scores.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scores[row(a)] < scores[row(b)]; });
        std::vector<double> yw(mean.size(), 0.0);
        for (std::size_t i = 0; i < weights.size(); ++i)
            for (std::size_t d = 0; d < mean.size(); ++d)
                yw[d] += weights[i] * steps[row(order[i])][d];
        // Counted before use: at 0 the damping term below would be zero, and it is a divisor.
        ++generation;
        double psNorm = 0.0;
        for (std::size_t d = 0; d < mean.size(); ++d)
        {
            // The weights sum to 1, so this is the weighted mean of the six best points, in range
            // already apart from rounding.
            mean[d] = std::clamp(mean[d] + sigma * yw[d], 0.0, 1.0);
            // Divided by the old deviation, since diag changes only in the loop below; the path
            // then measures steps on one scale in all dimensions.
            ps[d] = (1.0 - cs) * ps[d] + std::sqrt(cs * (2.0 - cs) * muEff) * yw[d] / std::sqrt(diag[d]);
            psNorm += ps[d] * ps[d];
        }
        psNorm = std::sqrt(psNorm);
        const double damped = std::sqrt(1.0 - std::pow(1.0 - cs, 2.0 * generation));
        // False while the path is unusually long, as when the step size is still growing. pc then
        // takes no new step, and the diag update makes up for the variance this leaves out.
        const bool hs = psNorm / damped < (1.4 + 2.0 / (n + 1.0)) * chiN;
        for (std::size_t d = 0; d < mean.size(); ++d)
        {
            pc[d] = (1.0 - cc) * pc[d] + (hs ? std::sqrt(cc * (2.0 - cc) * muEff) * yw[d] : 0.0);
            double rankMu = 0.0;
            for (std::size_t i = 0; i < weights.size(); ++i)
                rankMu += weights[i] * steps[row(order[i])][d] * steps[row(order[i])][d];
            diag[d] = (1.0 - c1 - cmu) * diag[d] + c1 * (pc[d] * pc[d] + (hs ? 0.0 : cc * (2.0 - cc) * diag[d])) +
                      cmu * rankMu;
        }
        // A path longer than chiN, about the length chance would give, widens the steps and a
        // shorter one narrows them; the cap of 0.5 is half the range.
        sigma *= std::exp((cs / ds) * (psNorm / chiN - 1.0));
        sigma = std::min(sigma, 0.5);
    }

private:
    int n;
    std::vector<double> mean;
    double sigma;
    std::vector<double> diag, ps, pc, weights;
    std::vector<std::vector<double>> steps;
    double muEff = 1, cs = 0, ds = 1, cc = 0, c1 = 0, cmu = 0, chiN = 1;
    int generation = 0;
    std::mt19937_64 rng;
};

float peakOf(const KickSample& s)
{
    float peak = 0.0f;
    for (const auto* channel : { &s.left, &s.right })
        for (const float x : *channel)
            peak = std::max(peak, std::fabs(x));
    return peak;
}
} // namespace

float valueAt(int r, double position)
{
    const auto& paramRow = kParamTable[row(r)];
    const double p = std::clamp(position, 0.0, 1.0);
    // The inverse of positionOf: with a skew of 0.5, position 0.25 becomes 0.25^2 = 0.0625 of the
    // range. Position 0 skips the logarithm.
    const double shaped =
        !(paramRow.skew < 1.0f || paramRow.skew > 1.0f) || p <= 0.0 ? p : std::exp(std::log(p) / paramRow.skew);
    return clampToRow(r, static_cast<float>(paramRow.min + (paramRow.max - paramRow.min) * shaped));
}

double positionOf(int r, float value)
{
    const auto& paramRow = kParamTable[row(r)];
    const double p = std::clamp((static_cast<double>(value) - paramRow.min) / (paramRow.max - paramRow.min), 0.0, 1.0);
    return !(paramRow.skew < 1.0f || paramRow.skew > 1.0f) ? p : std::pow(p, static_cast<double>(paramRow.skew));
}

ParamArray factoryValues(int index)
{
    ParamArray v {};
    for (int i = 0; i < kNumParams; ++i)
        v[row(i)] = kParamTable[row(i)].def;
    for (const auto& [id, value] : buildFactoryPreset(index).values)
        if (const int i = findParamIndex(id.c_str()); i >= 0)
            v[row(i)] = value;
    return v;
}

KickSample renderKick(const ParamArray& values, double sampleRate, int samples)
{
    thread_local OfflineSettings settings;
    settings.sampleRate = sampleRate;
    thread_local double knownRate = 0.0;
    thread_local int latency = 0;
    // Measured again only when a thread changes its rate. knownRate starts at 0, so a thread's
    // first call measures.
    if (knownRate < sampleRate || knownRate > sampleRate)
    {
        latency = latencyAt(sampleRate);
        knownRate = sampleRate;
    }
    // Renders the latency on top and drops it again below, so that index 0 is the trigger and the
    // asked length remains.
    auto audio = renderOffline(makeEngineParams(values.data()), settings, latency + samples);
    KickSample out;
    out.sampleRate = sampleRate;
    out.left.assign(audio.left.begin() + latency, audio.left.end());
    out.right.assign(audio.right.begin() + latency, audio.right.end());
    return out;
}

Baseline factoryBaseline(const KickSample& sample, int threads)
{
    const auto a = analyseKick(sample);
    // An unusable sample returns this as it is: preset 0 at an infinite distance.
    Baseline best { 0, std::numeric_limits<double>::infinity() };
    if (a.problem != SampleProblem::None)
        return best;
    Evaluator evaluator(sample, a, threadCount(threads), nullptr);
    std::vector<ParamArray> presets;
    for (int p = 0; p < kNumFactoryPresets; ++p)
    {
        presets.push_back(factoryValues(p));
        if (a.endPitchHz > 0.0f)
            presets.back()[row(kBodyTune)] = clampToRow(kBodyTune, a.endPitchHz);
    }
    const auto scores = evaluator.scoreAll(presets);
    for (int p = 0; p < kNumFactoryPresets; ++p)
        if (scores[row(p)] < best.distance)
            best = { p, scores[row(p)] };
    return best;
}

MatchResult matchKick(const KickSample& sample, const MatchOptions& options)
{
    MatchResult result;
    result.analysis = analyseKick(sample);
    result.problem = result.analysis.problem;
    if (result.problem != SampleProblem::None)
        return result;
    const auto& a = result.analysis;
    const auto started = std::chrono::steady_clock::now();
    auto outOfTime = [&]
    {
        if (options.secondsLimit <= 0.0)
            return false;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >=
               options.secondsLimit;
    };
    Evaluator evaluator(sample, a, threadCount(options.threads), options.cancel);

    // Starts: every factory preset with the effects the sample lacks switched off and tuned to it.
    std::vector<ParamArray> starts;
    for (int p = 0; p < kNumFactoryPresets; ++p)
    {
        starts.push_back(factoryValues(p));
        settleForSample(starts.back(), a);
    }
    auto scores = evaluator.scoreAll(starts);
    // The first of equal scores. If a cancel came before any render, all are infinite and preset 0
    // is taken.
    const auto nearest = std::min_element(scores.begin(), scores.end()) - scores.begin();
    result.startPreset = static_cast<int>(nearest);
    result.values = starts[row(static_cast<int>(nearest))];
    result.distance = scores[row(static_cast<int>(nearest))];

    // The nearest preset reshaped by the analysis, where that comes closer.
    auto shaped = result.values;
    applyAnalysis(shaped, a);
    if (const double s = evaluator.scoreAll({ shaped })[0]; s < result.distance)
    {
        result.values = shaped;
        result.distance = s;
    }

    const auto rows = searchedRows(a);
    std::vector<double> start;
    for (const int r : rows)
        start.push_back(positionOf(r, result.values[row(r)]));
    Search search(start, kStartSigma, options.seed);
    // Checked between populations, so a started one may pass the time limit, though not the render
    // budget. With 100 presets and the guess, 101 renders are gone: 37 populations of 12 bring
    // 545, and a 38th would pass 550.
    while (evaluator.evaluations + kPopulation <= options.evaluations && !evaluator.cancelled() && !outOfTime())
    {
        const auto points = search.ask();
        // Every candidate starts as a copy of the best set, so the rows outside the search keep
        // their settled values.
        std::vector<ParamArray> candidates(points.size(), result.values);
        for (std::size_t k = 0; k < points.size(); ++k)
            for (std::size_t d = 0; d < rows.size(); ++d)
                candidates[k][row(rows[d])] = valueAt(rows[d], points[k][d]);
        scores = evaluator.scoreAll(candidates);
        // A cancelled batch can hold infinite scores for jobs that never ran, which say nothing
        // about their points, so the whole batch is dropped.
        if (evaluator.cancelled())
            break;
        search.tell(scores);
        for (std::size_t k = 0; k < scores.size(); ++k)
            if (scores[k] < result.distance)
            {
                result.distance = scores[k];
                result.values = candidates[k];
            }
    }
    result.cancelled = evaluator.cancelled();

    // The master level is the last gain in the chain: it brings the kick to the sample's peak.
    const float rendered = peakOf(renderKick(result.values, sample.sampleRate, a.onset + a.length));
    // The distance divides each kick by its RMS, so the search is blind to overall gain and the
    // distance is not measured again after this. A sample peak of 0.8 against a rendered 0.4 adds
    // 20 log10(2) = 6 dB.
    const float wanted = peakOf(sample);
    if (rendered > 0.0f && wanted > 0.0f)
        result.values[row(kMaster)] =
            clampToRow(kMaster, result.values[row(kMaster)] + 20.0f * std::log10(wanted / rendered));
    result.evaluations = evaluator.evaluations;
    return result;
}
} // namespace karun::match
