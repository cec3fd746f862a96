/*
 * Turns one or two real frames into magnitude spectra with an in-place radix-2 FFT. The
 * constructor builds the index and twiddle tables for one size, and each magnitudes call refills
 * the shared work buffer, so two calls on one object must not overlap.
 */
#include "match/Fft.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace karun::match
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;

std::size_t at(int i)
{
    return static_cast<std::size_t>(i);
}
} // namespace

PairFft::PairFft(int size) : n(size), bitReversed(at(size)), twiddles(at(size / 2)), work(at(size))
{
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    for (int i = 0; i < n; ++i)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        // The bits of i mirrored: with n = 8, i = 3 (011) goes to 6 (110).
        bitReversed[at(i)] = r;
    }
    for (int k = 0; k < n / 2; ++k)
    {
        const double phase = -kTwoPi * k / n;
        twiddles[at(k)] = { static_cast<float>(std::cos(phase)), static_cast<float>(std::sin(phase)) };
    }
}

void PairFft::magnitudes(const float* a, const float* b, float* magA, float* magB)
{
    for (int i = 0; i < n; ++i)
        work[at(bitReversed[at(i)])] = { a[i], b != nullptr ? b[i] : 0.0f };
    for (int len = 2; len <= n; len <<= 1)
    {
        const int half = len / 2;
        const int stride = n / len;
        for (int start = 0; start < n; start += len)
            for (int k = 0; k < half; ++k)
            {
                auto& lo = work[at(start + k)];
                auto& hi = work[at(start + k + half)];
                const auto t = twiddles[at(k * stride)] * hi;
                hi = lo - t;
                lo += t;
            }
    }
    // A real frame's spectrum is conjugate-symmetric: the two frames separate from one transform.
    for (int k = 0; k <= n / 2; ++k)
    {
        const auto z = work[at(k % n)];
        // Bins 0 and n/2 mirror onto themselves. With work = A + iB, z + zc is 2A and z - zc is
        // 2iB; the 0.5 removes the 2 and abs the i.
        const auto zc = std::conj(work[at((n - k) % n)]);
        magA[k] = 0.5f * std::abs(z + zc);
        if (magB != nullptr)
            magB[k] = 0.5f * std::abs(z - zc);
    }
}
} // namespace karun::match
