/*
 * Checks the analysis and matching of kick samples against sounds whose answer is known
 * beforehand. Synthetic sine kicks with chosen pitch, sweep and decay go through analyseKick,
 * whose onset and length then place the KickTarget in the distance test. Kicks rendered from known
 * parameter values go through matchKick, and the result is judged by distance, by the values found
 * and by rendering them again. Samples that cannot be matched must give the same problem from both
 * entry points.
 */
#include "match/KickDistance.h"
#include "match/Matcher.h"
#include "model/Preset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace karun;
using namespace karun::match;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.141592653589793;

// A sine kick as the body draws one: pitch end·2^(depth/12·e^(-t/sweep)), level e^(-3 (t/decay)^1.6),
// after `silence` seconds of nothing.
KickSample sineKick(float endHz, float depthSt, float sweepMs, float decaySeconds, double silence = 0.01)
{
    // The right channel stays empty, which stands for a mono kick: the analysis test expects a
    // stereo width of exactly 0 for it.
    KickSample s;
    s.sampleRate = kRate;
    // The default 0.01 s gives 480 zero samples at 48 kHz, the onset that the analysis must find
    // again.
    const int lead = static_cast<int>(silence * kRate);
    s.left.assign(static_cast<size_t>(lead), 0.0f);
    double phase = 0.0;
    for (int i = 0; i < static_cast<int>(1.2 * kRate); ++i)
    {
        const double t = i / kRate;
        const double hz = endHz * std::exp2(depthSt / 12.0 * std::exp(-t / (sweepMs * 1e-3)));
        // The phase is summed sample by sample because the pitch moves. Taking the sine of 2π·hz·t
        // instead would add the pitch's rate of change to the frequency heard.
        phase += 2.0 * kPi * hz / kRate;
        s.left.push_back(static_cast<float>(0.8 * std::exp(-3.0 * std::pow(t / decaySeconds, 1.6)) * std::sin(phase)));
    }
    return s;
}

// A KARUN kick away from every factory preset: a long, low, dark body with a bright, noisy click.
ParamArray knownSound()
{
    // Ids not listed below keep the value of factory preset 0. The matcher test relies on that for
    // bc_crush, which it expects to come back as 0, as well as on the zeros written here for
    // st_wet and rb_amount.
    auto v = factoryValues(0);
    const std::pair<const char*, float> settings[] = {
        { "l1_tune", 41.0f }, { "l1_penv", 30.0f },   { "l1_ptime", 60.0f }, { "l1_decay", 0.9f },
        { "l2_vol", 0.2f },   { "l3_tune", 7000.0f }, { "l3_color", 0.9f },  { "l3_vol", 0.8f },
        { "eq_high", 6.0f },  { "st_wet", 0.0f },     { "st_width", 0.0f },  { "rb_amount", 0.0f }
    };
    for (const auto& [id, value] : settings)
        v[static_cast<size_t>(paramIndex(id))] = value;
    return v;
}

// Holds the search to 300 evaluations. Tests that need more, or a way to cancel, change the
// returned options before the call.
MatchOptions smallBudget(int threads, std::uint64_t seed = 1)
{
    MatchOptions o;
    o.threads = threads;
    o.seed = seed;
    o.evaluations = 300;
    return o;
}
} // namespace

