#pragma once

#include "model/Preset.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace karun
{
// The user's starred programs, in a file beside the user bank that every instance shares. A star belongs
// to a program number (a factory entry or a user slot), so it stays on a slot whose preset is replaced.
class Favourites
{
public:
    Favourites();

    // The file, in the preset folder.
    static juce::File file();

    // Reads the file as other instances left it. A damaged file is copied aside (never over an earlier
    // copy) and the stars start empty; the result then says so, naming both files. A missing file is
    // no error.
    juce::Result load();

    bool isStarred(int index) const;
    const std::vector<bool>& starred() const { return stars; }

    // Re-reads the file, flips the star of program `index` and writes the file whole or not at all. On a
    // failure the star still flips here, and the result names the file and the reason.
    juce::Result toggle(int index);

    // How the file was last read: true when it had to be set aside.
    bool wasDamaged() const { return damaged; }

private:
    juce::Result write() const;

    std::vector<bool> stars;
    bool damaged = false;
    bool stuck = false; // damaged, and no copy of it could be made
};
} // namespace karun
