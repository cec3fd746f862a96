#pragma once

#include "tools/common/ToolArgs.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace karun
{
// Command line of karun-render, parsed and checked before anything is rendered or written.
struct RenderOptions
{
    struct Trigger
    {
        juce::int64 position = 0;
        int note = 36;
        int velocity = 127;
    };

    enum class Mode
    {
        Render,
        ListParams,
        ListPresets,
        Info
    };

    Mode mode = Mode::Render;
    std::vector<tools::Setting> settings;
    std::vector<Trigger> triggers;
    double rate = 48000.0;
    int block = 512;
    double lengthSeconds = 1.0;
    bool toTailEnd = false; // --length tail: until the last kick's tail has ended
    int preset = -1;
    juce::String layersPrefix;
    juce::String out;

    // A batch (--out-dir): every program --preset names, in order, each into a file of its own in
    // `outDir`, at each of `notes` when given; on `jobs` threads, 0 for one per core.
    std::vector<int> programs;
    std::vector<int> notes;
    juce::String outDir;
    int jobs = 0;
};

struct ParseResult
{
    std::optional<RenderOptions> options;
    juce::String error; // one line naming the problem when options is empty
};

ParseResult parseRenderOptions(const juce::StringArray& args);

extern const char* const kRenderUsage;
} // namespace karun
