#include "ProcessorFixture.h"

#include <cmath>
#include <random>

// A minute of hostile use: random settings, triggers and block sizes. The output must stay finite
// and never exceed the limiter ceiling times the (gliding) master gain.
TEST_F(ProcessorTest, RandomUseStaysFiniteAndUnderTheCeiling)
{
    constexpr double kRate = 48000.0;
    constexpr int kMaxBlock = 2048;
    constexpr double kSeconds = 60.0;
    constexpr float kMasterGlide = 0.002f; // per sample, as the master stage smooths

    std::mt19937 rng(20261230);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };

    processor->prepareToPlay(kRate, kMaxBlock);
    juce::AudioBuffer<float> buffer(2, kMaxBlock);
    juce::MidiBuffer midi;

    float masterGain = -1.0f; // the master stage takes its first target at once
    double worstExcess = -1.0;
    long long rendered = 0;
    while (rendered < static_cast<long long>(kSeconds * kRate))
    {
        if (std::uniform_int_distribution<int>(0, 9)(rng) == 0)
            for (const auto& paramRow : paramSpecs())
            {
                // A third of the values sit at an end of the range.
                const int pick = std::uniform_int_distribution<int>(0, 5)(rng);
                set(paramRow.id, pick == 0   ? paramRow.min
                                 : pick == 1 ? paramRow.max
                                             : uniform(paramRow.min, paramRow.max));
            }

        const int n = std::uniform_int_distribution<int>(1, kMaxBlock)(rng);
        midi.clear();
        if (std::uniform_int_distribution<int>(0, 3)(rng) == 0)
            for (int k = std::uniform_int_distribution<int>(1, 4)(rng); k > 0; --k)
                midi.addEvent(juce::MidiMessage::noteOn(1, std::uniform_int_distribution<int>(0, 127)(rng),
                                                        static_cast<juce::uint8>(100)),
                              std::uniform_int_distribution<int>(0, n - 1)(rng));

        const EngineParams p = processor->getEngineParams();
        const float ceiling = std::pow(10.0f, p.lmCeiling * 0.05f);
        const float target = std::pow(10.0f, p.master * 0.05f);
        if (masterGain < 0.0f)
            masterGain = target;

        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);
        processor->processBlock(view, midi);

        for (int i = 0; i < n; ++i)
        {
            masterGain += (target - masterGain) * kMasterGlide;
            const double bound = static_cast<double>(ceiling) * masterGain * (1.0 + 1e-5) + 1e-7;
            for (int ch = 0; ch < 2; ++ch)
            {
                const float y = view.getSample(ch, i);
                ASSERT_TRUE(std::isfinite(y)) << "sample " << rendered + i;
                worstExcess = std::max(worstExcess, std::abs(static_cast<double>(y)) - bound);
            }
        }
        rendered += n;
    }
    EXPECT_LE(worstExcess, 0.0);
}
