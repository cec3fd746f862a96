// Plays notes into the standalone app over JACK MIDI at known frames and records its two outputs
// on the same frame clock, then compares the recording with a karun-render file of the same
// triggers. Two clients of its own, one sending and one recording, so that the graph runs
// sender -> app -> recorder within every cycle and the recording lies on the notes' frames.
// Usage: karun_jack_probe [--ports MIDI,OUT1,OUT2] <app client> <reference.wav> <tolerance> OFFSET:NOTE...
// The ports default to the standalone app's (midi_in, out_1, out_2); a host such as jalv names them
// after the plug-in's port symbols.
// The server is JACK's default one (JACK_DEFAULT_SERVER); it must run in sync mode, where no client
// loses a cycle to an xrun. Exits non-zero when the recording differs from the reference by more
// than the tolerance; prints the xruns the server reported while recording.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kChannels = 2;
// Limits the wait for the app's ports to appear and, counted afresh, the retries of each single
// connection.
constexpr int kPortWaitSeconds = 30;
// After connecting, the graph settles and the app's parameter smoothing comes to rest.
constexpr double kSettleSeconds = 0.5;
// Added to the length of the reference and the half second of lead before the wait for the
// recording is given up.
constexpr double kRecordSlackSeconds = 10.0;
// Status byte of a note-on on the first MIDI channel. The probe sends no note-offs.
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kVelocity = 100;

struct Trigger
{
    // In frames from Probe::base, so it is also the frame of the reference at which the note is
    // expected.
    int64_t offset;
    unsigned char note;
};

// Returns the exit status, so that main can report and leave in one statement.
int fail(const std::string& message)
{
    std::cerr << "karun_jack_probe: " << message << std::endl;
    return 1;
}

// Little-endian: the loop starts at the last, most significant byte. The four bytes 80 BB 00 00
// give 0x0000BB80, which is 48000. More than four bytes would not fit the result.
uint32_t readLe(const unsigned char* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// A 32-bit float WAV file with two channels, as karun-render writes it; false with a reason otherwise.
bool readReference(const std::string& path, std::vector<float>& interleaved, uint32_t& rate, std::string& why)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened gives an empty vector, which the size check below turns away.
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return why = path + ": not a WAV file", false;
    bool haveFormat = false;
    // Walks the chunks, each an id of four bytes, a size of four bytes and the body. Unknown
    // chunks are skipped, and the condition guarantees that a whole chunk header can be read.
    for (size_t at = 12; at + 8 <= file.size();)
    {
        const auto* chunk = file.data() + at;
        const size_t size = readLe(chunk + 4, 4);
        // A chunk that claims more bytes than the file holds ends the walk, so no read below
        // passes the end of the buffer.
        if (at + 8 + size > file.size())
            break;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16)
        {
            const auto format = readLe(chunk + 8, 2);
            // Format 3 is IEEE float. The extensible format 0xfffe keeps the real code in its
            // sub-format field, 24 bytes into the body and thus 32 from the chunk's start, which
            // only a body of 40 bytes has.
            const bool isFloat = format == 3 || (format == 0xfffe && size >= 40 && readLe(chunk + 32, 2) == 3);
            if (!isFloat || readLe(chunk + 10, 2) != kChannels || readLe(chunk + 22, 2) != 32)
                return why = path + ": not 32-bit float stereo", false;
            rate = readLe(chunk + 12, 4);
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0 && haveFormat)
        {
            // The division drops an incomplete last sample. The bytes are copied rather than read
            // in place because a chunk's body need not be aligned for floats.
            interleaved.resize(size / sizeof(float));
            std::memcpy(interleaved.data(), chunk + 8, interleaved.size() * sizeof(float));
            return true;
        }
        // Bodies are padded to an even length, and the size does not count the padding: a body of
        // 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return why = path + ": no audio data", false;
}

// Shared by main and JACK's callbacks. The ports, triggers, length and recording buffers are set
// up before the clients are activated and not resized afterwards, so the callbacks need no lock;
// what changes while they run goes through the atomics.
struct Probe
{
    jack_client_t* sender = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* inputs[kChannels] = {};

    std::vector<Trigger> triggers;
    std::vector<float> recorded[kChannels];
    int64_t length = 0;

