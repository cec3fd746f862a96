/*
 * Plays the standalone program through a JACK server, with libjack loaded at run time so that the
 * program also starts where it is not installed. The device type scans for clients with audio
 * inputs and makes a device for the chosen one; that device opens its own client, registers ports
 * and hooks, and receives cycles once opened. Starting and stopping swap an atomic callback
 * pointer and wait for a cycle that is still rendering. Each cycle copies its MIDI into the shared
 * cycle buffer, then lets the callback render straight into the port buffers.
 */
#include "standalone/JackAudioDevice.h"

#include "standalone/CycleMidi.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace karun
{
namespace
{
constexpr const char* kTypeName = "JACK";
constexpr int kNumOutputs = 2;
constexpr const char* kOutputPortNames[kNumOutputs] = { "out_1", "out_2" };
constexpr const char* kMidiPortName = "midi_in";

// libjack, opened on first use; every entry is null when it is missing or lacks a function.
struct JackLibrary
{
    // The types come from the JACK headers through decltype, which needs no linked library, so
    // each pointer keeps the signature it is called with.
    decltype(&::jack_client_open) clientOpen = nullptr;
    decltype(&::jack_client_close) clientClose = nullptr;
    decltype(&::jack_activate) activate = nullptr;
    decltype(&::jack_deactivate) deactivate = nullptr;
    decltype(&::jack_get_buffer_size) bufferSize = nullptr;
    decltype(&::jack_get_sample_rate) sampleRate = nullptr;
    decltype(&::jack_port_register) portRegister = nullptr;
    decltype(&::jack_port_get_buffer) portBuffer = nullptr;
    decltype(&::jack_port_name) portName = nullptr;
    decltype(&::jack_port_get_latency_range) latencyRange = nullptr;
    decltype(&::jack_get_ports) getPorts = nullptr;
    decltype(&::jack_connect) connect = nullptr;
    decltype(&::jack_free) free = nullptr;
    decltype(&::jack_set_process_callback) setProcessCallback = nullptr;
    decltype(&::jack_set_xrun_callback) setXrunCallback = nullptr;
    decltype(&::jack_on_shutdown) onShutdown = nullptr;
    decltype(&::jack_set_error_function) setErrorFunction = nullptr;
    decltype(&::jack_set_info_function) setInfoFunction = nullptr;
    decltype(&::jack_midi_get_event_count) midiEventCount = nullptr;
    decltype(&::jack_midi_event_get) midiEventGet = nullptr;
    bool loaded = false;

    JackLibrary()
    {
        handle = dlopen("libjack.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        // The chain stops at the first missing symbol and leaves the later entries null, so
        // `loaded` is what to test before calling through any of them.
        loaded = resolve(clientOpen, "jack_client_open") && resolve(clientClose, "jack_client_close") &&
                 resolve(activate, "jack_activate") && resolve(deactivate, "jack_deactivate") &&
                 resolve(bufferSize, "jack_get_buffer_size") && resolve(sampleRate, "jack_get_sample_rate") &&
                 resolve(portRegister, "jack_port_register") && resolve(portBuffer, "jack_port_get_buffer") &&
                 resolve(portName, "jack_port_name") && resolve(latencyRange, "jack_port_get_latency_range") &&
                 resolve(getPorts, "jack_get_ports") && resolve(connect, "jack_connect") &&
                 resolve(free, "jack_free") && resolve(setProcessCallback, "jack_set_process_callback") &&
                 resolve(setXrunCallback, "jack_set_xrun_callback") && resolve(onShutdown, "jack_on_shutdown") &&
                 resolve(setErrorFunction, "jack_set_error_function") &&
                 resolve(setInfoFunction, "jack_set_info_function") &&
                 resolve(midiEventCount, "jack_midi_get_event_count") && resolve(midiEventGet, "jack_midi_event_get");
        if (!loaded)
            return;
        // Without a server libjack prints its attempts to stderr; the device list says it all.
        setErrorFunction([](const char*) {});
        setInfoFunction([](const char*) {});
    }

    JackLibrary(const JackLibrary&) = delete;
    JackLibrary& operator=(const JackLibrary&) = delete;

    // Kept open until the program ends: clients of it may run until then.
    void* handle = nullptr;

private:
    template <typename Function>
    bool resolve(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(dlsym(handle, name));
        return function != nullptr;
    }
};

JackLibrary& jack()
{
    static JackLibrary library;
    return library;
}

// Every port name that jack_get_ports gives for these flags, freed as JACK requires.
juce::StringArray audioPorts(jack_client_t* client, unsigned long flags)
{
    // JACK ends the array with a null pointer, and gives null instead of an empty array when no
    // port matches; the list then stays empty.
    juce::StringArray names;
    if (const char** ports = jack().getPorts(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags))
    {
        for (const char** port = ports; *port != nullptr; ++port)
            names.add(juce::CharPointer_UTF8(*port));
        jack().free(ports);
    }
    return names;
}

class JackDevice final : public juce::AudioIODevice, private juce::Timer
{
public:
    // `target` is the client whose first two audio inputs the outputs connect to on open.
    explicit JackDevice(const juce::String& target) : juce::AudioIODevice(target, kTypeName)
    {
        // JackNoStartServer makes this fail rather than launch a server; `client` then stays null
        // and serverRuns() false. Opening the client here lets the rate and buffer size be asked
        // for before open().
        jack_status_t status {};
        client = jack().clientOpen(JucePlugin_Name, JackNoStartServer, &status);
        if (client == nullptr)
            return;
        midiPort = jack().portRegister(client, kMidiPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        for (int k = 0; k < kNumOutputs; ++k)
            outputPorts[static_cast<size_t>(k)] =
                jack().portRegister(client, kOutputPortNames[k], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        // JACK wants its callbacks set before the client is activated. They hold a bare pointer to
        // this device, so the client has to be closed before the device is gone.
        jack().setProcessCallback(client, processCallback, this);
        jack().setXrunCallback(client, xrunCallback, this);
        jack().onShutdown(client, shutdownCallback, this);
    }

    // Closing the client comes last, when neither the timer nor the callback is in use. It happens
    // even after a server shutdown, since the client handle still has to be released.
    ~JackDevice() override
    {
        stopTimer();
        close();
        if (client != nullptr)
            jack().clientClose(client);
    }

    juce::StringArray getOutputChannelNames() override { return { kOutputPortNames[0], kOutputPortNames[1] }; }
    juce::StringArray getInputChannelNames() override { return {}; }

    juce::Array<double> getAvailableSampleRates() override
    {
        if (!serverRuns())
            return {};
        return { static_cast<double>(jack().sampleRate(client)) };
    }
    juce::Array<int> getAvailableBufferSizes() override
    {
        if (!serverRuns())
            return {};
        return { static_cast<int>(jack().bufferSize(client)) };
    }
    int getDefaultBufferSize() override { return getCurrentBufferSizeSamples(); }
    int getCurrentBufferSizeSamples() override
    {
        return serverRuns() ? static_cast<int>(jack().bufferSize(client)) : 0;
    }
    double getCurrentSampleRate() override
    {
        return serverRuns() ? static_cast<double>(jack().sampleRate(client)) : 0.0;
    }
    int getCurrentBitDepth() override { return 32; }

    // The server sets rate and buffer size; the ones asked for are what it has.
    juce::String open(const juce::BigInteger&, const juce::BigInteger& outputChannels, double, int) override
    {
        // Reopening starts from a deactivated client, so no cycle is reading the channel mask
        // while it is rewritten below.
        close();
        lastError.clear();
        if (!serverRuns())
            return lastError = "No JACK server running";
        if (midiPort == nullptr || outputPorts[0] == nullptr || outputPorts[1] == nullptr)
            return lastError = "The JACK server refused the ports";

        // process() reads this mask without a lock, so it is complete before activate() lets
        // cycles begin. Bits past the two ports are dropped: a request for channels 1 and 2 leaves
        // only out_2 active.
        activeOutputs.clear();
        for (int k = 0; k < kNumOutputs; ++k)
            activeOutputs.setBit(k, outputChannels[k]);
        xruns.store(0);
        if (jack().activate(client) != 0)
            return lastError = "The JACK server did not start the client";
        active = true;
        // JACK connects the ports of active clients only, so this has to follow activate().
        connectOutputs();
        startTimer(kResizeCheckMs);
        return {};
    }

    void close() override
    {
        stopTimer();
        stop();
        // A client whose server has gone is not deactivated; the destructor still closes it.
        if (active && serverRuns())
            jack().deactivate(client);
        active = false;
    }

    bool isOpen() override { return active && serverRuns(); }

    void start(juce::AudioIODeviceCallback* newCallback) override
    {
        // The callback already running is left alone, so restarting the same one takes a stop()
        // first, as timerCallback() does.
        if (!active || newCallback == callback.load())
            return;
        // The new callback is prepared before the swap publishes it, because the JACK thread may
        // render with it at once. The old one hears that it has stopped only after the swap, when
        // no cycle can still be inside it.
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart(this);
        startedFrames.store(getCurrentBufferSizeSamples());
        if (auto* old = swapCallback(newCallback))
            old->audioDeviceStopped();
    }

    void stop() override
    {
        auto* old = swapCallback(nullptr);
        // Zero turns off the size check in process(), so cycles without a callback just put out
        // silence and ask for no restart.
        startedFrames.store(0);
        if (old != nullptr)
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return isOpen() && callback.load() != nullptr; }
    juce::String getLastError() override { return lastError; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }

    int getOutputLatencyInSamples() override
    {
        if (!isOpen())
            return 0;
        // The two ports may lead to destinations with different latencies; the larger counts, so
        // 256 and 512 frames give 512.
        jack_nframes_t latency = 0;
        for (auto* port : outputPorts)
        {
            jack_latency_range_t range {};
            jack().latencyRange(port, JackPlaybackLatency, &range);
            latency = std::max(latency, range.max);
        }
        return static_cast<int>(latency);
    }
    int getInputLatencyInSamples() override { return 0; }
    int getXRunCount() const noexcept override { return xruns.load(); }

private:
    bool serverRuns() const { return client != nullptr && !serverGone.load(); }

    // Connects out_1 and out_2 to the target's first two audio inputs; the user may connect
    // them elsewhere at any time, so a refused connection is no error.
    void connectOutputs()
    {
        // The colon ends the client's name, so "system" matches "system:playback_1" but not a port
        // of a client called "system2".
        const auto prefix = getName() + ":";
        int next = 0;
        for (const auto& destination : audioPorts(client, JackPortIsInput))
        {
            if (next == kNumOutputs)
                break;
            if (!destination.startsWith(prefix))
                continue;
            // An inactive output still uses up its input: with only out_2 active, the first input
            // is passed over and out_2 goes to the second, which keeps the sides in place.
            if (activeOutputs[next])
                jack().connect(client, jack().portName(outputPorts[static_cast<size_t>(next)]),
                               destination.toRawUTF8());
            ++next;
        }
    }

    // Once this returns, the audio thread no longer runs the previous callback.
    juce::AudioIODeviceCallback* swapCallback(juce::AudioIODeviceCallback* next)
    {
        // process() raises inCallback before it loads the pointer, and here the pointer changes
        // before the flag is read. So a cycle either sees the new pointer or is waited for.
        // Calling this from inside the audio callback would wait for itself for ever.
        auto* previous = callback.exchange(next);
        while (inCallback.load())
            std::this_thread::yield();
        return previous;
    }

    // The callback was prepared for another buffer size than the server now runs (jack_bufsize):
    // it starts again, prepared for this one.
    void timerCallback() override
    {
        if (!resized.exchange(false))
            return;
        if (auto* current = callback.load())
        {
            // stop() empties the pointer, without which start() would return early for the same
            // callback. If the server went from 256 to 512 frames, start() stores 512 and the next
            // cycle of that size renders again.
            stop();
            start(current);
        }
    }

    // The JACK thread: this cycle's MIDI becomes the processor's, then the callback renders.
    void process(jack_nframes_t frames)
    {
        auto& midi = jackCycleMidi();
        midi.clear();
        // Until the callback is prepared for a new buffer size it would render cut into pieces,
        // each with the whole cycle's notes: silence for those few cycles.
        if (const int prepared = startedFrames.load(); prepared != 0 && static_cast<int>(frames) != prepared)
        {
            // The port buffers are cleared by hand, as JACK does not promise that they start out
            // silent.
            for (auto* port : outputPorts)
                if (auto* out = static_cast<float*>(jack().portBuffer(port, frames)))
                    juce::FloatVectorOperations::clear(out, static_cast<int>(frames));
            resized.store(true);
            return;
        }
        if (void* in = jack().portBuffer(midiPort, frames))
        {
            const uint32_t count = jack().midiEventCount(in);
            for (uint32_t i = 0; i < count; ++i)
            {
                jack_midi_event_t event {};
                if (jack().midiEventGet(&event, in, i) == 0)
                    midi.add(event.buffer, event.size, static_cast<int>(event.time));
            }
        }

        const int n = static_cast<int>(frames);
        std::array<float*, kNumOutputs> channels {};
        int numChannels = 0;
        // Active outputs are packed to the front, as the callback expects: with only out_2 active,
        // its buffer becomes channels[0] and numChannels is 1. The inactive port is still cleared.
        for (int k = 0; k < kNumOutputs; ++k)
        {
            // Port buffers are fetched anew each cycle, since JACK may move them between cycles.
            auto* out = static_cast<float*>(jack().portBuffer(outputPorts[static_cast<size_t>(k)], frames));
            if (out == nullptr)
                continue;
            juce::FloatVectorOperations::clear(out, n);
            if (activeOutputs[k])
                channels[static_cast<size_t>(numChannels++)] = out;
        }

        // The flag has to go up before the pointer is loaded; the other way round, swapCallback()
        // could return while this cycle still holds the old callback.
        inCallback.store(true);
        if (auto* current = callback.load(); current != nullptr && numChannels > 0)
        {
            const float* const noInputs[1] = { nullptr };
            current->audioDeviceIOCallbackWithContext(noInputs, 0, channels.data(), numChannels, n, {});
        }
        inCallback.store(false);
        // The notes belong to this cycle alone, so none are left for a reader that comes after it.
        midi.clear();
    }

    static int processCallback(jack_nframes_t frames, void* arg)
    {
        static_cast<JackDevice*>(arg)->process(frames);
        return 0;
    }

    static int xrunCallback(void* arg)
    {
        static_cast<JackDevice*>(arg)->xruns.fetch_add(1);
        return 0;
    }

    // The server went away: the client is dead, and only closing it remains.
    static void shutdownCallback(void* arg) { static_cast<JackDevice*>(arg)->serverGone.store(true); }

    jack_client_t* client = nullptr;
    jack_port_t* midiPort = nullptr;
    std::array<jack_port_t*, kNumOutputs> outputPorts {};
    // Written only in open(), while the client is inactive; process() reads it without a lock.
    juce::BigInteger activeOutputs;
    juce::String lastError;
    // Set between a successful activate() and close(); the JACK thread does not read it, so it
    // need not be atomic.
    bool active = false;
    std::atomic<bool> serverGone { false };
    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    std::atomic<bool> inCallback { false };
    std::atomic<int> xruns { 0 };
    // The buffer size the callback was prepared for, or 0 when none is started.
    std::atomic<int> startedFrames { 0 };
    // Raised by the JACK thread and taken down by the timer, which keeps the restart and its
    // waiting off the audio thread.
    std::atomic<bool> resized { false };
    static constexpr int kResizeCheckMs = 100;
};

class JackDeviceType final : public juce::AudioIODeviceType
{
public:
    JackDeviceType() : juce::AudioIODeviceType(kTypeName) {}

    // The devices are the clients that take audio, found through a short-lived client of our own.
    void scanForDevices() override
    {
        // Cleared first, so a missing library or server leaves an empty list rather than the last
        // scan's names.
        targets.clear();
        if (!jack().loaded)
            return;
        jack_status_t status {};
        auto* scanner = jack().clientOpen(JucePlugin_Name " scan", JackNoStartServer, &status);
        if (scanner == nullptr)
            return;
        // JACK names ports "client:port", so "system:playback_1" and "system:playback_2" together
        // give one entry, "system".
        for (const auto& port : audioPorts(scanner, JackPortIsInput))
            targets.addIfNotAlreadyThere(port.upToFirstOccurrenceOf(":", false, false));
        jack().clientClose(scanner);
    }

    juce::StringArray getDeviceNames(bool) const override { return targets; }
    // indexOf gives -1 when that client is absent, which becomes 0, the first entry.
    int getDefaultDeviceIndex(bool) const override { return juce::jmax(0, targets.indexOf(kDefaultTarget)); }
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override
    {
        // A device carries its target's name, so that name finds its place in the list; the result
        // is also -1 when the latest scan no longer found the target.
        return dynamic_cast<JackDevice*>(device) != nullptr ? targets.indexOf(device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override
    {
        // The input name stands in when no output name is given. The caller owns the new device,
        // which exists even if its client could not be opened; open() then reports the error.
        const auto name = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;
        if (!jack().loaded || !targets.contains(name))
            return nullptr;
        return new JackDevice(name);
    }

private:
    // The sound card's client.
    static constexpr const char* kDefaultTarget = "system";
    juce::StringArray targets;
};
} // namespace

std::unique_ptr<juce::AudioIODeviceType> createJackDeviceType()
{
    return std::make_unique<JackDeviceType>();
}
} // namespace karun
