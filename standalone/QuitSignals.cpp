#include "standalone/QuitSignals.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <array>
#include <atomic>
#include <signal.h>
#endif

namespace karun
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
namespace
{
// Short enough to quit promptly, long enough that an idle app hardly wakes up for it.
constexpr int kPollIntervalMs = 100;
constexpr std::array<int, 2> kQuitSignals { SIGTERM, SIGINT };

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
std::atomic<int> pendingSignal { 0 };
std::array<struct sigaction, kQuitSignals.size()> previousActions {};

void storeQuitSignal(int signalNumber)
{
    pendingSignal.store(signalNumber, std::memory_order_relaxed);
}
} // namespace

QuitSignalWatcher::QuitSignalWatcher(std::function<void()> onQuitRequested) : onQuit(std::move(onQuitRequested))
{
    struct sigaction action = {};
    action.sa_handler = storeQuitSignal;
    sigemptyset(&action.sa_mask);
    // Restarting interrupted system calls spares the audio and device threads a spurious EINTR.
    action.sa_flags = SA_RESTART;
    // Replaces JUCE's own SIGINT handler, which quits without giving the app a chance to save.
    for (size_t i = 0; i < kQuitSignals.size(); ++i)
        sigaction(kQuitSignals[i], &action, &previousActions[i]);
    startTimer(kPollIntervalMs);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    stopTimer();
    for (size_t i = 0; i < kQuitSignals.size(); ++i)
        sigaction(kQuitSignals[i], &previousActions[i], nullptr);
}

void QuitSignalWatcher::timerCallback()
{
    if (pendingSignal.exchange(0, std::memory_order_relaxed) != 0 && onQuit)
        onQuit();
}
#else
QuitSignalWatcher::QuitSignalWatcher(std::function<void()> onQuitRequested) : onQuit(std::move(onQuitRequested))
{
}

QuitSignalWatcher::~QuitSignalWatcher() = default;

void QuitSignalWatcher::timerCallback()
{
}
#endif
} // namespace karun
