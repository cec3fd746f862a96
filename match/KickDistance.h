#pragma once

#include <vector>

namespace karun::match
{
// The matcher's distance between two kicks, in dB: the mean of four terms, each a mean absolute
// difference of levels in dB floored at kFloorDb, on both kicks aligned at their onsets, each divided
// by its RMS over the target's length:
// - three log-magnitude spectrograms (Hann frames of 256, 1024 and 4096 samples at 48 kHz, the same
//   durations at other rates, half overlapping), each bin weighted by 1 / max(f, 30 Hz) so that every
//   octave above 30 Hz counts alike, up to 20 kHz;
// - the RMS envelope in 2 ms frames.
// 0 for identical kicks; a quiet tail meets the floor in both and adds nothing.
constexpr float kFloorDb = -60.0f;

class KickTarget
{
public:
    // `length` samples of `mono` from `onset` on.
    KickTarget(const std::vector<float>& mono, int onset, int length, double sampleRate);

    // From the candidate's own onset over the target's length. Safe to call from many threads.
    double distance(const std::vector<float>& candidateMono) const;

    int length() const { return samples; }
    double sampleRate() const { return rate; }

private:
    struct Resolution
    {
        int size = 0;
        int frames = 0;
        int bins = 0; // compared, from 0
        std::vector<float> weights;
        std::vector<float> levels; // frames × bins, dB
    };

    // The aligned, normalised candidate's spectrogram and envelope, compared with the target's.
    double compare(const std::vector<float>& aligned) const;
    void levelsOf(const std::vector<float>& aligned, const Resolution& r, std::vector<float>& out) const;
    void envelopeOf(const std::vector<float>& aligned, std::vector<float>& out) const;

    int samples = 0;
    double rate = 48000.0;
    int envelopeFrame = 0;
    std::vector<Resolution> resolutions;
    std::vector<float> envelope; // dB
};

// `length` samples of `mono` from `onset` on (zeros past its end), scaled to an RMS of 1.
std::vector<float> alignedAndNormalised(const std::vector<float>& mono, int onset, int length);
} // namespace karun::match
