/*
 * Maps dropped paths to import commands by extension alone, without opening the files.
 */
#include "ui/PresetFileDrop.h"

#include "ui/PresetBrowser.h"

namespace karun::ui
{
int dropImportCommand(const juce::String& path)
{
    const auto extension = juce::File(path).getFileExtension();
    if (extension.equalsIgnoreCase(".karunpreset"))
        return presetMenuIds::kImportPreset;
    if (extension.equalsIgnoreCase(".karunbank"))
        return presetMenuIds::kImportBank;
    return 0;
}

juce::String firstImportableDrop(const juce::StringArray& paths)
{
    // Stops at the first match, so the order of the drop decides between several importable files.
    for (const auto& path : paths)
        if (dropImportCommand(path) != 0)
            return path;
    return {};
}
} // namespace karun::ui
