/*
 * Keeps one flag per program in memory and mirrors the set flags in an XML file that other
 * instances also write. Reading rebuilds the flags from the file alone, and toggling reads first,
 * flips one flag, then writes the whole set back. Between reads the flags can lag behind the file.
 * A file that cannot be parsed is copied aside before anything replaces it.
 */
#include "presets/Favourites.h"

#include "model/SafeXml.h"
#include "presets/PresetLibrary.h"
#include "presets/WholeFile.h"

namespace karun
{
namespace
{
constexpr const char* kFileName = "favourites.xml";
constexpr const char* kUnreadablePrefix = "favourites.unreadable-";
constexpr const char* kRootTag = "KarunFavourites";
constexpr const char* kItemTag = "Favourite";
constexpr const char* kBankAttribute = "bank";
constexpr const char* kNumberAttribute = "number"; // one-based within the bank, as the browser shows it
constexpr const char* kFactoryBank = "FACTORY";
constexpr const char* kUserBank = "USER";

// Returns the copy, or a default File on failure, which load tests for. The time stamp is only
// exact to the second, so further copies within that second end in -2, -3 and so on.
juce::File copyAside(const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    const auto stem = kUnreadablePrefix + juce::Time::getCurrentTime().formatted("%Y%m%d-%H%M%S");
    auto copy = folder.getChildFile(stem + ".xml");
    for (int suffix = 2; copy.exists(); ++suffix)
        copy = folder.getChildFile(stem + "-" + juce::String(suffix) + ".xml");
    return file.copyFileTo(copy) ? copy : juce::File();
}
} // namespace

// The size stays fixed at kNumPrograms; the range checks in isStarred and toggle rely on it.
Favourites::Favourites() : stars(static_cast<std::size_t>(kNumPrograms), false)
{
}

juce::File Favourites::file()
{
    return presetFolder().getChildFile(kFileName);
}

juce::Result Favourites::load()
{
    // Cleared before the early return, so a missing file leaves no star from an earlier read.
    std::fill(stars.begin(), stars.end(), false);
    damaged = false;
    stuck = false;
    const auto source = file();
    if (!source.existsAsFile())
        return juce::Result::ok();

    const auto root = parseXmlFileSafely(source);
    if (root == nullptr || !root->hasTagName(kRootTag))
    {
        damaged = true;
        const auto copy = copyAside(source);
        stuck = copy == juce::File();
        if (stuck)
            return juce::Result::fail("The favourites file " + source.getFullPathName() +
                                      " is damaged and could not be copied aside; it is left as it is.");
        // The damaged content is safe in its copy; a fresh file keeps the next read from copying it again.
        write();
        return juce::Result::fail("The favourites file " + source.getFullPathName() + " was damaged; it is kept as " +
                                  copy.getFullPathName() + " and the stars start again.");
    }
    for (const auto* item : root->getChildWithTagNameIterator(kItemTag))
    {
        const auto bank = item->getStringAttribute(kBankAttribute);
        const int number = readIntSafely(item->getStringAttribute(kNumberAttribute));
        // Stays -1 for an unknown bank, so the entry is skipped; the next write then drops it from
        // the file.
        int base = -1;
        if (bank == kFactoryBank)
            base = 0;
        else if (bank == kUserBank)
            base = kNumFactoryPresets;
        // With 100 factory presets, USER number 3 sets index 100 + 3 - 1 = 102.
        if (base >= 0 && number >= 1 && number <= kNumUserSlots)
            stars[static_cast<std::size_t>(base + number - 1)] = true;
    }
    return juce::Result::ok();
}

bool Favourites::isStarred(int index) const
{
    return index >= 0 && index < kNumPrograms && stars[static_cast<std::size_t>(index)];
}

juce::Result Favourites::toggle(int index)
{
    if (index < 0 || index >= kNumPrograms)
        return juce::Result::ok();
    // Picks up stars other instances saved since the last read; without it the write below would
    // erase them.
    const auto reread = load();
    stars[static_cast<std::size_t>(index)] = !stars[static_cast<std::size_t>(index)];
    if (stuck)
        return reread; // a damaged file that could not be kept is never replaced
    const auto written = write();
    if (!written.wasOk())
        return juce::Result::fail("The favourites could not be written to " + file().getFullPathName() + ": " +
                                  written.getErrorMessage() + ".");
    // Still reports damage found by the re-read, even though the write succeeded.
    return reread;
}

juce::Result Favourites::write() const
{
    juce::XmlElement root(kRootTag);
    for (int index = 0; index < kNumPrograms; ++index)
    {
        if (!stars[static_cast<std::size_t>(index)])
            continue;
        auto* item = root.createNewChildElement(kItemTag);
        const bool user = index >= kNumFactoryPresets;
        item->setAttribute(kBankAttribute, user ? kUserBank : kFactoryBank);
        // Reverses the sum in load: index 102 is written as USER number 102 - 100 + 1 = 3.
        item->setAttribute(kNumberAttribute, (user ? index - kNumFactoryPresets : index) + 1);
    }
    return writeWholeXmlFile(file(), root);
}
} // namespace karun