    // The frame the triggers' offsets count from; negative until the probe arms.
    std::atomic<int64_t> base { -1 };
    // One past the highest frame recorded. It does not show gaps: frames of a cycle that never ran
    // keep the zeros the buffers were filled with.
    std::atomic<int64_t> recordedFrames { 0 };
    std::atomic<int> xruns { 0 };
    std::atomic<bool> serverGone { false };

    // Process callback of the sender. It searches all triggers in every cycle and keeps no
    // position, so a trigger is sent in the one cycle that contains its frame.
    static int send(jack_nframes_t frames, void* arg)
    {
        auto& probe = *static_cast<Probe*>(arg);
        void* out = jack_port_get_buffer(probe.midiOut, frames);
        // Needed in every cycle, also before the probe arms: the port's buffer has to be reset
        // before events are written, or the app could receive old contents.
        jack_midi_clear_buffer(out);
        const int64_t from = probe.base.load();
        if (from < 0)
            return 0;
        const int64_t cycle = jack_last_frame_time(probe.sender);
        for (const auto& trigger : probe.triggers)
        {
            // Position within this cycle. With base 24010, offset 1000 and a cycle that starts at
            // frame 24960, the note goes to position 50 of a 64-frame buffer; in the cycle before,
            // the result was 114 and the note was left alone.
            const int64_t at = from + trigger.offset - cycle;
            if (at >= 0 && at < static_cast<int64_t>(frames))
            {
                const unsigned char message[3] = { kNoteOn, trigger.note, kVelocity };
                jack_midi_event_write(out, static_cast<jack_nframes_t>(at), message, sizeof(message));
            }
        }
        return 0;
    }

    // Process callback of the recorder. It places samples by the server's frame time instead of
    // appending them, so a lost cycle leaves a gap but does not shift what follows.
    static int record(jack_nframes_t frames, void* arg)
    {
        auto& probe = *static_cast<Probe*>(arg);
        const int64_t from = probe.base.load();
        if (from < 0)
            return 0;
        const int64_t cycle = jack_last_frame_time(probe.recorder);
        int64_t done = probe.recordedFrames.load();
        for (int c = 0; c < kChannels; ++c)
        {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(probe.inputs[c], frames));
            for (jack_nframes_t i = 0; i < frames; ++i)
            {
                // Negative for samples ahead of the base: with base 24010 and a cycle starting at
                // 24000, sample 10 becomes frame 0 of the recording.
                const int64_t at = cycle + i - from;
                if (at >= 0 && at < probe.length)
                {
                    probe.recorded[c][static_cast<size_t>(at)] = in[i];
                    done = std::max(done, at + 1);
                }
            }
        }
        // Stored after the samples of both channels, so that main, once it sees the full length,
        // also sees the finished recording.
        probe.recordedFrames.store(done);
        return 0;
    }

    static int xrun(void* arg)
    {
        auto& probe = *static_cast<Probe*>(arg);
        // Xruns during connecting and settling do not touch the recording and are not counted.
        if (probe.base.load() >= 0)
            probe.xruns.fetch_add(1);
        return 0;
    }

    // Only raises a flag; main polls it, since no further cycle would complete the recording.
    static void shutdown(void* arg) { static_cast<Probe*>(arg)->serverGone.store(true); }
};

// A host may register its ports a moment before it activates its client (jalv does), and JACK
// connects no port of an inactive client: so the connection is tried again until the ports' wait
// runs out.
bool connectPorts(jack_client_t* client, const std::string& from, const std::string& to, std::string& why)
{
    const auto started = std::chrono::steady_clock::now();
    for (;;)
    {
        const int result = jack_connect(client, from.c_str(), to.c_str());
        // EEXIST means that the two ports are already connected, which is just as good.
        if (result == 0 || result == EEXIST)
            return true;
        // Tested after the attempt, so at least one is made however short the wait.
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(kPortWaitSeconds))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why = "cannot connect " + from + " to " + to;
    return false;
}
} // namespace

