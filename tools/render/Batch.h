#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace karun
{
// One file of a batch render: a program, played at `note` by every trigger when there is one (else
// at the triggers' own notes), written under `fileName` in the batch's folder.
struct BatchJob
{
    int program = 0;
    std::optional<int> note;
    juce::String fileName;
};

// `name` as a part of one file name that Linux, macOS and Windows all take: no path separators, no
// character Windows forbids or control character (each becomes '_'), no leading dot or space, no
// trailing dot or space (Windows drops those). May come back empty.
juce::String safeFileName(const juce::String& name);

// Every program, at every note of `notes` (or once when there are none), program by program in the
// order given: "NNN NAME.wav" or "NNN NAME NOTE.wav", NNN the program number. A name taken before,
// ignoring case as some file systems do, gets " (2)", " (3)"... so that every job has a file of its own.
std::vector<BatchJob> planBatch(const std::vector<int>& programs, const std::vector<int>& notes,
                                const std::function<juce::String(int program)>& programName);

// Calls `work` once for every index below `count`, from up to `threads` threads, the calling one
// among them. Fewer threads start when the system refuses more; the work done stays the same.
void runOnThreads(std::size_t count, int threads, const std::function<void(std::size_t)>& work);
} // namespace karun
