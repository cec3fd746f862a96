/*
 * Measures a recorded kick: pitch sweep, body and transient decay, attack colour, stereo width and
 * the first echo. analyseKick refuses unusable input with a problem code, mixes to mono, finds
 * onset and length, then hands one KickAnalysis to the helpers, which take their starting point
 * from it and add their results. The order matters: the settled pitch from trackPitch sets both
 * the low-pass and the frame size of the body envelope, and the length is cut to the match window
 * only after everything has been measured.
 */
#include "match/KickAnalysis.h"

#include "match/Fft.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace karun::match
{
namespace
{
constexpr float kOnsetFraction = 0.03f;
constexpr double kEnvelopeSeconds = 0.002;
constexpr float kLengthFloor = 1e-3f; // -60 dB of the loudest envelope frame ends the kick
constexpr double kPitchLowpassHz = 900.0;
constexpr double kBodyLowpassPerPitch = 2.5; // the body's band reaches this many times the settled pitch
constexpr double kTransientHighpassHz = 2000.0;
constexpr float kDecayFall = 0.1f;        // -20 dB
constexpr float kPitchTrackFloor = 0.01f; // crossings count while the band is within 40 dB of its peak
constexpr double kSettledFromSeconds = 0.08;
// Pitches less than this above the settled one (about 7 %) stay out of the sweep fit, where the
// log of a tiny or negative distance would swamp or break it.
constexpr double kSweepFitFloorOctaves = 0.1;
constexpr double kAttackSeconds = 0.02;
constexpr double kEchoFrameSeconds = 0.01;
constexpr float kEchoRiseDb = 9.0f;
constexpr float kEchoRangeDb = 40.0f;
constexpr double kMinEchoSeconds = 0.04;
constexpr double kPi = 3.141592653589793;

std::size_t at(long i)
{
    return static_cast<std::size_t>(i);
}

// RBJ low or high pass, run twice for a steeper band edge.
std::vector<float> filtered(const std::vector<float>& in, double rate, double cutoff, bool highPass)
{
    // The cap at 0.45 of the rate keeps w below π when the rate is low for the requested cutoff.
    const double w = 2.0 * kPi * std::min(cutoff, 0.45 * rate) / rate;
    const double alpha = std::sin(w) / (2.0 * 0.7071067811865476);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    const double b1 = (highPass ? -(1.0 + c) : (1.0 - c)) / a0;
    const double b0 = (highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0) / a0;
    const double a1 = -2.0 * c / a0;
    const double a2 = (1.0 - alpha) / a0;
    std::vector<float> out(in);
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each pass starts from silence. One pass is 3 dB down at the cutoff, so the pair is 6 dB
        // down there.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto& s : out)
        {
            const double x = s;
            const double y = b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            s = static_cast<float>(y);
        }
    }
    return out;
}

// RMS over consecutive frames of `frame` samples from `from` on, `count` samples in all.
std::vector<float> rmsFrames(const std::vector<float>& x, int from, int count, int frame)
{
    std::vector<float> env;
    for (int start = from; start < from + count; start += frame)
    {
        // The last frame may be short and is averaged over its own samples: 250 samples in frames
        // of 96 give 96, 96 and 58. frame must be at least 1, or the loop would not advance.
        const int end = std::min(from + count, start + frame);
        double sum = 0.0;
        for (int i = start; i < end; ++i)
            sum += static_cast<double>(x[at(i)]) * x[at(i)];
        env.push_back(static_cast<float>(std::sqrt(sum / std::max(1, end - start))));
    }
    return env;
}

// Seconds from the envelope's peak until it first falls below kDecayFall of it.
float decayTime(const std::vector<float>& env, double frameSeconds)
{
    if (env.empty())
        return 0.0f;
    const auto peakAt = std::max_element(env.begin(), env.end());
    // An envelope that never falls that far gives end(), so the result is then the time from the
    // peak to the end of the envelope.
    const auto below = std::find_if(peakAt, env.end(), [&](float v) { return v < *peakAt * kDecayFall; });
    return static_cast<float>(static_cast<double>(below - peakAt) * frameSeconds);
}

// Takes a copy because nth_element reorders it. An even count gives the upper of the two middle
// values: 50, 52, 54, 60 gives 54.
float median(std::vector<float> v)
{
    if (v.empty())
        return 0.0f;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Needs sampleRate, onset and length set. Without two usable crossings it returns before writing
// any pitch, and analyseKick then works with 50 Hz.
void trackPitch(const std::vector<float>& mono, KickAnalysis& a)
{
    const auto low = filtered(mono, a.sampleRate, kPitchLowpassHz, false);
    float lowPeak = 0.0f;
    for (int i = a.onset; i < a.onset + a.length; ++i)
        lowPeak = std::max(lowPeak, std::fabs(low[at(i)]));
    // Half periods between zero crossings, while the band is loud enough to trust them.
    std::vector<float> times, pitches;
    double lastCrossing = -1.0;
    float sinceCrossing = 0.0f;
    for (int i = a.onset + 1; i < a.onset + a.length; ++i)
    {
        const float x0 = low[at(i - 1)], x1 = low[at(i)];
        sinceCrossing = std::max(sinceCrossing, std::fabs(x1));
        // Zero counts as positive, so a sample of exactly 0 cannot make two crossings, and x0 - x1
        // below is never 0.
        if ((x0 < 0.0f) == (x1 < 0.0f))
            continue;
        // Linear interpolation between the samples: x0 = 0.3 and x1 = -0.1 put the crossing 0.75
        // of a sample after i - 1.
        const double t = (i - 1 - a.onset + x0 / (x0 - x1)) / a.sampleRate;
        if (lastCrossing >= 0.0 && sinceCrossing >= lowPeak * kPitchTrackFloor)
        {
            times.push_back(static_cast<float>(0.5 * (t + lastCrossing)));
            // Crossings 10 ms apart are half a period, so 0.5 / 0.01 = 50 Hz, dated at their
            // midpoint.
            pitches.push_back(static_cast<float>(0.5 / (t - lastCrossing)));
        }
        // Moves on even when the half period was too quiet to keep, so the next one is not
        // measured across the gap.
        lastCrossing = t;
        sinceCrossing = 0.0f;
    }
    if (pitches.empty())
        return;

    std::vector<float> settled;
    for (std::size_t k = 0; k < pitches.size(); ++k)
        if (times[k] >= kSettledFromSeconds)
            settled.push_back(pitches[k]);
    // A kick with no late crossings uses its last third instead: 7 pitches give the last 3, and a
    // single pitch gives itself.
    if (settled.empty())
        settled.assign(pitches.begin() + static_cast<long>(pitches.size() * 2 / 3), pitches.end());
    a.endPitchHz = median(settled);

    // The sweep's exponent falls as e^(-t/sweep): a straight line in log, fitted over the crossings
    // that still sit clearly above the settled pitch.
    a.startPitchHz = pitches.front();
    double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
    for (std::size_t k = 0; k < pitches.size(); ++k)
    {
        const double octaves = std::log2(pitches[k] / a.endPitchHz);
        if (octaves < kSweepFitFloorOctaves)
            continue;
        const double y = std::log(octaves);
        n += 1;
        st += times[k];
        sy += y;
        stt += static_cast<double>(times[k]) * times[k];
        sty += times[k] * y;
    }
    // Zero when all times coincide, which leaves the slope undefined.
    const double spread = n * stt - st * st;
    if (n >= 3 && spread > 0.0)
    {
        const double slope = (n * sty - st * sy) / spread;
        const double intercept = (sy - slope * st) / n;
        // Only a falling line describes a sweep; otherwise the first measured pitch stays as the
        // start. The intercept extends the line back to the onset: 2 octaves there over a settled
        // 50 Hz give 200 Hz.
        if (slope < 0.0)
        {
            a.sweepSeconds = static_cast<float>(-1.0 / slope);
            a.startPitchHz = static_cast<float>(a.endPitchHz * std::exp2(std::exp(intercept)));
        }
    }
}

void analyseAttack(const std::vector<float>& mono, KickAnalysis& a)
{
    int size = 256;
    // Doubling keeps the power of two PairFft needs and covers at least the attack time: at 48
    // kHz, 960 samples become 1024.
    while (size < static_cast<int>(kAttackSeconds * a.sampleRate))
        size *= 2;
    std::vector<float> frame(at(size), 0.0f), mag(at(size / 2 + 1));
    // Hann window from the onset; if the sample ends early, the rest of the frame stays zero.
    for (int i = 0; i < size && a.onset + i < static_cast<int>(mono.size()); ++i)
        frame[at(i)] = mono[at(a.onset + i)] * static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * i / size));
    PairFft fft(size);
    fft.magnitudes(frame.data(), nullptr, mag.data(), nullptr);
    const double binHz = a.sampleRate / size;
    const int lo = static_cast<int>(kTransientHighpassHz / binHz);
    const int hi = std::min(size / 2, static_cast<int>(16000.0 / binHz));
    double weighted = 0.0, total = 0.0, logSum = 0.0;
    for (int k = lo; k <= hi; ++k)
    {
        // The tiny offset keeps the log finite for an empty bin and the total above zero.
        const double p = static_cast<double>(mag[at(k)]) * mag[at(k)] + 1e-20;
        weighted += p * k * binHz;
        total += p;
        logSum += std::log(p);
    }
    const int count = std::max(1, hi - lo + 1);
    a.attackBrightnessHz = static_cast<float>(weighted / total);
    // Geometric over arithmetic mean of the bin powers: 1 for a flat spectrum, near 0 for a single
    // tone. Powers 1 and 4 give 2 / 2.5 = 0.8.
    a.attackNoisiness = static_cast<float>(std::exp(logSum / count) / (total / count));
}

