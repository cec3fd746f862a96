/*
 * Compares the preset menus with their expected text, then feeds item IDs to the browser and
 * checks the effect on the library. describeMenu turns one level of a menu into lines: the ID and
 * text of an item, a leading > for a submenu, brackets for a header, dashes for a separator and a
 * trailing star for a tick. IDs are 1000 plus the factory index, 2000 plus the user slot, or a
 * command from 3001 on. The expected menus are joined from shared line lists with concat. The last
 * test covers the caption for the current entry.
 */
#include "PresetBrowserTestSupport.h"

using namespace karun::ui;

namespace
{
using Lines = std::vector<std::string>;

// Every variant starts with the way into the searchable browser.
const Lines browseItems { "3008 BROWSE...", "---" };
// Without a leading separator, unlike randomItems, so the tests put one in front where this block
// follows others.
const Lines fileItemsForFactory { "3001 Import preset file...", "3002 Export current preset...",
                                  "3007 Export kick as WAV...", "---",
                                  "3003 Import user bank...",   "3004 Export user bank...",
                                  "3006 Open preset folder" };

const Lines randomItems { "---", "3009 Random kick", "3010 Vary current kick" };

// The first list is taken by value and extended, so the shared constants stay unchanged.
Lines concat(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The distinct categories of the factory bank, in bank order.
std::vector<std::string> factoryCategories(const PresetLibrary& presets)
{
    // Only the last category is compared, which relies on the bank keeping each category together.
    // One that came back later would be listed twice, and the count of 13 would fail.
    std::vector<std::string> categories;
    for (const auto& preset : presets.factory)
        if (categories.empty() || categories.back() != preset.category)
            categories.push_back(preset.category);
    return categories;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PresetMenus : public PresetBrowserFixture
{
};
} // namespace

TEST_F(PresetMenus, FactoryMenuHasOneSubmenuPerCategoryAndTicksOnlyTheCurrentEntry)
{
    presets().apply(12);
    const auto menu = buildPresetMenu(kPresetMenuFactory, presets());
    const auto categories = factoryCategories(presets());
    ASSERT_EQ(categories.size(), 13u);

    Lines expectedTop = concat(browseItems, { "[FACTORY PRESETS]" });
    for (const auto& category : categories)
        expectedTop.push_back("> " + category); // submenus are never ticked
    EXPECT_EQ(describeMenu(menu), concat(expectedTop, randomItems));

    // Walking the submenus in order visits every factory entry once, in bank order.
    int next = 0;
    // The iterator stays on one level by default, so submenus need the inner loop.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        if (it.getItem().subMenu == nullptr)
            continue;
        // The counter runs on from one submenu to the next, which ties every item to its place in
        // the bank. Entry 12 has to be ID 1012 with the number 013.
        for (juce::PopupMenu::MenuItemIterator sub(*it.getItem().subMenu); sub.next(); ++next)
        {
            const auto& item = sub.getItem();
            const auto& preset = presets().factory[static_cast<std::size_t>(next)];
            EXPECT_EQ(it.getItem().text.toStdString(), preset.category);
            EXPECT_EQ(item.itemID, 1000 + next);
            EXPECT_EQ(item.text, juce::String(next + 1).paddedLeft('0', 3) + "  " + preset.name);
            EXPECT_TRUE(item.isEnabled);
            EXPECT_EQ(item.isTicked, next == 12) << item.text;
        }
    }
    EXPECT_EQ(next, 100);

    const auto* schranz = findSubMenu(menu, "SCHRANZ");
    ASSERT_NE(schranz, nullptr);
    const auto lines = describeMenu(*schranz);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1012 013  SHOCK THERAPY *"), lines.end());
}

TEST_F(PresetMenus, UserMenuWithoutUserPresetsShowsThePlaceholderAndNoDelete)
{
    // A factory entry is current, so the file commands end without the delete item.
    presets().apply(3);
    EXPECT_EQ(describeMenu(buildPresetMenu(kPresetMenuUser, presets())),
              concat(browseItems,
                     concat(concat({ "[USER BANK]", "-1 (no user presets yet - press SAVE) (disabled)" }, randomItems),
                            concat({ "---" }, fileItemsForFactory))));
}

TEST_F(PresetMenus, WithAUserSlotCurrentTheUserAndLoadMenusEndWithDelete)
{
    fillSlots({ 4, 7 });
    presets().apply(104);
    // Slot 4 has ID 2004 but is shown as 005, since IDs count from zero and labels from one. Empty
    // slots get no line.
    const Lines userItems { "2004 005  SLOT 4 *", "2007 008  SLOT 7" };
    const Lines fileItems = concat(fileItemsForFactory, { "---", "3005 Delete current user preset" });

    EXPECT_EQ(describeMenu(buildPresetMenu(kPresetMenuUser, presets())),
              concat(browseItems,
                     concat(concat(concat({ "[USER BANK]" }, userItems), randomItems), concat({ "---" }, fileItems))));

    const auto load = buildPresetMenu(kPresetMenuLoad, presets());
    EXPECT_EQ(describeMenu(load),
              concat(browseItems, concat(concat({ "[LOAD]", "> Factory presets", "> User bank" }, randomItems),
                                         concat({ "---" }, fileItems))));
    const auto* factory = findSubMenu(load, "Factory presets");
    const auto* user = findSubMenu(load, "User bank");
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(user, nullptr);
    // One line for each factory category.
    EXPECT_EQ(describeMenu(*factory).size(), 13u);
    EXPECT_EQ(describeMenu(*user), userItems);
}

TEST_F(PresetMenus, MainMenuHoldsTheFactoryCategoriesAndTheUserBankSubmenu)
{
    presets().apply(0);
    const auto menu = buildPresetMenu(kPresetMenuMain, presets());
    const auto lines = describeMenu(menu);
    // Browse item and separator, header, 13 categories, separator and user bank, then the three
    // random lines: 21 in all. The categories fill indices 3 to 15, so the second separator is at
    // 16.
    ASSERT_EQ(lines.size(), 2u + 1u + 13u + 2u + 3u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 2), browseItems);
    EXPECT_EQ(lines[2], "[FACTORY PRESETS]");
    EXPECT_EQ(lines[3], "> " + presets().factory[0].category);
    EXPECT_EQ(lines[16], "---");
    EXPECT_EQ(lines[17], "> USER BANK");
    EXPECT_EQ(Lines(lines.begin() + 18, lines.end()), randomItems);
    EXPECT_EQ(describeMenu(*findSubMenu(menu, "USER BANK")),
              Lines { "-1 (no user presets yet - press SAVE) (disabled)" });

