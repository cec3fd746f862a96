#pragma once

#include "engine/EngineTypes.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <utility>
#include <vector>

namespace karun::ui
{

constexpr double kPreviewSampleRate = 48000.0; // Hz, whatever the host runs at
constexpr int kPreviewFftOrder = 12;           // 4096 points
constexpr int kSpectrumBands = 200;
constexpr float kInitialDisplaySeconds = 0.5f; // display length before the first preview

// The level figures of one preview, which the meters show while no audio is flowing.
struct PreviewFigures
{
    float displayLength = kInitialDisplaySeconds; // s
    std::array<float, 3> layerPeaks {};           // largest absolute value of each layer
    float limiterDrive = 0.0f;                    // limiter input peak over the ceiling
    float outputPeak = 0.0f;                      // larger of both channels
    float compReduction = 0.0f;                   // dB
};

// One kick rendered offline at 48000 Hz, analysed for the displays.
struct PreviewResult
{
    PreviewFigures figures;
    int numSamples = 0;                       // rendered length
    std::vector<float> waveform;              // mono output, the engine's lag removed
    std::vector<float> spectrum;              // dB relative to the strongest band, 20 Hz to 20 kHz
    std::array<std::vector<float>, 3> scopes; // opening samples of L1, L2, L3
};

// How long the preview of `params` runs: long enough for the body and the punch, 0.25 to 1.2 s.
double previewLengthSeconds(const EngineParams& params);

// Renders one kick at the reference note with a private engine and analyses it. Every call starts from
// a freshly built engine, so identical parameters give identical results. `fft` must be of order
// kPreviewFftOrder.
PreviewResult renderPreviewData(const EngineParams& params, juce::dsp::FFT& fft);

} // namespace karun::ui
