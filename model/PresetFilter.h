#pragma once

#include "model/Preset.h"

#include <string>
#include <vector>

namespace karun
{
// What the browser's category list can narrow the matches to.
struct BrowserScope
{
    enum class Kind
    {
        All,
        Category, // one factory category, named by `category`
        User,
        Favourites
    };
    Kind kind = Kind::All;
    std::string category;
};

// The searchable form of the 200 programs, built once per change of the banks, so that each key typed
// into the search field costs a scan of prepared text and nothing else. Plain C++: the browser's panel
// drives it, its tests and the benchmark use it without an editor.
class PresetFilter
{
public:
    // `entries` in program order (factory 0..99, then the user slots); empty user slots are never listed.
    // `favourite[i]` stars entry i; missing items count as not starred.
    void rebuild(const std::vector<Preset>& entries, const std::vector<bool>& favourite);
    void setFavourite(int index, bool starred);
    bool isFavourite(int index) const;

    // The program indices that match, in program order. Every word of `query` (split at white space) must
    // occur, case-insensitively and in any order, in the entry's name or its category.
    // `out` is cleared and refilled; its capacity is kept, so a reused vector allocates only once.
    void match(const std::string& query, const BrowserScope& scope, std::vector<int>& out) const;
    std::vector<int> match(const std::string& query, const BrowserScope& scope) const;

    int size() const { return static_cast<int>(items.size()); }

private:
    struct Item
    {
        std::string text; // "name category", lower case
        std::string category;
        bool user = false;
        bool listed = false;
        bool favourite = false;
    };

    std::vector<Item> items;
    mutable std::vector<std::string> words; // the last query's words, reused between keys
};

// The factory categories in bank order, each once.
std::vector<std::string> factoryCategories(const std::vector<Preset>& factory);
} // namespace karun
