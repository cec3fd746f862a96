#pragma once

#include <vector>

namespace karun
{
// The one list of automatable parameters. Everything that walks parameters
// (layout, snapshot, presets, state, editor bindings, tools) reads this table.
enum class ParamKind : int
{
    Float = 0,
    Choice = 1,
    Bool = 2
};

enum class ValueFormat : int
{
    Percent = 0,
    Hertz = 1,
    Semitones = 2,
    Milliseconds = 3,
    Seconds = 4,
    Degrees = 5,
    Decibels = 6,
    Pan = 7,
    Bits = 8,
    Ratio = 9,
    Plain = 10
};

struct ParamSpec
{
    const char* id;
    const char* name;
    ParamKind kind;
    float min;
    float max;
    float def;
    float skew;
    ValueFormat format;
    const char* choices;
};

constexpr int kNumParams = 62;

const std::vector<ParamSpec>& paramSpecs();

// Position of the row whose id equals `id` byte for byte, or -1.
int findParamIndex(const char* id);
} // namespace karun