void findEchoes(const std::vector<float>& mono, KickAnalysis& a)
{
    const int frame = std::max(1, static_cast<int>(kEchoFrameSeconds * a.sampleRate));
    // Runs to the end of the sample rather than to a.length, so echoes after the kick has died
    // away are seen too.
    const auto env = rmsFrames(mono, a.onset, static_cast<int>(mono.size()) - a.onset, frame);
    if (env.empty())
        return;
    const auto peakAt = std::max_element(env.begin(), env.end());
    const float peakDb = 20.0f * std::log10(*peakAt + 1e-12f);
    float lowestDb = peakDb;
    for (auto it = peakAt; it != env.end(); ++it)
    {
        const float db = 20.0f * std::log10(*it + 1e-12f);
        lowestDb = std::min(lowestDb, db);
        const double seconds = static_cast<double>(it - peakAt) * kEchoFrameSeconds;
        // The rise is measured from the lowest level since the peak: after a dip to -30 dB
        // relative to the peak, a frame at -21 dB qualifies.
        if (seconds >= kMinEchoSeconds && db - lowestDb >= kEchoRiseDb && db > peakDb - kEchoRangeDb)
        {
            // The echo's own peak, a few frames on.
            auto top = it;
            while (top + 1 != env.end() && *(top + 1) > *top)
                ++top;
            a.hasEchoes = true;
            a.echoSeconds = static_cast<float>(static_cast<double>(top - peakAt) * kEchoFrameSeconds);
            return;
        }
    }
}
} // namespace

