#include "ProcessorFixture.h"

#include <vector>

namespace
{
constexpr int kBlock = 512;

class TimelineTest : public ProcessorTest
{
protected:
    TimelineTest()
    {
        set("st_width", 0.9f);
        set("bc_rate", 11025.0f);
    }

    // A second processor with the same parameter values.
    std::unique_ptr<KarunAudioProcessor> twin()
    {
        auto p = std::make_unique<KarunAudioProcessor>();
        for (auto* source : processor->getParameters())
            p->getParameters()[source->getParameterIndex()]->setValue(source->getValue());
        return p;
    }

    // Plays `blocks` blocks of the given size; a kick every `kickEvery` blocks at the first sample.
    // Advances the play head when one is given.
    static std::vector<float> play(KarunAudioProcessor& p, TestPlayHead* head, int blocks, int blockSize, int kickEvery)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (kickEvery > 0 && b % kickEvery == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(100)), 0);
            p.processBlock(buffer, midi);
            for (int i = 0; i < blockSize; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    out.push_back(buffer.getSample(ch, i));
            if (head != nullptr && head->samples)
                *head->samples += blockSize;
            if (head != nullptr && head->seconds)
                *head->seconds += blockSize / p.getSampleRate();
        }
        return out;
    }

    static void expectSame(const std::vector<float>& got, const std::vector<float>& expected, const char* what)
    {
        ASSERT_EQ(got.size(), expected.size()) << what;
        double energy = 0.0;
        for (size_t i = 0; i < got.size(); ++i)
        {
            ASSERT_EQ(got[i], expected[i]) << what << " at sample " << i / 2;
            energy += static_cast<double>(got[i]) * got[i];
        }
        EXPECT_GT(energy, 1.0) << what;
    }
};
} // namespace

TEST_F(TimelineTest, PreRollDoesNotChangeAPlaybackFromZero)
{
    // The reference: a processor that starts from its reset with no host transport at all.
    auto reference = twin();
    reference->prepareToPlay(48000.0, kBlock);
    const auto fromReset = play(*reference, nullptr, 300, kBlock, 100);

    struct Case
    {
        const char* what;
        int preRollBlocks;
        int preRollSize;
        bool secondsOnly;
    };
    const Case cases[] = { { "short pre-roll", 3, 480, false },
                           { "long pre-roll", 700, kBlock, false },
                           { "host gives seconds only", 41, 256, true } };
    for (const auto& c : cases)
    {
        auto p = twin();
        TestPlayHead head;
        p->setPlayHead(&head);
        p->prepareToPlay(48000.0, kBlock);
        // Stopped: the host runs the plug-in before the export starts.
        head.samples = 12345;
        play(*p, &head, c.preRollBlocks, c.preRollSize, 0);

        head.playing = true;
        head.samples.reset();
        if (c.secondsOnly)
            head.seconds = 0.0;
        else
            head.samples = 0;
        expectSame(play(*p, &head, 300, kBlock, 100), fromReset, c.what);
    }
}

TEST_F(TimelineTest, ALaterStartHasTheLfoPhaseOfAContinuousPlayback)
{
    // Rate reduction off here: the hold follows its exact closed form after a jump, which the
    // float counter of a long continuous playback only approaches.
    set("bc_rate", 48000.0f);
    const int startBlock = 400; // about 4.3 s at 48 kHz
    const int blocks = 200;

    auto reference = twin();
    reference->prepareToPlay(48000.0, kBlock);
    TestPlayHead continuousHead;
    continuousHead.playing = true;
    continuousHead.samples = 0;
    reference->setPlayHead(&continuousHead);
    play(*reference, &continuousHead, startBlock, kBlock, 0);
    const auto continuous = play(*reference, &continuousHead, blocks, kBlock, 100);

    // Another one that jumped there after running stopped, in blocks that do not line up.
    auto p = twin();
    TestPlayHead head;
    p->setPlayHead(&head);
    p->prepareToPlay(48000.0, kBlock);
    play(*p, &head, 77, 300, 0);
    head.playing = true;
    head.samples = startBlock * kBlock - 5 * 96;
    play(*p, &head, 5, 96, 0);
    expectSame(play(*p, &head, blocks, kBlock, 100), continuous, "later start");
}

TEST_F(TimelineTest, StoppedOrMissingTransportRunsFreely)
{
    auto reference = twin();
    reference->prepareToPlay(48000.0, kBlock);
    const auto freeRunning = play(*reference, nullptr, 200, kBlock, 60);

    // A stopped transport that keeps reporting position 0: following it would set the phases
    // back every block.
    auto p = twin();
    TestPlayHead head;
    head.samples = 0;
    head.seconds = 0.0;
    p->setPlayHead(&head);
    p->prepareToPlay(48000.0, kBlock);
    juce::AudioBuffer<float> buffer(2, kBlock);
    std::vector<float> got;
    for (int b = 0; b < 200; ++b)
    {
        juce::MidiBuffer midi;
        if (b % 60 == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(100)), 0);
        p->processBlock(buffer, midi);
        for (int i = 0; i < kBlock; ++i)
            for (int ch = 0; ch < 2; ++ch)
                got.push_back(buffer.getSample(ch, i));
    }
    expectSame(got, freeRunning, "stopped at zero");

    // The same transport playing at zero every block differs: the check above has teeth.
    auto q = twin();
    head.playing = true;
    q->setPlayHead(&head);
    q->prepareToPlay(48000.0, kBlock);
    std::vector<float> pinned;
    for (int b = 0; b < 200; ++b)
    {
        juce::MidiBuffer midi;
        if (b % 60 == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(100)), 0);
        q->processBlock(buffer, midi);
        for (int i = 0; i < kBlock; ++i)
            for (int ch = 0; ch < 2; ++ch)
                pinned.push_back(buffer.getSample(ch, i));
    }
    EXPECT_NE(pinned, freeRunning);
}
