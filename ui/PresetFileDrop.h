#pragma once

#include <juce_core/juce_core.h>

namespace karun::ui
{
// The import a file dropped on the editor asks for, by its extension (any case): the menu id of
// "Import preset file..." for .karunpreset, of "Import user bank..." for .karunbank, else 0.
int dropImportCommand(const juce::String& path);

// The first of the dropped files that KARUN imports, or an empty string. One import at a time: each
// may ask a question of its own.
juce::String firstImportableDrop(const juce::StringArray& paths);
} // namespace karun::ui