std::vector<float> monoOf(const KickSample& sample)
{
    std::vector<float> mono(sample.left);
    // Channels of different lengths are not mixed; the left one is then used alone.
    if (sample.right.size() == sample.left.size())
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = 0.5f * (sample.left[i] + sample.right[i]);
    return mono;
}

// Returns the index of the first sample reaching 3 % of the peak (about -30 dB), or -1 for
// silence. peak is written in both cases.
int findOnset(const std::vector<float>& mono, float& peak)
{
    peak = 0.0f;
    for (const float s : mono)
        peak = std::max(peak, std::fabs(s));
    if (!(peak >= kSilentPeak))
        return -1;
    for (std::size_t i = 0; i < mono.size(); ++i)
        if (std::fabs(mono[i]) >= peak * kOnsetFraction)
            return static_cast<int>(i);
    return -1;
}

KickAnalysis analyseKick(const KickSample& sample)
{
    KickAnalysis a;
    a.sampleRate = sample.sampleRate;
    // Written as a negated range so that a NaN rate is refused as well.
    if (!(sample.sampleRate >= kMinSampleRate && sample.sampleRate <= kMaxSampleRate))
    {
        a.problem = SampleProblem::UnsupportedRate;
        return a;
    }
    if (static_cast<double>(sample.left.size()) > kMaxSampleSeconds * sample.sampleRate)
    {
        a.problem = SampleProblem::TooLong;
        return a;
    }
    auto mono = monoOf(sample);
    // Must come before the filters: they feed their output back, so one NaN or infinity would
    // spoil every later sample.
    for (auto& s : mono)
        if (!std::isfinite(s))
            s = 0.0f;
    a.onset = findOnset(mono, a.peak);
    if (a.onset < 0)
    {
        a.problem = SampleProblem::Silent;
        return a;
    }

    const int envFrame = std::max(1, static_cast<int>(kEnvelopeSeconds * a.sampleRate));
    const int available = static_cast<int>(mono.size()) - a.onset;
    const auto env = rmsFrames(mono, a.onset, available, envFrame);
    const float loudest = *std::max_element(env.begin(), env.end());
    int lastLoud = 0;
    // Keeps the last loud frame, not the first quiet one, so a gap inside the sound does not end
    // it.
    for (std::size_t k = 0; k < env.size(); ++k)
        if (env[k] >= loudest * kLengthFloor)
            lastLoud = static_cast<int>(k);
    // The decays are read over the whole sound; the match compares its first kMaxMatchSeconds.
    const int sound = std::min(available, (lastLoud + 1) * envFrame);
    if (sound < static_cast<int>(kMinKickSeconds * a.sampleRate))
    {
        a.problem = SampleProblem::TooShort;
        return a;
    }
    a.length = sound;

    trackPitch(mono, a);
    const double pitch = a.endPitchHz > 0.0f ? a.endPitchHz : 50.0;
    const auto body = filtered(mono, a.sampleRate, kBodyLowpassPerPitch * pitch, false);
    const auto highs = filtered(mono, a.sampleRate, kTransientHighpassHz, true);
    const int fineFrame = std::max(1, envFrame / 2);
    // A frame of the body spans a whole period, or its RMS would follow the waveform.
    const int bodyFrame = std::max(envFrame, static_cast<int>(a.sampleRate / pitch));
    const auto bodyEnv = rmsFrames(body, a.onset, a.length, bodyFrame);
    const auto highEnv = rmsFrames(highs, a.onset, a.length, fineFrame);
    a.bodyDecaySeconds = decayTime(bodyEnv, static_cast<double>(bodyFrame) / a.sampleRate);
    a.transientDecaySeconds = decayTime(highEnv, static_cast<double>(fineFrame) / a.sampleRate);
    const float bodyPeak = *std::max_element(bodyEnv.begin(), bodyEnv.end());
    const float highPeak = *std::max_element(highEnv.begin(), highEnv.end());
    a.transientToBodyDb = 20.0f * std::log10((highPeak + 1e-9f) / (bodyPeak + 1e-9f));
    analyseAttack(mono, a);

    if (sample.right.size() == sample.left.size())
    {
        double mid = 0.0, side = 0.0;
        for (int i = a.onset; i < a.onset + a.length; ++i)
        {
            const double m = 0.5 * (sample.left[at(i)] + sample.right[at(i)]);
            const double s = 0.5 * (sample.left[at(i)] - sample.right[at(i)]);
            mid += m * m;
            side += s * s;
        }
        // Identical channels give 0 and a sound in one channel alone gives 1; the floor on mid
        // covers channels that cancel.
        a.stereoWidth = static_cast<float>(std::sqrt(side / std::max(mid, 1e-20)));
    }
    findEchoes(mono, a);
    a.length = std::min(sound, static_cast<int>(kMaxMatchSeconds * a.sampleRate));
    return a;
}

// Returns string literals, so the caller frees nothing; None and values outside the enum's listed
// cases give an empty text.
const char* problemText(SampleProblem problem)
{
    switch (problem)
    {
        case SampleProblem::None:
            return "";
        case SampleProblem::Silent:
            return "silent";
        case SampleProblem::TooShort:
            return "too short";
        case SampleProblem::TooLong:
            return "too long";
        case SampleProblem::UnsupportedRate:
            return "unsupported sample rate";
    }
    return "";
}
} // namespace karun::match
