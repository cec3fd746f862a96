/*
 * Renders one kick offline and turns it into the waveform, spectrum, layer scopes and level
 * figures the displays need. renderPreviewData takes its length from previewLengthSeconds, runs a
 * private engine block by block while capturing the layers, shifts the output by the engine's
 * latency and hands the mono result to bandSpectrum. The calls share no state apart from the FFT
 * object the caller passes in.
 */
#include "ui/PreviewRender.h"

#include "engine/Dsp.h"
#include "engine/KickEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace karun::ui
{

namespace
{
constexpr double kBodyLengthFactor = 1.3;  // of the L1 decay
constexpr double kPunchLengthFactor = 2.0; // of the L2 decay
constexpr double kMinLengthSeconds = 0.25;
constexpr double kMaxLengthSeconds = 1.2;

constexpr int kBlockSamples = 512;
constexpr int32_t kReferenceNote = 36;

constexpr int kFftSize = 1 << kPreviewFftOrder;
constexpr int kHalfFft = kFftSize / 2;
constexpr double kLowestBandHz = 20.0;
constexpr double kBandSpanRatio = 1000.0; // 20 Hz to 20 kHz
constexpr float kMagnitudeFloor = 1e-9f;
constexpr float kNoPeakDb = -200.0f;
constexpr int kSmoothingPasses = 2;
constexpr float kSmoothSide = 0.25f;
constexpr float kSmoothCentre = 0.5f;

constexpr float kBodyScopeSeconds = 0.09f;
constexpr float kPunchScopeSeconds = 0.12f;
constexpr float kClickScopeFactor = 3.0f; // of the L3 decay
constexpr float kClickScopeMinSeconds = 0.012f;
constexpr float kClickScopeMaxSeconds = 0.05f;

// The transform's work area: real input in, magnitudes out, twice the transform size.
struct alignas(32) FftWorkArea
{
    float data[2 * kFftSize];
};

// Analyses the first 4096 samples, about 85 ms, and takes the largest bin magnitude of each of 200
// logarithmic bands, scaled so that the strongest is 0 dB before smoothing. Shorter input is
// padded with the zeros already in the work area.
std::vector<float> bandSpectrum(const std::vector<float>& mono, juce::dsp::FFT& fft)
{
    if (fft.getSize() != kFftSize) // the work area fits this size only; no spectrum rather than a wrong one
        return {};
    auto work = std::make_unique<FftWorkArea>(); // value-initialised: all zero
    const size_t windowed = std::min(mono.size(), static_cast<size_t>(kFftSize));
    for (size_t i = 0; i < windowed; ++i)
    {
        const float hann = 0.5f - 0.5f * std::cos(dsp::kTwoPi * static_cast<float>(i) / (kFftSize - 1));
        work->data[i] = hann * mono[i];
    }
    // Only bins below half the size are read, so the mirrored half need not be computed.
    fft.performFrequencyOnlyForwardTransform(work->data, true);

    std::vector<float> bands(kSpectrumBands);
    const auto binOf = [](double hz) { return hz / kPreviewSampleRate * kFftSize; };
    for (int j = 0; j < kSpectrumBands; ++j)
    {
        const double fLo = kLowestBandHz * std::pow(kBandSpanRatio, static_cast<double>(j) / kSpectrumBands);
        const double fHi = kLowestBandHz * std::pow(kBandSpanRatio, static_cast<double>(j + 1) / kSpectrumBands);
        // One bin spans 48000 / 4096 = 11.72 Hz, wider than the lowest bands, so neighbours there
        // read the same bin: bands 0 to 3 lie between 20 and 23 Hz and all see bin 1 alone.
        // Starting at 1 keeps DC out.
        const int lo = std::clamp(static_cast<int>(binOf(fLo)), 1, kHalfFft - 1);
        const int hi = 1 + static_cast<int>(binOf(fHi));
        const int end = hi >= lo + 1 ? std::min(hi, kHalfFft) : lo + 1;

        float m = 0.0f;
        for (int bin = lo; bin < end; ++bin)
            m = std::max(m, work->data[bin]);
        bands[static_cast<size_t>(j)] = dsp::gainToDb(m + kMagnitudeFloor);
    }

    float strongest = kNoPeakDb;
    for (const float value : bands)
        strongest = std::max(strongest, value);
    for (auto& value : bands)
        value -= strongest;

    // Each pass works in place, so bands[k - 1] is already smoothed when band k is formed. The end
    // bands keep their values, and a peak at 0 dB beside stored neighbours of -8 dB drops to -4
    // dB.
    for (int pass = 0; pass < kSmoothingPasses; ++pass)
        for (size_t k = 1; k + 1 < bands.size(); ++k)
            bands[k] = kSmoothSide * bands[k - 1] + kSmoothCentre * bands[k] + kSmoothSide * bands[k + 1];
    return bands;
}

float largestMagnitude(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const float s : samples)
        peak = std::max(peak, std::abs(s));
    return peak;
}
} // namespace