// Checks the arguments and the reference before it contacts the server, then opens, activates and
// connects the clients, arms the callbacks by setting the base, waits for the recording and
// compares. Each failed step ends the run with status 1.
int main(int argc, char** argv)
{
    std::string portNames[3] = { "midi_in", "out_1", "out_2" };
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--ports")
    {
        const std::string list = argv[2];
        const auto a = list.find(',');
        // Without a first comma there is no second either, so the test of b below covers both. For
        // "midi_in,out_1,out_2" a is 7 and b is 13; empty names and a third comma are refused.
        const auto b = a == std::string::npos ? a : list.find(',', a + 1);
        if (b == std::string::npos || a == 0 || b == a + 1 || b + 1 == list.size() ||
            list.find(',', b + 1) != std::string::npos)
            return fail("bad --ports '" + list + "', expected MIDI,OUT1,OUT2");
        portNames[0] = list.substr(0, a);
        portNames[1] = list.substr(a + 1, b - a - 1);
        portNames[2] = list.substr(b + 1);
        first = 3;
    }
    if (argc < first + 4)
        return fail("usage: karun_jack_probe [--ports MIDI,OUT1,OUT2] <app client> <reference.wav> <tolerance> "
                    "OFFSET:NOTE...");
    const std::string app = argv[first];
    const std::string referencePath = argv[first + 1];
    char* end = nullptr;
    const double tolerance = std::strtod(argv[first + 2], &end);
    // Refuses an argument without a number, text after the number and negative values. The negated
    // comparison also refuses NaN, which would make the final check pass.
    if (end == argv[first + 2] || *end != '\0' || !(tolerance >= 0.0))
        return fail(std::string("bad tolerance '") + argv[first + 2] + "'");

    Probe probe;
    for (int i = first + 3; i < argc; ++i)
    {
        long long offset = 0;
        int note = 0;
        char rest = 0;
        // The %c is there to catch trailing text: "100:36" converts two fields and is accepted,
        // "100:36x" converts three and "100" only one.
        if (std::sscanf(argv[i], "%lld:%d%c", &offset, &note, &rest) != 2 || offset < 0 || note < 0 || note > 127)
            return fail(std::string("bad trigger '") + argv[i] + "', expected OFFSET:NOTE");
        probe.triggers.push_back({ offset, static_cast<unsigned char>(note) });
    }

    std::vector<float> reference;
    uint32_t referenceRate = 0;
    std::string why;
    if (!readReference(referencePath, reference, referenceRate, why))
        return fail(why);
    probe.length = static_cast<int64_t>(reference.size() / kChannels);
    // Allocated here because the recorder's callback writes by index and must not allocate.
    for (auto& channel : probe.recorded)
        channel.assign(static_cast<size_t>(probe.length), 0.0f);

    jack_status_t status {};
    // With JackNoStartServer a missing server is an error instead of being started with settings
    // the test did not choose.
    probe.sender = jack_client_open("karun-probe-notes", JackNoStartServer, &status);
    probe.recorder = jack_client_open("karun-probe-record", JackNoStartServer, &status);
    if (probe.sender == nullptr || probe.recorder == nullptr)
        return fail("cannot reach the JACK server");
    const auto rate = jack_get_sample_rate(probe.recorder);
    const auto bufferSize = jack_get_buffer_size(probe.recorder);
    // Frames are compared one to one without resampling, so the rates have to be equal.
    if (rate != referenceRate)
        return fail("the server runs at " + std::to_string(rate) + " Hz, the reference at " +
                    std::to_string(referenceRate));

    probe.midiOut = jack_port_register(probe.sender, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    for (int c = 0; c < kChannels; ++c)
        probe.inputs[c] = jack_port_register(probe.recorder, ("in_" + std::to_string(c + 1)).c_str(),
                                             JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // The callbacks must be in place before jack_activate, after which the server may call them at
    // once.
    jack_set_process_callback(probe.sender, Probe::send, &probe);
    jack_set_process_callback(probe.recorder, Probe::record, &probe);
    jack_set_xrun_callback(probe.recorder, Probe::xrun, &probe);
    jack_on_shutdown(probe.sender, Probe::shutdown, &probe);
    jack_on_shutdown(probe.recorder, Probe::shutdown, &probe);
    // The port checks come first, so with a missing port neither client is activated and no
    // callback asks for its buffer.
    if (probe.midiOut == nullptr || probe.inputs[0] == nullptr || probe.inputs[1] == nullptr ||
        jack_activate(probe.sender) != 0 || jack_activate(probe.recorder) != 0)
        return fail("the server refused the probe's ports");

    const std::string appMidi = app + ":" + portNames[0];
    const std::string appOut[kChannels] = { app + ":" + portNames[1], app + ":" + portNames[2] };
    const auto started = std::chrono::steady_clock::now();
    auto secondsSince = [](auto since)
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count(); };
    // Looks for the MIDI input and the second output only; if the first output is late,
    // connectPorts keeps trying it.
    while (jack_port_by_name(probe.recorder, appMidi.c_str()) == nullptr ||
           jack_port_by_name(probe.recorder, appOut[1].c_str()) == nullptr)
    {
        if (secondsSince(started) > kPortWaitSeconds)
            return fail("no ports " + appMidi + " and " + appOut[1] + " within " + std::to_string(kPortWaitSeconds) +
                        " s");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::cout << "karun_jack_probe: the app's ports appeared after " << secondsSince(started) << " s" << std::endl;

    if (!connectPorts(probe.sender, jack_port_name(probe.midiOut), appMidi, why))
        return fail(why);
    for (int c = 0; c < kChannels; ++c)
        if (!connectPorts(probe.recorder, appOut[c], jack_port_name(probe.inputs[c]), why))
            return fail(why);

    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    // Half a second ahead: the sender has not yet run the cycle of the first trigger.
    probe.base.store(static_cast<int64_t>(jack_frame_time(probe.recorder)) + rate / 2);

    const auto recording = std::chrono::steady_clock::now();
    // For 96000 frames at 48000 Hz this is 2 + 0.5 + 10 = 12.5 seconds, the 0.5 being the lead
    // given to the base.
    const double recordSeconds = static_cast<double>(probe.length) / rate + 0.5 + kRecordSlackSeconds;
    while (probe.recordedFrames.load() < probe.length)
    {
        if (probe.serverGone.load())
            return fail("the JACK server went away while recording");
        if (secondsSince(recording) > recordSeconds)
            return fail("recorded only " + std::to_string(probe.recordedFrames.load()) + " of " +
                        std::to_string(probe.length) + " frames");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Read before the clients close, so the count covers the recording alone.
    const int xruns = probe.xruns.load();
    // Closing ends the callbacks, and from here on the recording belongs to this thread.
    jack_client_close(probe.sender);
    jack_client_close(probe.recorder);

    double maxDifference = 0.0, peak = 0.0;
    int64_t worstFrame = 0;
    int worstChannel = 0;
    for (int64_t i = 0; i < probe.length; ++i)
        for (int c = 0; c < kChannels; ++c)
        {
            const float expected = reference[static_cast<size_t>(i * kChannels + c)];
            const float got = probe.recorded[c][static_cast<size_t>(i)];
            const double difference = std::abs(static_cast<double>(got) - static_cast<double>(expected));
            peak = std::max(peak, std::abs(static_cast<double>(expected)));
            // Every comparison with NaN is false, so it needs its own test. It is turned into
            // infinity, which exceeds any finite tolerance and which no later number replaces as
            // the worst.
            if (difference > maxDifference || std::isnan(difference))
            {
                maxDifference = std::isnan(difference) ? INFINITY : difference;
                worstFrame = i;
                worstChannel = c;
            }
        }

    std::cout << "karun_jack_probe: " << probe.length << " frames at " << rate << " Hz, buffer size " << bufferSize
              << ", " << probe.triggers.size() << " notes; max difference to the reference " << maxDifference;
    // With no difference at all there is no worst frame to name.
    if (maxDifference > 0.0)
        std::cout << " (frame " << worstFrame << ", channel " << worstChannel + 1 << ": "
                  << probe.recorded[worstChannel][static_cast<size_t>(worstFrame)] << " for "
                  << reference[static_cast<size_t>(worstFrame * kChannels + worstChannel)] << ")";
    std::cout << "; xruns while recording " << xruns << std::endl;

    // A silent app would match a silent reference and prove nothing. A reference without frames
    // ends here too, as its peak stays 0.
    if (peak <= 0.0)
        return fail("the reference is silent");
    if (maxDifference > tolerance)
        return fail("the recording differs from the reference by more than " + std::string(argv[first + 2]));
    return 0;
}
