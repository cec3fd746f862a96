#pragma once

#include "model/Preset.h"

#include <string>
#include <vector>

namespace karun
{
// What the preset display stands on: the current entry, the values the sound is compared with, and the
// name kept for a sound whose preset is no longer stored.
struct CaptionState
{
    int current = 0;
    Preset entry; // the current user slot as it was stored then; empty for factory entries
    std::vector<float> namedValues;
    bool unstored = false;
    std::string unstoredName;
    bool generated = false; // a RANDOM or VARIATION result, edited until it is saved

    bool sameCaption(const CaptionState& other) const
    {
        return current == other.current && namedValues == other.namedValues && unstored == other.unstored &&
               unstoredName == other.unstoredName && generated == other.generated;
    }
};
} // namespace karun
