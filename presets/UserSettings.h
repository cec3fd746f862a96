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

// The MIDI controller map last made by the user; empty when the file or the entry is missing or unreadable.
ControllerMap readControllerMapSetting();
// As writeEditorWidthSetting.
bool writeControllerMapSetting(const ControllerMap& map);
} // namespace karun
