/*
 * Builds the default values, keyed by parameter id, and the placeholder preset for an unused slot.
 */
#include "model/Preset.h"

#include "model/ParamTable.h"

#include <cstdio>

namespace karun
{
ParamValues makeDefaultValues()
{
    ParamValues values;
    for (const auto& paramRow : paramSpecs())
        values[paramRow.id] = paramRow.def;
    return values;
}

Preset makeEmptySlot(int slot)
{
    char name[24];
    // Slots count from 0, names from 1: slot 0 is "EMPTY 001".
    std::snprintf(name, sizeof(name), "EMPTY %03d", slot + 1);
    return { "USER", name, {} };
}
} // namespace karun
