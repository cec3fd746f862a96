#include "processor/PluginProcessor.h"

#include "ui/PluginEditor.h"

#include <algorithm>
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
      apvts(*this, nullptr, "PARAMETERS", createParameterLayout()), presets(apvts), midiLearn(apvts, presets.history()),
      compare(presets, apvts)
{
    for (size_t row = 0; row < rawParams.size(); ++row)
    {
        rawParams[row] = apvts.getRawParameterValue(kParamTable[row].id);
        tableParams[row] = apvts.getParameter(kParamTable[row].id);
    }
    engine.meters = &meters;
    engine.idleMode = KickEngine::IdleMode::Skip;
    presets.apply(0);
    compare.reset();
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
    settleRestoredState();

    TriggerEvent events[kMaxEventsPerBlock];
    int count = collectTriggerEvents(midi, n, triggerPending.exchange(false), events);
    readControllers(midi, midiLearn.routing);
    if (const auto* extra = extraMidi.load(std::memory_order_acquire))
    {
        count = mergeTriggerEvents(*extra, n, events, count);
        readControllers(*extra, midiLearn.routing);
    }

    const EngineParams params = blockParams();
    buffer.clear();
    followHostTimeline();

    // A mono bus gets the engine's own mixdown, so a block of any length needs no buffer here.
    if (buffer.getNumChannels() > 0)
        engine.render(buffer.getWritePointer(0), buffer.getNumChannels() >= 2 ? buffer.getWritePointer(1) : nullptr, n,
                      params, events, count, nullptr);

    midi.clear();
}

void KarunAudioProcessor::settleRestoredState()
{
    if (echoesPending.exchange(false))
    {
        // Only a row the host set back to exactly what the program call reported: anything else
        // is the host's own since the restore.
        for (size_t row = 0; row < tableParams.size(); ++row)
        {
            auto* param = tableParams[row];
            if (param == nullptr)
                continue;
            const float now = param->getValue();
            const float restored = restoredValues[row].load();
            // Handed to the message thread, which tells the host; the engine plays it from this block.
            if (juce::exactlyEqual(now, reportedValues[row].load()) && !juce::exactlyEqual(now, restored))
                midiLearn.routing.postValue(static_cast<int>(row), restored);
        }
    }
    // Audio from the restored state plays from here: a program call from now on is the user's, and
    // what the host had queued has arrived.
    programReported.store(false, std::memory_order_relaxed);
    restoredProgram.store(kNoRestoredProgram, std::memory_order_relaxed);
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
        events[count++] = { 0, kUiTriggerNote, velocity::kFull };

    for (const auto metadata : midi)
    {
        if (count >= kMaxEventsPerBlock)
            break;
        const auto* data = metadata.data;
        if (metadata.numBytes < 3 || (data[0] & 0xf0) != kNoteOnStatus || data[2] == 0)
            continue;
        const int offset = juce::jlimit(0, juce::jmax(numSamples - 1, 0), metadata.samplePosition);
        events[count++] = { offset, data[1], data[2] };
    }
    return count;
}

void KarunAudioProcessor::readControllers(const juce::MidiBuffer& midi, ControllerRouting& routing)
{
    constexpr juce::uint8 kControllerStatus = 0xb0;
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes >= 3 && (data[0] & 0xf0) == kControllerStatus)
            routing.controllerMoved(data[1], data[2]);
    }
}

int KarunAudioProcessor::mergeTriggerEvents(const juce::MidiBuffer& midi, int numSamples, TriggerEvent* events,
                                            int count)
{
    TriggerEvent extra[kMaxEventsPerBlock];
    const int extraCount = collectTriggerEvents(midi, numSamples, false, extra);
    if (extraCount == 0)
        return count;

    TriggerEvent merged[kMaxEventsPerBlock];
    int total = 0, i = 0, j = 0;
    while (total < kMaxEventsPerBlock && (i < count || j < extraCount))
    {
        const bool takeFirst = j == extraCount || (i < count && events[i].offset <= extra[j].offset);
        merged[total++] = takeFirst ? events[i++] : extra[j++];
    }
    std::copy(merged, merged + total, events);
    return total;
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
    // The program the restore just named, with nothing changed since: the host announcing the
    // session's program before playing it (Ardour sends it around the state). Applying it would
    // throw away the session's edits, or play whatever that user slot holds on disk today.
    const int program = juce::jlimit(0, kNumPrograms - 1, index);
    const int restored = restoredProgram.exchange(kNoRestoredProgram);
    if (restored != kNoRestoredProgram && restored == program && soundIsAsRestored())
        return;
    // An empty user slot changes nothing, so it reports nothing either.
    if (program >= kNumFactoryPresets && presets.isSlotEmpty(program - kNumFactoryPresets))
        return;
    presets.apply(index);
    for (size_t row = 0; row < tableParams.size(); ++row)
        if (const auto* param = tableParams[row])
            reportedValues[row] = param->getValue();
    programReported = true;
}

bool KarunAudioProcessor::soundIsAsRestored() const
{
    for (size_t row = 0; row < tableParams.size(); ++row)
        if (const auto* param = tableParams[row];
            param != nullptr && !juce::exactlyEqual(param->getValue(), restoredValues[row].load()))
            return false;
    return true;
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
