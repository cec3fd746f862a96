#include "processor/PluginProcessor.h"

#include "ui/PluginEditor.h"

#include <cmath>

namespace karun
{
namespace
{
constexpr double kTailSeconds = 2.5;
constexpr double kMaxTimelineSamples = 4.0e18; // a position in seconds beyond this is nonsense
} // namespace

KarunAudioProcessor::KarunAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "PARAMETERS", createParameterLayout()), presets(apvts)
{
    for (size_t row = 0; row < rawParams.size(); ++row)
        rawParams[row] = apvts.getRawParameterValue(kParamTable[row].id);
    engine.meters = &meters;
    engine.idleMode = KickEngine::IdleMode::Skip;
    presets.apply(0);
}

const juce::String KarunAudioProcessor::getName() const
{
    return "KARUN";
}

void KarunAudioProcessor::prepareToPlay(double sampleRate, int /*blocks of any length are rendered*/)
{
    engine.prepare(sampleRate);
    engine.prepareTimeline();
    // The output lags the input by the engine's true delay; report exactly that.
    const int latency = engine.latencySamples();
    if (latency != getLatencySamples())
        setLatencySamples(latency);

    // An LV2 host knows parameter values only from what the plug-in sends it, and JUCE's LV2
    // wrapper starts listening after the constructor applied the first preset, just before it
    // prepares us: without this the host would show its own guess (Ardour: 0) for every parameter
    // until it changes. Later changes, program changes and restores included, are notified anyway.
    if (wrapperType == wrapperType_LV2)
        announceParameterValues();
}

void KarunAudioProcessor::announceParameterValues()
{
    // Notifies the listeners of each current value without setting it, so nothing is rounded.
    for (auto* param : getParameters())
        param->sendValueChangedMessageToListeners(param->getValue());
}

void KarunAudioProcessor::releaseResources()
{
}

void KarunAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();

    TriggerEvent events[kMaxEventsPerBlock];
    const int count = collectTriggerEvents(midi, n, triggerPending.exchange(false), events);

    const EngineParams params = getEngineParams();
    buffer.clear();
    followHostTimeline();

    // A mono bus gets the engine's own mixdown, so a block of any length needs no buffer here.
    if (buffer.getNumChannels() > 0)
        engine.render(buffer.getWritePointer(0), buffer.getNumChannels() >= 2 ? buffer.getWritePointer(1) : nullptr, n,
                      params, events, count, nullptr);

    midi.clear();
}

void KarunAudioProcessor::followHostTimeline()
{
    // Only a playing transport defines where the block lies; stopped, the modulators run freely.
    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    const auto position = head->getPosition();
    if (!position.hasValue() || !position->getIsPlaying())
        return;
    if (const auto samples = position->getTimeInSamples())
    {
        engine.followTimeline(*samples);
        return;
    }
    if (const auto seconds = position->getTimeInSeconds())
    {
        const double at = *seconds * getSampleRate();
        if (std::isfinite(at) && std::abs(at) < kMaxTimelineSamples)
            engine.followTimeline(static_cast<int64_t>(std::llround(at)));
    }
}

int KarunAudioProcessor::collectTriggerEvents(const juce::MidiBuffer& midi, int numSamples, bool uiTrigger,
                                              TriggerEvent* events)
{
    constexpr juce::uint8 kNoteOnStatus = 0x90;
    int count = 0;
    if (uiTrigger)
        events[count++] = { 0, kUiTriggerNote };

    for (const auto metadata : midi)
    {
        if (count >= kMaxEventsPerBlock)
            break;
        const auto* data = metadata.data;
        if (metadata.numBytes < 3 || (data[0] & 0xf0) != kNoteOnStatus || data[2] == 0)
            continue;
        const int offset = juce::jlimit(0, juce::jmax(numSamples - 1, 0), metadata.samplePosition);
        events[count++] = { offset, data[1] };
    }
    return count;
}

double KarunAudioProcessor::getTailLengthSeconds() const
{
    return kTailSeconds;
}

bool KarunAudioProcessor::acceptsMidi() const
{
    return true;
}

bool KarunAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* KarunAudioProcessor::createEditor()
{
    return new KarunAudioProcessorEditor(*this);
}

bool KarunAudioProcessor::hasEditor() const
{
    return true;
}

int KarunAudioProcessor::getNumPrograms()
{
    // An LV2 host sees programs only as the bundle's preset list, which is written once when the
    // bundle is built: the factory presets. User slots differ per machine and change at run time;
    // they stay reachable through the editor and setCurrentProgram.
    if (wrapperType == wrapperType_LV2)
        return kNumFactoryPresets;
    return kNumPrograms;
}

int KarunAudioProcessor::getCurrentProgram()
{
    return presets.current;
}

void KarunAudioProcessor::setCurrentProgram(int index)
{
    presets.apply(index);
}

const juce::String KarunAudioProcessor::getProgramName(int index)
{
    return presets.displayName(index);
}

void KarunAudioProcessor::changeProgramName(int, const juce::String&)
{
}

bool KarunAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

} // namespace karun

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new karun::KarunAudioProcessor();
}
