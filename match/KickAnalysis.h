#pragma once

#include <vector>

namespace karun::match
{
// A decoded sample: one channel (right empty) or two, at its own rate.
struct KickSample
{
    std::vector<float> left, right;
    double sampleRate = 48000.0;
};

// Why a sample cannot be matched.
enum class SampleProblem
{
    None,
    Silent,
    TooShort,
    TooLong,
    UnsupportedRate
};

// The limits a sample must keep, and the stretch of it that the match compares.
constexpr double kMinKickSeconds = 0.03;   // of sound from the onset
constexpr double kMaxSampleSeconds = 10.0; // a longer file is a loop or a song, not one kick
constexpr double kMaxMatchSeconds = 0.6;   // later tails weigh little and cost every render
constexpr double kMinSampleRate = 22050.0;
constexpr double kMaxSampleRate = 192000.0;
constexpr float kSilentPeak = 1e-4f; // -80 dBFS

// What the sample shows, in the synth's own terms where it has them.
struct KickAnalysis
{
    SampleProblem problem = SampleProblem::None;
    double sampleRate = 48000.0;
    int onset = 0;  // first sample of the kick
    int length = 0; // samples from the onset that the match compares
    float peak = 0.0f;
    // The fundamental: pitch at the start and once settled, and the time constant of the sweep
    // between them in the exponent (pitch = end · 2^(depth · e^(-t/sweep))).
    float startPitchHz = 0.0f;
    float endPitchHz = 0.0f;
    float sweepSeconds = 0.0f;
    // Time from the peak until the low body, and the high transient, fall 20 dB.
    float bodyDecaySeconds = 0.0f;
    float transientDecaySeconds = 0.0f;
    float transientToBodyDb = 0.0f; // level of the attack's highs against the body's peak
    float attackNoisiness = 0.0f;   // spectral flatness of the attack's highs, 0 tonal .. 1 noise
    float attackBrightnessHz = 0.0f;
    float stereoWidth = 0.0f; // side RMS over mid RMS
    bool hasEchoes = false;
    float echoSeconds = 0.0f;
};

// The first sample at or above kOnsetFraction of the peak of `mono`, or -1 when it is silent.
int findOnset(const std::vector<float>& mono, float& peak);

// The channels' mean.
std::vector<float> monoOf(const KickSample& sample);

KickAnalysis analyseKick(const KickSample& sample);

const char* problemText(SampleProblem problem);
} // namespace karun::match
