/*
 * Turns lists of programs and notes into distinctly named render jobs, and spreads numbered work
 * over threads. planBatch builds each file name from the program name as safeFileName cleans it,
 * and its list keeps the order of the input. renderBatch then passes the size of that list to
 * runOnThreads, whose callback finds its job by index.
 */
#include "Batch.h"

#include "model/NoteName.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <system_error>
#include <thread>

namespace karun
{
namespace
{
constexpr const char* kForbiddenCharacters = "/\\<>:\"|?*";
constexpr juce::juce_wchar kFirstPrintable = 0x20;
constexpr juce::juce_wchar kDelete = 0x7f;
constexpr int kProgramDigits = 3;
} // namespace

juce::String safeFileName(const juce::String& name)
{
    juce::String result;
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        const bool forbidden =
            c < kFirstPrintable || c == kDelete || juce::CharPointer_ASCII(kForbiddenCharacters).indexOf(c) >= 0;
        result << (forbidden ? juce::juce_wchar('_') : c);
    }
    // Leading dots hide a file; Windows strips trailing dots and spaces, which would merge names.
    const auto edge = [](juce::juce_wchar c) { return c == '.' || juce::CharacterFunctions::isWhitespace(c); };
    int start = 0;
    int end = result.length();
    // Trimming follows the replacement: ". Kick?." first becomes ". Kick_." and then "Kick_". A
    // name of dots and spaces alone moves start up to end and gives an empty string.
    while (start < end && edge(result[start]))
        ++start;
    while (end > start && edge(result[end - 1]))
        --end;
    return result.substring(start, end);
}

std::vector<BatchJob> planBatch(const std::vector<int>& programs, const std::vector<int>& notes,
                                const std::function<juce::String(int program)>& programName)
{
    // One empty entry stands for the triggers' own notes, so the inner loop still runs once per
    // program.
    std::vector<std::optional<int>> playedAt(notes.begin(), notes.end());
    if (playedAt.empty())
        playedAt.push_back(std::nullopt);

    std::vector<BatchJob> jobs;
    std::set<juce::String> taken; // lower case
    for (const int program : programs)
    {
        const auto name = safeFileName(programName(program));
        const auto stem = juce::String(program).paddedLeft('0', kProgramDigits) + (name.isEmpty() ? "" : " " + name);
        for (const auto& note : playedAt)
        {
            const auto base = note ? stem + " " + juce::String(noteLetters(*note)) : stem;
            auto fileName = base + ".wav";
            // insert both tests and reserves a name. Listing program 7, "Deep", twice gives "007
            // Deep.wav" and "007 Deep (2).wav".
            for (int copy = 2; !taken.insert(fileName.toLowerCase()).second; ++copy)
                fileName = base + " (" + juce::String(copy) + ").wav";
            jobs.push_back({ program, note, fileName });
        }
    }
    return jobs;
}

void runOnThreads(std::size_t count, int threads, const std::function<void(std::size_t)>& work)
{
    // fetch_add gives each index to exactly one thread. Calls of `work` may overlap, so each
    // should write only to data of its own index.
    std::atomic<std::size_t> next { 0 };
    const auto worker = [&]
    {
        for (auto i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            work(i);
    };
    // Zero or negative `threads` still means one, and there are never more threads than items.
    const auto wanted = std::min(count, static_cast<std::size_t>(std::max(threads, 1)));
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < wanted; ++k)
    {
        try
        {
            helpers.emplace_back(worker);
        }
        catch (const std::system_error&)
        {
            break; // the threads already running take the rest
        }
    }
    worker();
    for (auto& helper : helpers)
        helper.join();
}
} // namespace karun