TEST(KickAnalysis, ReadsPitchSweepAndDecayOfSyntheticKicks)
{
    struct Case
    {
        float endHz, depthSt, sweepMs, decaySeconds;
    };
    // A depth of 24 semitones over 50 Hz starts the sweep at 50·2^2 = 200 Hz, and 36 over 40 Hz
    // starts it at 320 Hz. The last case has no sweep, so its pitch stays at 55 Hz.
    const Case cases[] = { { 50.0f, 24.0f, 30.0f, 0.5f },
                           { 40.0f, 36.0f, 15.0f, 1.0f },
                           { 70.0f, 12.0f, 60.0f, 0.25f },
                           { 55.0f, 0.0f, 30.0f, 0.4f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.endHz << " Hz, " << c.depthSt << " st, " << c.sweepMs << " ms, "
                                        << c.decaySeconds << " s");
        const auto a = analyseKick(sineKick(c.endHz, c.depthSt, c.sweepMs, c.decaySeconds));
        ASSERT_EQ(a.problem, SampleProblem::None);
        EXPECT_NEAR(a.onset, static_cast<int>(0.01 * kRate), 5);
        EXPECT_NEAR(a.endPitchHz, c.endHz, 0.04 * c.endHz);
        // Turns the ratio of the two pitches back into semitones: 200 Hz over 50 Hz is 12·log2(4)
        // = 24.
        EXPECT_NEAR(12.0f * std::log2(a.startPitchHz / a.endPitchHz), c.depthSt, 3.0f);
        // With no depth there is no sweep whose time could be measured, so the flat case skips
        // this check.
        if (c.depthSt > 0.0f)
        {
            EXPECT_NEAR(a.sweepSeconds * 1000.0f, c.sweepMs, 0.3f * c.sweepMs);
        }
        // 20 dB down at 0.847 of the decay.
        EXPECT_NEAR(a.bodyDecaySeconds, 0.847f * c.decaySeconds, 0.1f * c.decaySeconds);
        EXPECT_FALSE(a.hasEchoes);
        EXPECT_FLOAT_EQ(a.stereoWidth, 0.0f);
    }
}

TEST(KickAnalysis, FindsEchoesAndWidth)
{
    // The decay is short so that the kick is about 79 dB down when its echo starts at 0.3 s, which
    // keeps the two apart.
    auto s = sineKick(50.0f, 24.0f, 30.0f, 0.15f);
    const int delay = static_cast<int>(0.3 * kRate);
    auto echoed = s.left;
    // The echo is added from the dry signal and not from the buffer being written, so there is one
    // repeat at half level, 14400 samples later, and no train of repeats.
    for (size_t i = 0; i + static_cast<size_t>(delay) < echoed.size(); ++i)
        echoed[i + static_cast<size_t>(delay)] += 0.5f * s.left[i];
    KickSample stereo { echoed, echoed, kRate };
    // Halving every second sample makes the right channel differ in content from the left, not
    // just in level.
    for (size_t i = 0; i < stereo.right.size(); i += 2)
        stereo.right[i] *= 0.5f;
    const auto a = analyseKick(stereo);
    EXPECT_TRUE(a.hasEchoes);
    EXPECT_NEAR(a.echoSeconds, 0.3f, 0.02f);
    EXPECT_GT(a.stereoWidth, 0.1f);
}

TEST(KickAnalysis, NamesWhatCannotBeMatched)
{
    struct Case
    {
        const char* what;
        KickSample sample;
        SampleProblem problem;
    };
    // Without leading silence the 960 samples kept are all kick, so the length alone is at fault.
    auto shortKick = sineKick(50.0f, 24.0f, 10.0f, 0.5f, 0.0);
    shortKick.left.resize(static_cast<size_t>(0.02 * kRate));
    // Each sample is meant to break one rule. The 8 kHz one lasts a full second and is loud, and
    // the 11 s one must be named for its length although its rate is 22050 Hz.
    const Case cases[] = {
        { "silent", { std::vector<float>(48000, 0.0f), {}, kRate }, SampleProblem::Silent },
        { "only noise floor", { std::vector<float>(48000, 1e-5f), {}, kRate }, SampleProblem::Silent },
        { "20 ms", shortKick, SampleProblem::TooShort },
        { "11 s", { std::vector<float>(11 * 22050, 0.5f), {}, 22050.0 }, SampleProblem::TooLong },
        { "8 kHz", { std::vector<float>(8000, 0.5f), {}, 8000.0 }, SampleProblem::UnsupportedRate },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(analyseKick(c.sample).problem, c.problem);
        EXPECT_EQ(matchKick(c.sample).problem, c.problem);
    }
}

