#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace karun
{
// Turns SIGTERM (the session ends, the machine shuts down) and SIGINT (Ctrl+C in a terminal) into
// a call on the message thread. The handler only stores into a lock-free atomic, the one thing
// here that is async-signal-safe, and a message-thread timer picks it up. Where there are no POSIX
// signals it does nothing. One instance at a time; it restores the previous handlers when deleted.
class QuitSignalWatcher : private juce::Timer
{
public:
    explicit QuitSignalWatcher(std::function<void()> onQuitRequested);
    ~QuitSignalWatcher() override;

private:
    void timerCallback() override;

    std::function<void()> onQuit;

    JUCE_DECLARE_NON_COPYABLE(QuitSignalWatcher)
};
} // namespace karun
