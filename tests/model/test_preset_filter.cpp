#include "model/FactoryBank.h"
#include "model/PresetFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace karun;

namespace
{
using Kind = BrowserScope::Kind;

// Four factory entries and three user slots (one empty); entry 1 and user slot 1 are starred.
struct Bank
{
    std::vector<Preset> entries;
    std::vector<bool> stars;
};

Bank smallBank()
{
    Bank bank;
    const ParamValues some { { "l1_tune", 48.0f } };
    bank.entries = {
        { "HARD TECHNO", "WAREHOUSE HAMMER", some },
        { "HARD TECHNO", "STEEL TOE", some },
        { "SCHRANZ", "METAL TOOL", some },
        { "ACID", "SQUELCH HAMMER", some },
    };
    bank.entries.resize(kNumFactoryPresets, Preset { "GABBER", "FILLER", some });
    bank.entries.push_back({ "USER", "MY METAL KICK", some });
    bank.entries.push_back({ "USER", "TOOL TIME", some });
    bank.entries.push_back(makeEmptySlot(2));
    bank.stars.assign(bank.entries.size(), false);
    bank.stars[1] = true;
    bank.stars[101] = true;
    return bank;
}

struct Case
{
    const char* query;
    BrowserScope scope;
    std::vector<int> expected;
};
} // namespace

TEST(PresetFilter, MatchesATableOfQueries)
{
    const auto bank = smallBank();
    PresetFilter filter;
    filter.rebuild(bank.entries, bank.stars);

    const BrowserScope all;
    const BrowserScope hardTechno { Kind::Category, "HARD TECHNO" };
    const BrowserScope user { Kind::User, {} };
    const BrowserScope favourites { Kind::Favourites, {} };
    const Case cases[] = {
        { "hammer", all, { 0, 3 } },                   // by name, lower case finds upper
        { "HaMmEr", all, { 0, 3 } },                   // any case
        { "hammer warehouse", all, { 0 } },            // words in any order, all of them
        { "hammer  acid", all, { 3 } },                // by category, extra spaces
        { "schranz", all, { 2 } },                     // a category alone
        { "metal", all, { 2, 100 } },                  // factory and user alike
        { "tool", all, { 2, 101 } },                   //
        { "hammer", hardTechno, { 0 } },               // narrowed to a category
        { "", hardTechno, { 0, 1 } },                  // a category without words
        { "tool", user, { 101 } },                     // user slots only
        { "", user, { 100, 101 } },                    // empty slots are never listed
        { "empty", all, {} },                          // not even by their name
        { "", favourites, { 1, 101 } },                // starred ones
        { "steel", favourites, { 1 } },                //
        { "hammer", favourites, {} },                  //
        { "ham mer", all, { 0, 3 } },                  // parts of words count
        { "hammerx", all, {} },                        // every word must occur
        { "technohard", all, {} },                     // name and category are separate words
        { "toe hard", { Kind::Category, "ACID" }, {} } // scope and words together
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter.match(c.query, c.scope), c.expected) << "query \"" << c.query << "\"";
}

TEST(PresetFilter, EmptyQueryListsEveryStoredEntryAndStarsFollowChanges)
{
    auto bank = smallBank();
    PresetFilter filter;
    filter.rebuild(bank.entries, bank.stars);
    EXPECT_EQ(filter.match("", {}).size(), static_cast<std::size_t>(kNumFactoryPresets + 2));

    filter.setFavourite(1, false);
    filter.setFavourite(3, true);
    filter.setFavourite(-1, true); // ignored
    filter.setFavourite(500, true);
    EXPECT_EQ(filter.match("", { Kind::Favourites, {} }), (std::vector<int> { 3, 101 }));

    // A slot stored later is found after the next rebuild.
    bank.entries[102] = { "USER", "NEW TOOL", { { "l1_tune", 50.0f } } };
    filter.rebuild(bank.entries, bank.stars);
    EXPECT_EQ(filter.match("tool", { Kind::User, {} }), (std::vector<int> { 101, 102 }));
}

TEST(PresetFilter, ReusedResultKeepsItsStorage)
{
    const auto bank = smallBank();
    PresetFilter filter;
    filter.rebuild(bank.entries, bank.stars);
    std::vector<int> out;
    filter.match("", {}, out);
    const auto* storage = out.data();
    filter.match("hammer", {}, out);
    EXPECT_EQ(out, (std::vector<int> { 0, 3 }));
    EXPECT_EQ(out.data(), storage);
}

TEST(PresetFilter, FactoryBankHasThirteenCategoriesEachFoundByName)
{
    const auto& factory = factoryBank();
    const auto categories = factoryCategories(factory);
    ASSERT_EQ(categories.size(), 13u);
    EXPECT_EQ(categories.front(), "HARD TECHNO");

    PresetFilter filter;
    filter.rebuild(factory, {});
    std::size_t total = 0;
    for (const auto& category : categories)
    {
        const auto inCategory = filter.match("", { Kind::Category, category });
        total += inCategory.size();
        for (int index : inCategory)
            EXPECT_EQ(factory[static_cast<std::size_t>(index)].category, category);
    }
    EXPECT_EQ(total, factory.size());
}
