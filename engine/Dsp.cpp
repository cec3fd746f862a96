/*
 * Designs the four equaliser bands in double and stores them as floats with a0 already divided
 * out, the form biquadStep expects. designEqBands is the entry point and hands each band to a
 * shelf or peak design. Only coefficients are written, so s1 and s2 run on through a redesign.
 */
#include "Dsp.h"

namespace karun::dsp
{
void designPeak(Biquad& q, double f, double quality, double gainDb, double fs)
{
    // Square root of the linear gain, hence 40 rather than 20: the centre gain is A squared, so +6
    // dB gives A = 1.41 and a gain of 2. At 0 dB numerator and denominator coincide and the band
    // passes its input.
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w = kTwoPiD * f / fs;
    const double alpha = std::sin(w) / (2.0 * quality);
    const double d = 1.0 + alpha / A;
    const double b0 = (1.0 + alpha * A) / d;
    const double b1 = -2.0 * std::cos(w) / d;
    const double b2 = (1.0 - alpha * A) / d;
    const double a2 = (1.0 - alpha / A) / d;
    q.b0 = static_cast<float>(b0);
    q.b1 = static_cast<float>(b1);
    q.b2 = static_cast<float>(b2);
    // Numerator and denominator of a peak share the middle term -2 cos(w).
    q.a1 = static_cast<float>(b1);
    q.a2 = static_cast<float>(a2);
}

namespace
{
// (1/S - 1) for the shelf slope S = 0.9.
constexpr double kShelfSlopeTerm = 0.11111111111111116;

double shelfBeta(double A, double sw)
{
    // A and 1/A enter the root symmetrically, so boost and cut share it; at A = 1 the result is
    // about 1.49 sw.
    return 2.0 * std::sqrt(A) * (sw / 2.0) * std::sqrt((A + 1.0 / A) * kShelfSlopeTerm + 2.0);
}

void store(Biquad& q, double b0, double b1, double b2, double a1, double a2)
{
    q.b0 = static_cast<float>(b0);
    q.b1 = static_cast<float>(b1);
    q.b2 = static_cast<float>(b2);
    q.a1 = static_cast<float>(a1);
    q.a2 = static_cast<float>(a2);
}

void designLowShelf(Biquad& q, double gainDb, double fs)
{
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w = kTwoPiD * kLowShelfHz / fs;
    const double cw = std::cos(w);
    const double beta = shelfBeta(A, std::sin(w));
    const double p = A + 1.0;
    const double m = (A - 1.0) * cw;
    const double a0 = p + m + beta;
    store(q, A * (p - m + beta) / a0, 2.0 * A * ((A - 1.0) - p * cw) / a0, A * (p - m - beta) / a0,
          -2.0 * ((A - 1.0) + p * cw) / a0, (p + m - beta) / a0);
}

void designHighShelf(Biquad& q, double gainDb, double fs)
{
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w = kTwoPiD * highShelfFrequency(fs) / fs;
    const double cw = std::cos(w);
    const double beta = shelfBeta(A, std::sin(w));
    const double p = A + 1.0;
    const double m = (A - 1.0) * cw;
    // The sign of m is opposite to the low shelf's, which puts the gain above the corner instead
    // of below.
    const double a0 = p - m + beta;
    store(q, A * (p + m + beta) / a0, -2.0 * A * ((A - 1.0) + p * cw) / a0, A * (p + m - beta) / a0,
          2.0 * ((A - 1.0) - p * cw) / a0, (p - m - beta) / a0);
}
} // namespace

double highShelfFrequency(double fs)
{
    // At 18 kHz and below a 9 kHz shelf would sit at or past Nyquist and go unstable.
    constexpr double kMaxFractionOfRate = 0.45;
    // The cap takes over below fs = 20 kHz: 16 kHz gives 7.2 kHz, 48 kHz keeps 9 kHz.
    return std::fmin(kHighShelfHz, kMaxFractionOfRate * fs);
}

void designEqBands(EqBandSet& set, float gLow, float gLowMid, float gHighMid, float gHigh, double fs)
{
    designLowShelf(set.bands[0], gLow, fs);
    designPeak(set.bands[1], kLowMidHz, kPeakQ, gLowMid, fs);
    designPeak(set.bands[2], kHighMidHz, kPeakQ, gHighMid, fs);
    designHighShelf(set.bands[3], gHigh, fs);
}
} // namespace karun::dsp