TEST(KickDistance, IgnoresLevelAndLeadingSilenceButNotShape)
{
    const auto kick = sineKick(50.0f, 24.0f, 30.0f, 0.5f);
    const auto a = analyseKick(kick);
    const KickTarget target(kick.left, a.onset, a.length, kRate);
    EXPECT_NEAR(target.distance(kick.left), 0.0, 1e-9);

    // The same kick starts 90 ms later at a quarter of the level, about 12 dB down. distance gets
    // the whole buffer and no onset, so it has to allow for both by itself.
    auto quieterLater = sineKick(50.0f, 24.0f, 30.0f, 0.5f, 0.1);
    for (auto& s : quieterLater.left)
        s *= 0.25f;
    EXPECT_LT(target.distance(quieterLater.left), 0.05);

    // The bounds set a scale: below 0.05 for the same shape, above 1 for a pitch about 3 semitones
    // up or a shorter decay, and above 10 for silence.
    const auto higher = sineKick(60.0f, 24.0f, 30.0f, 0.5f);
    const auto shorter = sineKick(50.0f, 24.0f, 30.0f, 0.3f);
    EXPECT_GT(target.distance(higher.left), 1.0);
    EXPECT_GT(target.distance(shorter.left), 1.0);
    EXPECT_GT(target.distance(std::vector<float>(kick.left.size(), 0.0f)), 10.0);
}

TEST(Matcher, SameSeedGivesTheSameSoundOnAnyNumberOfThreads)
{
    // A short stretch keeps the single-threaded run quick.
    const auto kick = renderKick(knownSound(), 44100.0, 17640);
    // The results are compared exactly, floats included, so the order in which threads finish must
    // not influence any value, nor how many evaluations are counted.
    const auto one = matchKick(kick, smallBudget(1));
    const auto many = matchKick(kick, smallBudget(5));
    EXPECT_EQ(one.values, many.values);
    EXPECT_EQ(one.distance, many.distance);
    EXPECT_EQ(one.evaluations, many.evaluations);
    // A second seed has to lead elsewhere. Otherwise the equalities above would also hold for a
    // search that ignores its seed.
    const auto otherSeed = matchKick(kick, smallBudget(5, 2));
    EXPECT_NE(otherSeed.values, one.values);
}

TEST(Matcher, KarunKickComesMuchCloserThanTheBestFactoryPreset)
{
    const auto kick = renderKick(knownSound(), kRate, static_cast<int>(kRate));
    const auto baseline = factoryBaseline(kick);
    auto options = smallBudget(0);
    // The small budget is replaced by the default one, since this test judges how good the match
    // is.
    options.evaluations = kDefaultEvaluations;
    const auto result = matchKick(kick, options);
    ASSERT_EQ(result.problem, SampleProblem::None);
    // The match must be at least 15% closer: against a baseline of 4.0 it has to come in below
    // 3.4.
    EXPECT_LT(result.distance, 0.85 * baseline.distance) << "baseline " << baseline.distance;
    // What the sample lacks stays off, and the level comes back to the sample's.
    EXPECT_EQ(result.values[static_cast<size_t>(paramIndex("st_wet"))], 0.0f);
    EXPECT_EQ(result.values[static_cast<size_t>(paramIndex("rb_amount"))], 0.0f);
    EXPECT_EQ(result.values[static_cast<size_t>(paramIndex("bc_crush"))], 0.0f);
    const auto again = renderKick(result.values, kRate, static_cast<int>(kRate));
    float want = 0.0f, got = 0.0f;
    for (size_t i = 0; i < kick.left.size(); ++i)
    {
        want = std::max(want, std::fabs(kick.left[i]));
        got = std::max(got, std::fabs(again.left[i]));
    }
    // Compares the peaks of the two renders: within 0.5 dB means a ratio between about 0.944 and
    // 1.059.
    EXPECT_NEAR(20.0f * std::log10(got / want), 0.0f, 0.5f);
}

TEST(Matcher, StopsWhenCancelled)
{
    const auto kick = renderKick(knownSound(), kRate, static_cast<int>(kRate));
    // The flag is set before the call, so the search must look at it before its first evaluation
    // for the count to stay 0. The options hold only its address, so it has to outlive the call.
    std::atomic<bool> cancel { true };
    auto options = smallBudget(2);
    options.cancel = &cancel;
    const auto result = matchKick(kick, options);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.evaluations, 0);
}