double previewLengthSeconds(const EngineParams& params)
{
    // With decays of 0.5 s and 0.1 s this compares 0.65, 0.2 and 0.25 and gives 0.65 s. An L1
    // decay of 1 s asks for 1.3 s and is cut to 1.2 s.
    const double d = std::max({ kBodyLengthFactor * static_cast<double>(params.layers[0].decay),
                                kPunchLengthFactor * static_cast<double>(params.layers[1].decay), kMinLengthSeconds });
    return std::clamp(d, kMinLengthSeconds, kMaxLengthSeconds);
}

PreviewResult renderPreviewData(const EngineParams& params, juce::dsp::FFT& fft)
{
    // The engine's tails decay into subnormal numbers, which are slow to compute and inaudible.
    juce::ScopedNoDenormals noDenormals;

    PreviewResult result;
    const double length = previewLengthSeconds(params);
    const int n = static_cast<int>(length * kPreviewSampleRate);
    const auto count = static_cast<size_t>(n);
    result.figures.displayLength = static_cast<float>(length);
    result.numSamples = n;

    // Declared before the engine, so the pointer the engine holds stays valid until the engine is
    // gone.
    EngineMeters meters;
    auto engine = std::make_unique<KickEngine>();
    engine->meters = &meters;
    engine->prepare(kPreviewSampleRate);

    std::vector<float> left(count, 0.0f);
    std::vector<float> right(count, 0.0f);
    std::array<std::vector<float>, 3> layers;
    for (auto& layer : layers)
        layer.assign(count, 0.0f);

    const TriggerEvent kick { 0, kReferenceNote };
    // The shortest preview, 12000 samples, makes 23 full blocks and a last one of 224.
    for (int offset = 0; offset < n; offset += kBlockSamples)
    {
        const auto at = static_cast<size_t>(offset);
        // Rebuilt for each block so the layer pointers advance with the output; the trigger goes
        // into the first block only.
        LayerCapture capture;
        for (size_t l = 0; l < layers.size(); ++l)
            capture.layer[l] = layers[l].data() + at;
        engine->render(left.data() + at, right.data() + at, std::min(kBlockSamples, n - offset), params, &kick,
                       offset == 0 ? 1 : 0, &capture);
    }

    // The output lags the voices by the limiter's delay; drop it so the kick starts at the left edge.
    const int lag = engine->latencySamples();
    // At least one sample remains even if the lag reached the whole length; the check below then
    // supplies silence instead of reading past the buffers.
    const auto mono = static_cast<size_t>(std::max(n - lag, 1));
    result.waveform.resize(mono);
    for (size_t i = 0; i < mono; ++i)
    {
        const size_t at = static_cast<size_t>(lag) + i;
        result.waveform[i] = at < count ? 0.5f * (left[at] + right[at]) : 0.0f;
    }

    result.spectrum = bandSpectrum(result.waveform, fft);

    // Spans in the parameters' own precision: a 10 ms click decay shows exactly 1440 samples.
    const float clickSpan =
        std::clamp(kClickScopeFactor * params.layers[2].decay, kClickScopeMinSeconds, kClickScopeMaxSeconds);
    const float spans[3] = { kBodyScopeSeconds, kPunchScopeSeconds, clickSpan };
    for (size_t l = 0; l < layers.size(); ++l)
    {
        const auto k = std::min(static_cast<size_t>(spans[l] * static_cast<float>(kPreviewSampleRate)), count);
        result.scopes[l].assign(layers[l].begin(), layers[l].begin() + static_cast<std::ptrdiff_t>(k));
        // Taken over the whole layer, not only the opening shown in its scope.
        result.figures.layerPeaks[l] = largestMagnitude(layers[l]);
    }

    result.figures.limiterDrive = meters.cells[EngineMeters::LimiterDrive].load();
    result.figures.outputPeak =
        std::max(meters.cells[EngineMeters::OutPeakL].load(), meters.cells[EngineMeters::OutPeakR].load());
    result.figures.compReduction = meters.cells[EngineMeters::CompReduction].load();
    return result;
}

} // namespace karun::ui
