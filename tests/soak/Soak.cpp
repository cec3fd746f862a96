// Renders minutes of audio through the processor the way an unkind host would: random block
// sizes, sample-rate switches, automation out to the range ends, note bursts and program
// changes. Every sample must be finite and within the limiter ceiling times the master gain;
// processBlock must neither allocate nor lock.
//   karun_soak [--minutes N] [--seed S]      (N minutes of audio, default 2)
#include "common/TempHome.h"
#include "processor/PluginProcessor.h"

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>

using namespace karun;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers through these macros, Clang through __has_feature. That test has
// its own nested #if because a compiler without __has_feature could not parse the call.
#define KARUN_SOAK_HOOKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KARUN_SOAK_HOOKS 0
#endif
#endif
#ifndef KARUN_SOAK_HOOKS
#define KARUN_SOAK_HOOKS 1 // sanitizers bring their own allocator and lock interceptors
#endif

namespace
{
// One flag per thread, so work on other threads during a block is not counted. It has a constant
// initialiser, so malloc can read it before main has started.
thread_local bool insideProcessBlock = false;
// Running totals that are never reset; main stops at the first block that leaves either of them
// above zero.
std::atomic<long> allocationsInside { 0 };
std::atomic<long> locksInside { 0 };

// The attribute is for builds without the hooks, where nothing calls this.
[[maybe_unused]] void noteAllocation()
{
    if (insideProcessBlock)
        allocationsInside.fetch_add(1, std::memory_order_relaxed);
}

[[maybe_unused]] void noteLock()
{
    if (insideProcessBlock)
        locksInside.fetch_add(1, std::memory_order_relaxed);
}

template <typename Fn>
Fn nextSymbol(const char* name)
{
    // RTLD_NEXT searches behind this program, so it finds the library's function. Calling the
    // plain name would come straight back into the wrapper.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
} // namespace

#if KARUN_SOAK_HOOKS
// Every allocation of the process passes here; operator new ends up in malloc too.
extern "C"
{
    // glibc's own entry points. Looking the allocator up with dlsym instead could recurse, since
    // dlsym may allocate.
    void* __libc_malloc(size_t size);
    void* __libc_calloc(size_t count, size_t size);
    void* __libc_realloc(void* p, size_t size);
    void* __libc_memalign(size_t alignment, size_t size);

    void* malloc(size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }

    // Counted even when the block could be resized in place, as the caller cannot rely on that.
    void* realloc(void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc(p, size);
    }

    void* memalign(size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** out, size_t alignment, size_t size)
    {
        noteAllocation();
        *out = __libc_memalign(alignment, size);
        // This call reports failure through its return value, where the other allocators return
        // null.
        return *out != nullptr ? 0 : ENOMEM;
    }

    int pthread_mutex_lock(pthread_mutex_t* m)
    {
        noteLock();
        // Looked up on the first call and kept for the later ones.
        static const auto real = nextSymbol<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
        return real(m);
    }

    // Counted whether or not the lock is obtained, so a try-lock inside processBlock fails the run
    // too.
    int pthread_mutex_trylock(pthread_mutex_t* m)
    {
        noteLock();
        static const auto real = nextSymbol<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
        return real(m);
    }

    int pthread_rwlock_rdlock(pthread_rwlock_t* l)
    {
        noteLock();
        static const auto real = nextSymbol<int (*)(pthread_rwlock_t*)>("pthread_rwlock_rdlock");
        return real(l);
    }

    int pthread_rwlock_wrlock(pthread_rwlock_t* l)
    {
        noteLock();
        static const auto real = nextSymbol<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
        return real(l);
    }
}
#endif

namespace
{
constexpr double kRates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
constexpr int kMaxBlock = 4096;
constexpr int kSmallBlock = 64;
constexpr double kMinSecondsPerRate = 0.5;
constexpr double kMaxSecondsPerRate = 6.0;
constexpr double kAutomationChance = 0.3;
constexpr int kMaxAutomatedPerBlock = 6;
constexpr double kExtremeChance = 0.5; // of an automated value sitting at a range end
constexpr double kBurstChance = 0.08;
constexpr int kMaxBurst = 80; // more than the processor keeps per block
// Rolled once per block: on average one program change in 250 blocks, and below one trigger in
// 100.
constexpr double kProgramChance = 0.004;
constexpr double kTriggerChance = 0.01;
constexpr int kMidiNotes = 128;
// The master gain glides towards its target by a fraction per sample; after this many samples
// an older target weighs less than 1e-7, so the blocks that started within them bound it.
constexpr int64_t kGlideMemorySamples = 8192;
// A float glide stalls once its step falls under half an ulp: up to 0.5 / kGlide = 250 ulps
// (3e-5 relative, 0.0003 dB) short of its target. The tolerance covers that with room.
constexpr float kRelativeTolerance = 1e-4f;
constexpr float kAbsoluteTolerance = 1e-6f;
constexpr double kSecondsPerMinute = 60.0;

// 0 dB gives 1, -20 dB gives 0.1 and 6 dB about 1.995.
float dbToLinear(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

// The master target of one block. main keeps a short queue of these, because the output may still
// be gliding away from an older target.
struct BlockGain
{
    int64_t start; // first sample of the block since the last prepare
    float master;  // linear
};

struct Options
{
    double minutes = 2.0;
    unsigned seed = 1;
};

// Arguments are read in pairs, so "--seed 7 --minutes 5" is taken at i = 1 and i = 3. An unknown
// name is skipped together with its value, and a last name without a value is ignored.
Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--minutes") == 0)
            o.minutes = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            o.seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    return o;
}
} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    // Comes before the runtime and the processor are created, so that they start with the
    // temporary home already in place.
    useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI runtime;
    KarunAudioProcessor processor;
    // Every random choice below draws from this one generator, so a seed repeats a run. Adding or
    // removing a draw shifts all the choices after it.
    std::mt19937 rng(options.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto chance = [&](double p) { return unit(rng) < p; };

    // Allocated once at the largest block size; the loop only shrinks and regrows it within that
    // space.
    juce::AudioBuffer<float> buffer(2, kMaxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize(static_cast<size_t>(kMaxBurst) * 16);
    const auto& table = paramSpecs();
    // Pointers to the live values, read again for each block to work out its bound.
    auto* ceilingParam = processor.apvts.getRawParameterValue("lm_ceiling");
    auto* masterParam = processor.apvts.getRawParameterValue("master");

    const double targetSeconds = options.minutes * kSecondsPerMinute;
    double audioSeconds = 0.0;
    long blocks = 0, rateSwitches = 0, programChanges = 0, notes = 0;
    float worstRatio = 0.0f;
    std::deque<BlockGain> gains;
    const auto wallStart = std::chrono::steady_clock::now();

    while (audioSeconds < targetSeconds)
    {
        const double rate = kRates[rng() % std::size(kRates)];
        // Runs outside the counted section, so preparing may allocate and lock. The same rate can
        // be drawn twice in a row, and it still counts as a switch.
        processor.prepareToPlay(rate, kMaxBlock);
        ++rateSwitches;
        // The queue and the position restart together, because block starts are counted from the
        // latest prepare.
        gains.clear();
        int64_t position = 0;
        const double stint = kMinSecondsPerRate + unit(rng) * (kMaxSecondsPerRate - kMinSecondsPerRate);
        // At 48 kHz a stint is between 24000 and 288000 samples long.
        const auto stintSamples = static_cast<int64_t>(stint * rate);

        while (position < stintSamples && audioSeconds < targetSeconds)
        {
            // Half of the blocks have 1 to 64 samples, the others 1 to 4096. n is never 0, which
            // the modulo for the note positions below depends on.
            const int n =
                chance(0.5) ? 1 + static_cast<int>(rng() % kSmallBlock) : 1 + static_cast<int>(rng() % kMaxBlock);

            if (chance(kAutomationChance))
            {
                const int count = 1 + static_cast<int>(rng() % kMaxAutomatedPerBlock);
                for (int k = 0; k < count; ++k)
                {
                    auto* param = processor.apvts.getParameter(table[rng() % table.size()].id);
                    // Host values run from 0 to 1, so the remainder of 0 or 1 is exactly one end
                    // of the range.
                    const float v =
                        chance(kExtremeChance) ? static_cast<float>(rng() % 2) : static_cast<float>(unit(rng));
                    param->setValueNotifyingHost(v);
                }
            }
            if (chance(kProgramChance))
            {
                processor.setCurrentProgram(static_cast<int>(rng() % kNumPrograms));
                ++programChanges;
            }
            if (chance(kTriggerChance))
                processor.triggerPending = true;

            midi.clear();
            if (chance(kBurstChance))
            {
                // Velocities start at 1, because a note-on with velocity 0 means note-off in MIDI.
                // The positions are drawn in no order; MidiBuffer sorts them as they are added.
                const int burst = 1 + static_cast<int>(rng() % kMaxBurst);
                for (int k = 0; k < burst; ++k)
                    midi.addEvent(juce::MidiMessage::noteOn(1 + static_cast<int>(rng() % 16),
                                                            static_cast<int>(rng() % kMidiNotes),
                                                            static_cast<juce::uint8>(1 + rng() % 127)),
                                  static_cast<int>(rng() % static_cast<unsigned>(n)));
                notes += burst;
            }

            // The block's own values, as the processor's snapshot will read them.
            const float ceiling = dbToLinear(ceilingParam->load());
            // Must stay behind the automation and the program change, which can both move master
            // and ceiling, and ahead of processBlock.
            gains.push_back({ position, dbToLinear(masterParam->load()) });
            // The front entry's target held until the next entry started, so it may go only when
            // that next start is 8192 samples back. With starts 0, 4096, 8192 and 12288 at
            // position 12288, 4096 + 8192 reaches the position and entry 0 goes; 8192 + 8192 does
            // not, so the rest stay.
            while (gains.size() > 2 && gains[1].start + kGlideMemorySamples <= position)
                gains.pop_front();
            // A glide stays between its old and new target, so the largest target in the queue
            // bounds it.
            float master = 0.0f;
            for (const auto& g : gains)
                master = std::max(master, g.master);
            // With ceiling and master both at 1 the bound is 1.000101. The absolute part keeps a
            // little room when the product is close to zero.
            const float bound = ceiling * master * (1.0f + kRelativeTolerance) + kAbsoluteTolerance;

            // The last argument keeps the existing memory, and the two before it neither preserve
            // nor clear the samples, so the processor may be handed leftovers of earlier blocks.
            buffer.setSize(2, n, false, false, true);
            // Raised around this one call only, so that the harness's own allocations and printing
            // stay out of the counts.
            insideProcessBlock = true;
            processor.processBlock(buffer, midi);
            insideProcessBlock = false;

            for (int ch = 0; ch < 2; ++ch)
            {
                const float* samples = buffer.getReadPointer(ch);
                for (int i = 0; i < n; ++i)
                {
                    const float x = samples[i];
                    // NaN needs its own test, because comparing it with the bound is false.
                    if (!std::isfinite(x) || std::fabs(x) > bound)
                    {
                        std::fprintf(stderr,
                                     "soak: block %ld (%d samples at %.0f Hz), channel %d sample %d is %g; "
                                     "bound %g (ceiling %g, master %g)\n",
                                     blocks, n, rate, ch, i, static_cast<double>(x), static_cast<double>(bound),
                                     static_cast<double>(ceiling), static_cast<double>(master));
                        // Lists the targets behind the bound, to show whether an older block set
                        // it.
                        for (const auto& g : gains)
                            std::fprintf(stderr, "  block from %lld: master %.9g\n", static_cast<long long>(g.start),
                                         static_cast<double>(g.master));
                        return 1;
                    }
                    // Measured without the tolerance, so the reported peak may come out slightly
                    // above 1. The condition avoids dividing by zero.
                    if (ceiling * master > 0.0f)
                        worstRatio = std::max(worstRatio, std::fabs(x) / (ceiling * master));
                }
            }
            // Checked after every block, so a count above zero belongs to the block just rendered.
            // Without the hooks both counts stay at 0.
            if (allocationsInside.load() != 0 || locksInside.load() != 0)
            {
                std::fprintf(stderr, "soak: block %ld (%d samples at %.0f Hz): %ld allocations, %ld locks\n", blocks, n,
                             rate, allocationsInside.load(), locksInside.load());
                return 1;
            }

            position += n;
            // Time is summed in seconds since the rate changes between stints, while position
            // counts samples within one stint.
            audioSeconds += n / rate;
            ++blocks;
        }
    }

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("soak: %.2f min of audio in %.1f s, %ld blocks, %ld rate switches, %ld program changes, "
                "%ld note-ons; peak %.4f of ceiling x master; no allocation, no lock%s\n",
                audioSeconds / kSecondsPerMinute, wall, blocks, rateSwitches, programChanges, notes,
                static_cast<double>(worstRatio), KARUN_SOAK_HOOKS ? "" : " (not counted in this build)");
    return 0;
}
