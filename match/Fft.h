#pragma once

#include <complex>
#include <vector>

namespace karun::match
{
// Magnitude spectra of real frames of one power-of-two size, two frames per complex transform.
class PairFft
{
public:
    explicit PairFft(int size);

    int size() const { return n; }
    int bins() const { return n / 2 + 1; }

    // |FFT(a)| and |FFT(b)| into magA and magB (bins() values each); b may be null.
    void magnitudes(const float* a, const float* b, float* magA, float* magB);

private:
    int n;
    std::vector<int> bitReversed;
    std::vector<std::complex<float>> twiddles;
    std::vector<std::complex<float>> work;
};
} // namespace karun::match
