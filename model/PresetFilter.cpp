/*
 * Turns the preset list into lower-cased items and answers browser searches with a linear scan
 * over them. match reads these copies alone, so rebuild has to run after a preset changes, while
 * setFavourite updates a star in place. An item's position is its program index, which is why
 * empty user slots are flagged and skipped rather than removed. Although match is const, it
 * refills the shared word list, so two threads must not search one filter at once.
 */
#include "model/PresetFilter.h"

#include <algorithm>
#include <cstddef>

namespace karun
{
namespace
{
// Folds ASCII letters only; bytes of multi-byte UTF-8 characters pass unchanged, so an accented
// letter matches only in the same case.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void splitWords(const std::string& query, std::vector<std::string>& words)
{
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < query.size())
    {
        while (i < query.size() && isSpace(query[i]))
            ++i;
        if (i == query.size())
            break;
        // Strings from the previous query are overwritten in place, and a new one is added only
        // when this query has more words.
        if (used == words.size())
            words.emplace_back();
        auto& word = words[used++];
        word.clear();
        while (i < query.size() && !isSpace(query[i]))
            word.push_back(lower(query[i++]));
    }
    // Drops words left over from a longer earlier query, which would otherwise still have to
    // match.
    words.resize(used);
}
} // namespace

void PresetFilter::rebuild(const std::vector<Preset>& entries, const std::vector<bool>& favourite)
{
    items.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& preset = entries[i];
        auto& item = items[i];
        item.user = static_cast<int>(i) >= kNumFactoryPresets;
        item.listed = !(item.user && preset.values.empty());
        item.category = preset.category;
        item.text.clear();
        for (char c : preset.name)
            item.text.push_back(lower(c));
        // Query words never contain a space, so this one stops a word from matching across the end
        // of the name and the start of the category.
        item.text.push_back(' ');
        for (char c : preset.category)
            item.text.push_back(lower(c));
        item.favourite = i < favourite.size() && favourite[i];
    }
}

void PresetFilter::setFavourite(int index, bool starred)
{
    if (index >= 0 && index < size())
        items[static_cast<std::size_t>(index)].favourite = starred;
}

bool PresetFilter::isFavourite(int index) const
{
    return index >= 0 && index < size() && items[static_cast<std::size_t>(index)].favourite;
}

void PresetFilter::match(const std::string& query, const BrowserScope& scope, std::vector<int>& out) const
{
    out.clear();
    splitWords(query, words);
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        if (!item.listed)
            continue;
        // Inside this switch, continue moves on to the next item, while break goes on to the word
        // test.
        switch (scope.kind)
        {
            case BrowserScope::Kind::All:
                break;
            case BrowserScope::Kind::Category:
                if (item.user || item.category != scope.category)
                    continue;
                break;
            case BrowserScope::Kind::User:
                if (!item.user)
                    continue;
                break;
            case BrowserScope::Kind::Favourites:
                if (!item.favourite)
                    continue;
                break;
        }
        // A blank query has no words, so all_of is true and everything in scope is listed.
        const bool all =
            std::all_of(words.begin(), words.end(),
                        [&item](const std::string& word) { return item.text.find(word) != std::string::npos; });
        if (all)
            out.push_back(static_cast<int>(i));
    }
}

std::vector<int> PresetFilter::match(const std::string& query, const BrowserScope& scope) const
{
    std::vector<int> out;
    match(query, scope, out);
    return out;
}

std::vector<std::string> factoryCategories(const std::vector<Preset>& factory)
{
    std::vector<std::string> names;
    for (const auto& preset : factory)
        if (!preset.category.empty() && std::find(names.begin(), names.end(), preset.category) == names.end())
            names.push_back(preset.category);
    return names;
}
} // namespace karun
