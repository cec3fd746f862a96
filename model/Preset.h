#pragma once

#include <map>
#include <string>

namespace karun
{
// Parameter id -> value in the parameter's own units, ordered byte-wise by id
// (the order in which values are written to files).
using ParamValues = std::map<std::string, float>;

struct Preset
{
    std::string category;
    std::string name;
    ParamValues values;
};

constexpr int kNumFactoryPresets = 100;
constexpr int kNumUserSlots = 100;
constexpr int kNumPrograms = kNumFactoryPresets + kNumUserSlots;

// Every parameter of the table at its default.
ParamValues makeDefaultValues();

// The empty user slot `slot` (0-based): category "USER", name "EMPTY 001"... , no values.
Preset makeEmptySlot(int slot);
} // namespace karun
