/*
 * Scores how far a rendered kick is from a sample, in dB, over several time and frequency
 * resolutions. The KickTarget constructor fixes frame sizes and weights, then stores the aligned
 * sample's spectrograms and envelope once. A call to distance finds the candidate's onset, cuts
 * and scales it with alignedAndNormalised, and compare builds the same tables for it and averages
 * the differences. Both sides go through levelsOf and envelopeOf, so their tables match entry for
 * entry. Working buffers live per thread, which leaves the target unchanged while it is compared.
 */
#include "match/KickDistance.h"

#include "match/Fft.h"
#include "match/KickAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace karun::match
{
namespace
{
constexpr int kFrameSizesAt48k[] = { 256, 1024, 4096 };
constexpr double kReferenceRate = 48000.0;
constexpr double kEnvelopeSeconds = 0.002;
constexpr double kWeightFloorHz = 30.0;
constexpr double kTopHz = 20000.0;
constexpr double kPi = 3.141592653589793;

std::size_t at(long i)
{
    return static_cast<std::size_t>(i);
}

// The 1e-12 keeps the logarithm finite for a zero amplitude: that gives -240 dB, which the floor
// lifts to -60.
float toDb(double amplitude)
{
    return std::max(kFloorDb, static_cast<float>(20.0 * std::log10(amplitude + 1e-12)));
}

// Doubles from 64 until 1.5 times the size reaches n, so a size holds for rates around its own:
// 4096 at 48 kHz and at 44.1 kHz (n = 3763), 8192 at 96 kHz.
int powerOfTwoNear(double n)
{
    int p = 64;
    while (p * 1.5 < n)
        p *= 2;
    return p;
}

// Each thread keeps its transforms and windows across calls.
struct Scratch
{
    std::vector<std::unique_ptr<PairFft>> ffts;
    std::vector<std::vector<float>> windows;
    std::vector<float> a, b, magA, magB, levels, envelope;

    // Windows and transforms share an index, so both vectors must grow together. The window
    // pointer refers into a vector that a new size may move; use it before asking for another
    // size.
    PairFft& fft(int size, const std::vector<float>*& window)
    {
        for (std::size_t k = 0; k < ffts.size(); ++k)
            if (ffts[k]->size() == size)
            {
                window = &windows[k];
                return *ffts[k];
            }
        ffts.push_back(std::make_unique<PairFft>(size));
        std::vector<float> w(at(size));
        for (int i = 0; i < size; ++i)
            w[at(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * i / size));
        windows.push_back(std::move(w));
        window = &windows.back();
        return *ffts.back();
    }
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}
} // namespace

std::vector<float> alignedAndNormalised(const std::vector<float>& mono, int onset, int length)
{
    std::vector<float> out(at(length), 0.0f);
    // A sample that ends early gives fewer values; the rest of out stays zero and still counts in
    // the RMS below.
    const int available = std::max(0, std::min(length, static_cast<int>(mono.size()) - onset));
    if (onset >= 0)
        std::copy_n(mono.begin() + onset, available, out.begin());
    double sum = 0.0;
    for (const float s : out)
        sum += static_cast<double>(s) * s;
    const double rms = std::sqrt(sum / std::max(1, length));
    // Silence has no RMS to divide by and stays all zeros.
    if (rms > 0.0)
        for (auto& s : out)
            s = static_cast<float>(s / rms);
    return out;
}

// samples and envelopeFrame must be set before the tables are built, as levelsOf and envelopeOf
// read them. The frame is 96 samples at 48 kHz and at least 1, or envelopeOf would never advance.
KickTarget::KickTarget(const std::vector<float>& mono, int onset, int length, double sampleRate)
    : samples(length), rate(sampleRate),
      envelopeFrame(std::max(1, static_cast<int>(std::lround(kEnvelopeSeconds * sampleRate))))
{
    for (const int base : kFrameSizesAt48k)
    {
        Resolution r;
        r.size = powerOfTwoNear(base * sampleRate / kReferenceRate);
        const int hop = r.size / 2;
        // Rounded up, so that a last partial hop gets a frame too.
        r.frames = (length + hop - 1) / hop;
        const double binHz = sampleRate / r.size;
        r.bins = std::min(r.size / 2 + 1, static_cast<int>(kTopHz / binHz) + 1);
        double total = 0.0;
        for (int k = 0; k < r.bins; ++k)
        {
            r.weights.push_back(static_cast<float>(1.0 / std::max(k * binHz, kWeightFloorHz)));
            total += r.weights.back();
        }
        // Weights that sum to 1 make the sum over a frame's bins a weighted mean, still in dB
        // whatever the number of bins.
        for (auto& w : r.weights)
            w = static_cast<float>(w / total);
        resolutions.push_back(std::move(r));
    }
    const auto aligned = alignedAndNormalised(mono, onset, length);
    for (auto& r : resolutions)
        levelsOf(aligned, r, r.levels);
    envelopeOf(aligned, envelope);
}

void KickTarget::levelsOf(const std::vector<float>& aligned, const Resolution& r, std::vector<float>& out) const
{
    auto& s = scratch();
    const std::vector<float>* window = nullptr;
    auto& fft = s.fft(r.size, window);
    s.a.resize(at(r.size));
    s.b.resize(at(r.size));
    s.magA.resize(at(fft.bins()));
    s.magB.resize(at(fft.bins()));
    out.resize(at(static_cast<long>(r.frames) * r.bins));
    const int hop = r.size / 2;
    // A full-scale sine in a Hann frame peaks at a quarter of the frame size.
    const double scale = 4.0 / r.size;
    auto fill = [&](std::vector<float>& frame, int start)
    {
        for (int i = 0; i < r.size; ++i)
        {
            const int n = start + i;
            frame[at(i)] = n < samples ? aligned[at(n)] * (*window)[at(i)] : 0.0f;
        }
    };
    // One transform takes two real frames; an odd last frame goes alone with a null second input.
    for (int f = 0; f < r.frames; f += 2)
    {
        const bool pair = f + 1 < r.frames;
        fill(s.a, f * hop);
        if (pair)
            fill(s.b, (f + 1) * hop);
        fft.magnitudes(s.a.data(), pair ? s.b.data() : nullptr, s.magA.data(), s.magB.data());
        for (int k = 0; k < r.bins; ++k)
        {
            out[at(static_cast<long>(f) * r.bins + k)] = toDb(s.magA[at(k)] * scale);
            if (pair)
                out[at(static_cast<long>(f + 1) * r.bins + k)] = toDb(s.magB[at(k)] * scale);
        }
    }
}

void KickTarget::envelopeOf(const std::vector<float>& aligned, std::vector<float>& out) const
{
    out.clear();
    for (int start = 0; start < samples; start += envelopeFrame)
    {
        const int end = std::min(samples, start + envelopeFrame);
        double sum = 0.0;
        for (int i = start; i < end; ++i)
            sum += static_cast<double>(aligned[at(i)]) * aligned[at(i)];
        out.push_back(toDb(std::sqrt(sum / (end - start))));
    }
}

double KickTarget::compare(const std::vector<float>& aligned) const
{
    auto& s = scratch();
    double total = 0.0;
    for (const auto& r : resolutions)
    {
        levelsOf(aligned, r, s.levels);
        double sum = 0.0;
        for (int f = 0; f < r.frames; ++f)
        {
            const float* x = &s.levels[at(static_cast<long>(f) * r.bins)];
            const float* y = &r.levels[at(static_cast<long>(f) * r.bins)];
            for (int k = 0; k < r.bins; ++k)
                sum += r.weights[at(k)] * std::fabs(x[k] - y[k]);
        }
        total += sum / std::max(1, r.frames);
    }
    envelopeOf(aligned, s.envelope);
    double env = 0.0;
    for (std::size_t k = 0; k < envelope.size(); ++k)
        env += std::fabs(s.envelope[k] - envelope[k]);
    total += env / static_cast<double>(std::max<std::size_t>(1, envelope.size()));
    // Plus one for the envelope, which counts as much as one spectrogram.
    return total / static_cast<double>(resolutions.size() + 1);
}

double KickTarget::distance(const std::vector<float>& candidateMono) const
{
    float peak = 0.0f;
    const int onset = findOnset(candidateMono, peak);
    if (onset < 0)
        return -kFloorDb; // silence against a kick: as far as the floor allows
    // Cut to the target's length, not the candidate's own, since the tables are indexed by the
    // target's frame counts.
    return compare(alignedAndNormalised(candidateMono, onset, samples));
}
} // namespace karun::match
