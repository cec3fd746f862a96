/*
 * Checks the offline preview of a kick: its length, waveform, spectrum, layer scopes and figures,
 * plus the caption text for the current preset. A render test takes a copy of the default engine
 * parameters from one shared processor, changes a few fields and passes the copy to
 * renderPreviewData, so its changes never reach the processor. The caption test does change the
 * shared processor's preset library, and puts the current entry back at the end. Sample counts are
 * for 48 kHz.
 */
#include "common/TempHome.h"

#include "common/KickTestParams.h"
#include "processor/PluginProcessor.h"
#include "ui/PresetBrowser.h"
#include "ui/PreviewRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace karun::ui;

namespace
{
constexpr int kEngineLag = 71; // the engine's output lags by its look-ahead less one at 48 kHz

// One processor for the whole file: its parameters at their table defaults give the default sound.
class PreviewTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The temporary home comes first, so that it is
    // in place when the processor is built.
    static void SetUpTestSuite()
    {
        useTemporaryHome();
        processor = new KarunAudioProcessor();
    }

    static void TearDownTestSuite()
    {
        delete processor;
        processor = nullptr;
    }

    // Puts every parameter back to its default before reading, so the result does not depend on
    // which tests ran earlier.
    static EngineParams tableDefaults()
    {
        for (auto* parameter : processor->getParameters())
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
        return processor->getEngineParams();
    }

    PreviewResult render(const EngineParams& p) { return renderPreviewData(p, fft); }

    static KarunAudioProcessor* processor;
    juce::dsp::FFT fft { kPreviewFftOrder };
};

KarunAudioProcessor* PreviewTest::processor = nullptr;

// The comparison is exact, so even the faintest leak from a silenced layer fails it. An empty
// vector also counts as all zero.
bool allZero(const std::vector<float>& v)
{
    return std::all_of(v.begin(), v.end(), [](float s) { return s == 0.0f; });
}

// The first band wins a tie.
size_t strongestBand(const std::vector<float>& spectrum)
{
    return static_cast<size_t>(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
}
} // namespace

