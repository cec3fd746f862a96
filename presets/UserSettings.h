#pragma once

#include "model/ControllerMap.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace karun
{
// The user's settings file, beside the user bank in the preset folder: what a new instance starts with.
juce::File userSettingsFile();

// The editor width last chosen by the user; none when the file or the entry is missing or unreadable.
// Not clamped: the caller applies its own limits to what may come from anywhere.
std::optional<int> readEditorWidthSetting();

// Keeps every other entry of the file. A damaged file is copied aside before it is replaced (and kept
// as it is when it cannot be); false when nothing was written.
bool writeEditorWidthSetting(int width);

// How far VARY moves the sound: the file's "variation" entry, a share of each knob's safe travel
// (0.1 is a tenth), kept within the randomiser's limits; its default when missing or unreadable.
float readVariationSetting();

// The MIDI controller map last made by the user; empty when the file or the entry is missing or unreadable.
ControllerMap readControllerMapSetting();
// As writeEditorWidthSetting.
bool writeControllerMapSetting(const ControllerMap& map);
} // namespace karun