    // A filled slot replaces the placeholder; no file commands in this variant.
    fillSlots({ 0 }, 0);
    // A menu is a snapshot of the library, so it has to be built again to show the new slot. Entry
    // 0 is still current, hence no tick on the slot.
    const auto refreshed = buildPresetMenu(kPresetMenuMain, presets());
    EXPECT_EQ(describeMenu(*findSubMenu(refreshed, "USER BANK")), Lines { "2000 001  SLOT 0" });
}

TEST_F(PresetMenus, MenuResultsActOnTheirIdRange)
{
    fillSlots({ 3 });
    setPlain("l1_tune", 60.0f);
    // Sets the index without loading anything, so the edited tune is still live when the first
    // menu result arrives.
    presets().current = 0;

    browser->handlePresetMenuResult(1005);
    EXPECT_EQ(presets().current, 5);
    EXPECT_EQ(presets().captureValues().at("l1_tune"), presets().factory[5].values.at("l1_tune"));
    EXPECT_EQ(changes, 1);

    // 2003 is user slot 3, which is 103 as the current index.
    browser->handlePresetMenuResult(2003);
    EXPECT_EQ(presets().current, 103);
    EXPECT_EQ(presets().captureValues(), presets().user[3].values);
    EXPECT_EQ(changes, 2);

    for (const int command : { 3001, 3002, 3003, 3004 })
        browser->handlePresetMenuResult(command);
    ASSERT_EQ(requests.size(), 4u);
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].command, 3001 + static_cast<int>(i));
    EXPECT_EQ(changes, 2) << "opening a chooser changes nothing";
}

TEST_F(PresetMenus, IdsOutsideEveryRangeDoNothing)
{
    presets().apply(7);
    const auto before = presets().captureValues();
    // The neighbours of the factory and user ranges, plus 0, which JUCE reports for a dismissed
    // menu, and -1, the ID of the placeholder. 3007 is a menu item too, but here it touches no
    // preset and requests no chooser.
    for (const int result : { 0, -1, 999, 1100, 1999, 2100, 3000, 3007 })
        browser->handlePresetMenuResult(result);
    EXPECT_EQ(presets().current, 7);
    EXPECT_EQ(presets().captureValues(), before);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(requests.empty());
}

TEST_F(PresetMenus, CaptionNamesTheBankAndTheNumberWithinIt)
{
    fillSlots({ 10 });
    struct Case
    {
        int current;
        const char* line2;
        bool user;
    };
    // The first and last index of the user bank, with a filled slot between them. Indices 0 and
    // 100 both read 001, as each bank counts from one; 199 is slot 99 and reads 100.
    for (const Case c : { Case { 0, "001 - WAREHOUSE HAMMER", false }, Case { 100, "001 - EMPTY 001", true },
                          Case { 110, "011 - SLOT 10", true }, Case { 199, "100 - EMPTY 100", true } })
    {
        // Set directly, so an empty slot can be current here without being loaded.
        presets().current = c.current;
        const auto [line1, line2] = presetCaption(presets());
        EXPECT_EQ(line1, c.user ? juce::String("PRESET  USER BANK") : "PRESET  " + presets().factory[0].category)
            << c.current;
        EXPECT_EQ(line2, c.line2);
    }
}