TEST_F(PreviewTest, LengthFollowsBodyAndPunchDecays)
{
    struct Case
    {
        const char* what;
        float l1Decay; // < 0: keep the default
        float l2Decay;
        float seconds;
        int samples;
    };
    // The expected lengths fit 1.3 times the body decay or twice the punch decay, whichever is
    // longer, held between 0.25 and 1.2 s. The defaults give 1.3 * 0.55 = 0.715 s, or 34320
    // samples; in the last row 2 * 0.4 = 0.8 s beats 1.3 * 0.1 = 0.13 s; the long body would reach
    // 3.25 s and stops at 1.2 s.
    const Case cases[] = {
        { "defaults", -1.0f, -1.0f, 0.715f, 34320 },
        { "long body", 2.5f, -1.0f, 1.2f, 57600 },
        { "shortest", 0.08f, 0.01f, 0.25f, 12000 },
        { "punch rules", 0.1f, 0.4f, 0.8f, 38400 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto p = tableDefaults();
        // The expected numbers rest on these two defaults, so a changed parameter table stops the
        // test here and not at a puzzling length.
        ASSERT_FLOAT_EQ(p.layers[0].decay, 0.55f);
        ASSERT_FLOAT_EQ(p.layers[1].decay, 0.09f);
        if (c.l1Decay >= 0.0f)
            p.layers[0].decay = c.l1Decay;
        if (c.l2Decay >= 0.0f)
            p.layers[1].decay = c.l2Decay;

        const auto result = render(p);
        EXPECT_EQ(result.numSamples, c.samples);
        EXPECT_FLOAT_EQ(result.figures.displayLength, c.seconds);
        // The waveform is shorter than the render by the engine's lag: 34320 - 71 = 34249 samples
        // for the defaults.
        EXPECT_EQ(result.waveform.size(), static_cast<size_t>(c.samples - kEngineLag));
        ASSERT_EQ(result.spectrum.size(), static_cast<size_t>(kSpectrumBands));
        // The spectrum is relative to its own peak, so the strongest band sits near 0 whatever the
        // sound.
        EXPECT_NEAR(*std::max_element(result.spectrum.begin(), result.spectrum.end()), 0.0f, 1.0f);
        // The first two scopes keep fixed spans of 90 and 120 ms, whatever the decays.
        EXPECT_EQ(result.scopes[0].size(), 4320u);
        EXPECT_EQ(result.scopes[1].size(), 5760u);
    }
}

TEST_F(PreviewTest, WaveformStartsWithTheKickItself)
{
    // A bare, centred body through a neutral chain: the output is 0.7 times the layer, shifted by the
    // engine's lag, so the waveform and the body's capture line up sample for sample.
    auto p = neutralChain(tableDefaults());
    p.layers[1].mute = true;
    p.layers[2].mute = true;
    p.layers[0].phase = 90.0f; // starts at its crest, not at zero
    const auto result = render(p);

    const auto& body = result.scopes[0];
    // Were the first sample zero, the start of the kick would be harder to tell from silence
    // before it.
    ASSERT_NE(body[0], 0.0f);
    for (size_t i = 0; i < 200; ++i)
        ASSERT_NEAR(result.waveform[i], 0.7f * body[i], 1e-4f) << i;
}

TEST_F(PreviewTest, IdenticalParametersGiveIdenticalPreviews)
{
    auto p = tableDefaults();
    p.bcCrush = 0.4f; // Dirt and Rumble bring noise-like detail
    p.rbAmount = 0.5f;
    const auto a = render(p);
    const auto b = render(p);
    // Exact equality on purpose: noise that carried on from the first render into the second would
    // differ here.
    EXPECT_EQ(a.waveform, b.waveform);
    EXPECT_EQ(a.spectrum, b.spectrum);
    EXPECT_EQ(a.scopes, b.scopes);
    EXPECT_EQ(a.figures.layerPeaks, b.figures.layerPeaks);
    EXPECT_EQ(a.figures.limiterDrive, b.figures.limiterDrive);
    EXPECT_EQ(a.figures.outputPeak, b.figures.outputPeak);
    EXPECT_EQ(a.figures.compReduction, b.figures.compReduction);
    // Two silent previews would be equal as well; these lower limits rule that out.
    EXPECT_GT(a.figures.outputPeak, 0.1f);
    EXPECT_GT(a.figures.limiterDrive, 0.1f);
}

TEST_F(PreviewTest, SoundsAtTheReferenceNoteWhateverFixedNoteSays)
{
    auto p = tableDefaults();
    p.fixedNote = true;
    const auto fixed = render(p);
    p.fixedNote = false;
    const auto tracking = render(p);
    EXPECT_EQ(fixed.waveform, tracking.waveform);
    EXPECT_EQ(fixed.spectrum, tracking.spectrum);
}

TEST_F(PreviewTest, SpectrumPeaksAtTheBodyPitch)
{
    // A steady 100 Hz body. The 4096-point transform resolves 11.7 Hz per bin, so the strongest band is one
    // of those (48 to 50) that hold bin 9 (105.5 Hz), the bin nearest the pitch.
    auto p = neutralChain(tableDefaults());
    p.layers[1].mute = true;
    p.layers[2].mute = true;
    p.layers[0].tune = 100.0f;
    // No pitch envelope and no drive, so that the tone stays at 100 Hz and gains no harmonics to
    // compete with it.
    p.layers[0].penv = 0.0f;
    p.layers[0].drive = 0.0f;
    p.layers[0].decay = 0.8f;
    const auto result = render(p);

    const size_t peak = strongestBand(result.spectrum);
    EXPECT_GE(peak, 48u);
    EXPECT_LE(peak, 50u);
    // Measured against the strongest band, which lies near 0.
    EXPECT_LT(result.spectrum[146], -40.0f); // 10 kHz
}

TEST_F(PreviewTest, SilencedLayersHaveFlatScopesAndNoPeak)
{
    auto p = tableDefaults();
    p.layers[1].mute = true;
    auto result = render(p);
    EXPECT_TRUE(allZero(result.scopes[1]));
    EXPECT_EQ(result.figures.layerPeaks[1], 0.0f);
    EXPECT_GT(result.figures.layerPeaks[0], 0.1f);
    EXPECT_GT(result.figures.layerPeaks[2], 0.0f);

    // The mute has to go first, so that layer 1 can only be silent because layer 0 is soloed.
    p.layers[1].mute = false;
    p.layers[0].solo = true;
    result = render(p);
    EXPECT_FALSE(allZero(result.scopes[0]));
    EXPECT_TRUE(allZero(result.scopes[1]));
    EXPECT_TRUE(allZero(result.scopes[2]));
    EXPECT_EQ(result.figures.layerPeaks[1], 0.0f);
    EXPECT_EQ(result.figures.layerPeaks[2], 0.0f);
}

TEST_F(PreviewTest, ClickScopeSpanFollowsItsDecayWithinLimits)
{
    struct Case
    {
        float decay;
        size_t samples;
    };
    // The span fits three times the decay, held between 12 and 50 ms: 0.01 s gives 30 ms, or 1440
    // samples, while 0.002 s would give 6 ms and is raised to 12, and 0.03 s would give 90 ms and
    // is cut to 50.
    for (const auto& c : { Case { 0.002f, 576 }, Case { 0.01f, 1440 }, Case { 0.03f, 2400 } })
    {
        auto p = tableDefaults();
        p.layers[2].decay = c.decay;
        EXPECT_EQ(render(p).scopes[2].size(), c.samples) << c.decay;
    }
}

TEST_F(PreviewTest, CaptionNamesTheCurrentEntry)
{
    auto& presets = processor->presets;
    // The processor is shared by the suite, so the entry is restored on the last line. The size
    // checks below come before the first change, so a failure there leaves nothing to restore.
    const int saved = presets.current;
    ASSERT_GE(presets.factory.size(), 100u);
    ASSERT_GE(presets.user.size(), 100u);

    // Setting the index directly moves only the caption; no preset is applied.
    presets.current = 0;
    auto caption = presetCaption(presets);
    EXPECT_EQ(caption.first, "PRESET  " + juce::String(presets.factory[0].category));
    EXPECT_EQ(caption.second, "001 - " + juce::String(presets.factory[0].name));
    // The literal pins the first factory name, which the line above would follow through any
    // renaming.
    EXPECT_EQ(caption.second, "001 - WAREHOUSE HAMMER");

    // Entries from 100 on are user slots, and the number shown starts again at one: 100 reads 001
    // and 199 reads 100.
    presets.current = 100;
    caption = presetCaption(presets);
    EXPECT_EQ(caption.first, "PRESET  USER BANK");
    EXPECT_EQ(caption.second, "001 - " + juce::String(presets.user[0].name));

    presets.current = 199;
    caption = presetCaption(presets);
    EXPECT_EQ(caption.first, "PRESET  USER BANK");
    EXPECT_EQ(caption.second, "100 - " + juce::String(presets.user[99].name));

    presets.current = 57;
    EXPECT_EQ(presetCaption(presets).second, "058 - " + juce::String(presets.factory[57].name));

    presets.current = saved;
}
