/*
 * Checks how PresetLibrary treats its 200 programs, 0 to 99 from the factory bank and 100 to 199
 * from the user slots, through lookup, apply, capture, step, store and clear. Each fixture test
 * gets a new LibraryHost, and sound is judged by reading parameter values back from that host, not
 * from the library alone. Tests fill slots by writing to the library's own arrays when saving does
 * not matter. Where it does, they store or clear and then build a second LibraryHost, which reads
 * the saved bank while it is constructed. The naming rule is checked on its own, without a host.
 */
#include "PresetTestSupport.h"

#include <cmath>

namespace
{
// Largest difference that the float ranges' conversions may leave, relative to the range width.
constexpr float kRangeTolerance = 1.0e-5f;

void expectParametersEqual(const LibraryHost& host, const ParamValues& expected)
{
    // The loop walks the parameter table and not the expected values, so a parameter that the
    // caller leaves out must stand at its default. An expected id that is not in the table would
    // go unnoticed.
    for (const auto& paramRow : paramSpecs())
    {
        const auto found = expected.find(paramRow.id);
        const float want = found != expected.end() ? found->second : paramRow.def;
        // The tolerance grows with the range: a parameter 100 units wide may be off by 0.001.
        EXPECT_NEAR(host.value(paramRow.id), want, kRangeTolerance * (paramRow.max - paramRow.min)) << paramRow.id;
    }
}
} // namespace

class LibraryTest : public PresetFolderTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because constructing a LibraryHost already reads the
        // user bank. That is also why the host is a pointer filled here and not a plain member.
        PresetFolderTest::SetUp();
        host = std::make_unique<LibraryHost>();
    }

    PresetLibrary& lib() { return host->presets; }

    std::unique_ptr<LibraryHost> host;
};

TEST_F(LibraryTest, StartsWithFactoryBankAndEmptyUserSlots)
{
    EXPECT_EQ(lib().factory.size(), 100u);
    ASSERT_EQ(lib().user.size(), 100u);
    EXPECT_EQ(lib().current, 0);
    for (int slot = 0; slot < kNumUserSlots; ++slot)
    {
        // An empty slot still has a name, such as EMPTY 001, so emptiness has to be asked for and
        // cannot be read from a blank name.
        EXPECT_TRUE(lib().isSlotEmpty(slot));
        EXPECT_EQ(lib().user[static_cast<std::size_t>(slot)].name, makeEmptySlot(slot).name);
    }
    EXPECT_FALSE(bankFile().exists()) << "constructing must not write the bank";
}

TEST_F(LibraryTest, GetLimitsIndices)
{
    // Addresses are compared, so get() must hand out the stored preset itself, not an equal one.
    // Indices past either end go to the nearest program: -5 to 0, and 250 to 199, which is user
    // slot 99.
    const struct
    {
        int index;
        const Preset* expected;
    } cases[] = {
        { -5, &lib().factory[0] }, { 0, &lib().factory[0] }, { 99, &lib().factory[99] },
        { 100, &lib().user[0] },   { 199, &lib().user[99] }, { 250, &lib().user[99] },
    };
    for (const auto& c : cases)
        EXPECT_EQ(&lib().get(c.index), c.expected) << c.index;
}

TEST_F(LibraryTest, DisplayNameJoinsCategoryAndName)
{
    lib().user[4] = userPreset("MY KICK 005", { { "l1_tune", 50 } });
    // With no category, the separator goes too, leaving just the name.
    lib().user[6] = { "", "BARE", { { "l1_tune", 50 } } };
    const struct
    {
        int index;
        const char* expected;
    } cases[] = {
        { 0, "HARD TECHNO / WAREHOUSE HAMMER" },
        { 4, "HARD TECHNO / FAST FORWARD 150" },
        { 99, "LO-FI / LAST KAR" },
        { 100, "USER / EMPTY 001" },
        { 199, "USER / EMPTY 100" },
        { 104, "USER / MY KICK 005" },
        { 106, "BARE" },
        { -3, "HARD TECHNO / WAREHOUSE HAMMER" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lib().displayName(c.index), c.expected) << c.index;
}

TEST_F(LibraryTest, CaptureAfterApplyReproducesEveryFactoryPreset)
{
    for (int index = 0; index < kNumFactoryPresets; ++index)
    {
        SCOPED_TRACE(lib().factory[static_cast<std::size_t>(index)].name);
        lib().apply(index);
        EXPECT_EQ(lib().current, index);
        const auto captured = lib().captureValues();
        const auto& stored = lib().factory[static_cast<std::size_t>(index)].values;
        // Equal sizes, plus at() throwing on a missing id, mean that each factory preset has to
        // name every parameter in the table.
        ASSERT_EQ(captured.size(), stored.size());
        for (const auto& paramRow : paramSpecs())
            EXPECT_NEAR(captured.at(paramRow.id), stored.at(paramRow.id),
                        kRangeTolerance * (paramRow.max - paramRow.min))
                << paramRow.id;
    }
}

TEST_F(LibraryTest, ApplyWritesEveryParameterAndDefaultsTheUnnamed)
{
    // Without this, a parameter that apply() forgot to reset could still be at its default and
    // pass unseen.
    lib().apply(55); // a far-from-default factory sound first
    lib().user[3] = userPreset("ONLY TUNE", { { "l1_tune", 60 } });
    lib().apply(103);
    EXPECT_EQ(lib().current, 103);
    expectParametersEqual(*host, { { "l1_tune", 60 } });
}

TEST_F(LibraryTest, ApplyClampsAndSnapsValues)
{
    // Values outside a range stop at its end, so 500 becomes 90 and -100 becomes -24. Stepped ones
    // go to the nearest step: 2.4 to 2, 0.7 to 1 and 0.2 to 0.
    lib().user[0] = userPreset(
        "WILD",
        { { "l1_tune", 500 }, { "master", -100 }, { "od_mode", 2.4f }, { "l1_mute", 0.7f }, { "lm_softclip", 0.2f } });
    lib().apply(100);
    EXPECT_FLOAT_EQ(host->value("l1_tune"), 90);
    EXPECT_FLOAT_EQ(host->value("master"), -24);
    EXPECT_FLOAT_EQ(host->value("od_mode"), 2);
    EXPECT_FLOAT_EQ(host->value("l1_mute"), 1);
    EXPECT_FLOAT_EQ(host->value("lm_softclip"), 0);
}

TEST_F(LibraryTest, ApplyOutOfRangeIndices)
{
    lib().apply(7);
    // A value that program 7 did not set shows whether a skipped apply() touches the host.
    host->setValue("l1_tune", 77);

    lib().apply(150); // empty slot: nothing changes
    EXPECT_EQ(lib().current, 7);
    EXPECT_FLOAT_EQ(host->value("l1_tune"), 77);

    lib().apply(-1);
    EXPECT_EQ(lib().current, 0);
    expectParametersEqual(*host, lib().factory[0].values);

    // The index is limited first and the slot tested afterwards: 250 becomes 199, whose slot is
    // empty, so program 0 stays current. Once that slot is filled, the same call applies it.
    lib().apply(250); // slot 99 is empty
    EXPECT_EQ(lib().current, 0);
    lib().user[99] = userPreset("LAST", { { "l1_tune", 33 } });
    lib().apply(250);
    EXPECT_EQ(lib().current, 199);
    EXPECT_FLOAT_EQ(host->value("l1_tune"), 33);
}

TEST_F(LibraryTest, StepSkipsEmptySlotsAndWraps)
{
    // Programs form a ring in which empty user slots are passed over. With slots 3 and 7 filled,
    // stepping up from 99 gives 103, 107 and then 0, and stepping down from 0 gives 107.
    const struct
    {
        std::vector<int> filled;
        int from;
        int delta;
        int expected;
    } cases[] = {
        { {}, 99, +1, 0 },          { {}, 0, -1, 99 },          { {}, 5, +1, 6 },         { {}, 5, -1, 4 },
        { { 3, 7 }, 99, +1, 103 },  { { 3, 7 }, 103, +1, 107 }, { { 3, 7 }, 107, +1, 0 }, { { 3, 7 }, 0, -1, 107 },
        { { 3, 7 }, 107, -1, 103 }, { { 3, 7 }, 103, -1, 99 },  { { 99 }, 0, -1, 199 },   { { 0 }, 199, +1, 0 },
    };
    for (const auto& c : cases)
    {
        // Slots filled for the previous case would otherwise still be stops in this one.
        for (int slot = 0; slot < kNumUserSlots; ++slot)
            lib().user[static_cast<std::size_t>(slot)] = makeEmptySlot(slot);
        // Each slot gets its own tune, 31.5 for slot 3 and 33.5 for slot 7, so landing on the
        // wrong one also shows in the parameters.
        for (int slot : c.filled)
            lib().user[static_cast<std::size_t>(slot)] =
                userPreset("FILLED", { { "l1_tune", 30.0f + 0.5f * float(slot) } });
        // Setting the index directly leaves the host's sound alone, so the parameter check below
        // passes only if step() applies the preset it reaches.
        lib().current = c.from;
        lib().step(c.delta);
        EXPECT_EQ(lib().current, c.expected) << "from " << c.from << " by " << c.delta;
        expectParametersEqual(*host, lib().get(c.expected).values);
    }
}

// Raw names and their stored forms, written by hand: trim, upper-case, keep A-Z 0-9 space - _ . # +,
// fall back to the slot's name when nothing is left, cut to 24 characters.
TEST(PresetNames, SanitizeFollowsTheNamingRule)
{
    // Some bytes are written in octal because a hex escape takes in every hex digit that follows,
    // while an octal one ends after three digits. A literal 1 or A right after the bytes therefore
    // stays a character of its own.
    const struct
    {
        const char* name; // UTF-8
        int slot;
        const char* expected;
    } cases[] = {
        // Everything the rule keeps.
        { "ABCDEFGHIJKLM", 0, "ABCDEFGHIJKLM" },
        { "NOPQRSTUVWXYZ", 0, "NOPQRSTUVWXYZ" },
        { "0123456789", 0, "0123456789" },
        { "A -_.#+B", 0, "A -_.#+B" },
        { "A   B", 0, "A   B" }, // spaces inside survive
        // Lower case is upper-cased, then kept.
        { "abcdefghijklm", 0, "ABCDEFGHIJKLM" },
        { "nopqrstuvwxyz", 0, "NOPQRSTUVWXYZ" },
        { "deep-kick_2.0 #1+", 0, "DEEP-KICK_2.0 #1+" },
        // Every other printable ASCII character is dropped.
        { "A!\"$%&'()*,/:;<=>?@[\\]^`{|}~B", 0, "AB" },
        // Accented letters, other scripts, symbols and emoji are dropped.
        { "caf\xc3\xa9 KICK", 0, "CAF KICK" },
        { "\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f\xc3\xb1Z", 0, "Z" },
        { "\xd0\x9a\xd0\x98\xd0\x9a 909", 0, " 909" },       // Cyrillic, then a kept space
        { "\343\202\255\343\203\203\343\202\2571", 0, "1" }, // Japanese
        { "\xc2\xa7\xc2\xb0\xe2\x82\xac\xc2\xb5X", 0, "X" }, // section, degree, euro, micro signs
        { "KICK \xf0\x9f\xa5\x81", 0, "KICK " },             // emoji at the end, after the trim
        // Control characters are dropped inside; white space at the ends is trimmed first.
        { "A\tB\nC\rD\001E\033F\177G", 0, "ABCDEFG" },
        { "\t\n my kick \r\n", 0, "MY KICK" },
        { "  my kick!  ", 4, "MY KICK" },
        { "! a", 0, " A" }, // trimmed before anything is dropped
        { "a !", 0, "A " },
        { "! !", 0, " " }, // a space is something left, so no fallback
        // Nothing left: the slot's one-based number, three digits.
        { "", 0, "MY KICK 001" },
        { " \t ", 99, "MY KICK 100" },
        { "\xc3\xa9\xc3\xa0\xc3\xbc", 4, "MY KICK 005" }, // only accented letters
        { "  !!  ", 9, "MY KICK 010" },
        { "\xf0\x9f\xa5\x81\xf0\x9f\xa5\x81", 4, "MY KICK 005" },
        // The cut to 24 characters comes last.
        { "ABCDEFGHIJKLMNOPQRSTUVWX", 0, "ABCDEFGHIJKLMNOPQRSTUVWX" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 0, "ABCDEFGHIJKLMNOPQRSTUVWX" },
        { "!!!!!!abcdefghijklmnopqrstuvwxyz", 0, "ABCDEFGHIJKLMNOPQRSTUVWX" }, // dropped before the cut
        { "\303\251\303\251\303\251ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, "ABCDEFGHIJKLMNOPQRSTUVWX" },
        { "   ABCDEFGHIJKLMNOPQRSTUVWXYZ   ", 0, "ABCDEFGHIJKLMNOPQRSTUVWX" }, // trimmed before the cut
        { "ABCDEFGHIJKLMNOPQRSTUVW XYZ", 0, "ABCDEFGHIJKLMNOPQRSTUVW " },      // not trimmed after it
    };
    // Raw names contain bytes above 127 and need fromUTF8. The expected names are plain ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(sanitizePresetName(juce::String::fromUTF8(c.name), c.slot), juce::String(c.expected))
            << "'" << c.name << "' in slot " << c.slot;
}

TEST_F(LibraryTest, StoreToSlotCapturesNamesAndSaves)
{
    lib().apply(12);
    // Changing the host after apply() shows that storing takes the live values, not those of
    // program 12.
    host->setValue("l1_tune", 61);
    lib().storeToSlot(3, "  my kick! ");

    const Preset& stored = lib().user[3];
    EXPECT_EQ(stored.category, "USER");
    EXPECT_EQ(stored.name, "MY KICK");
    EXPECT_EQ(stored.values, lib().captureValues());
    EXPECT_FLOAT_EQ(stored.values.at("l1_tune"), 61);
    EXPECT_EQ(lib().current, 103);
    EXPECT_TRUE(bankFile().existsAsFile());

    // The slot is limited before the fallback name is made, so 150 is stored in slot 99 and is
    // called MY KICK 100.
    const struct
    {
        int slot;
        int storedSlot;
        const char* name;
    } clamped[] = { { -4, 0, "MY KICK 001" }, { 150, 99, "MY KICK 100" } };
    for (const auto& c : clamped)
    {
        lib().storeToSlot(c.slot, "");
        EXPECT_EQ(lib().current, 100 + c.storedSlot);
        EXPECT_EQ(lib().user[static_cast<std::size_t>(c.storedSlot)].name, c.name);
    }

    // Values are compared exactly here, so writing them to the bank and reading them back must not
    // change them at all.
    LibraryHost reader;
    for (int slot : { 0, 3, 99 })
        EXPECT_EQ(reader.presets.user[static_cast<std::size_t>(slot)].values,
                  lib().user[static_cast<std::size_t>(slot)].values)
            << slot;
}

TEST_F(LibraryTest, ClearSlotEmptiesFallsBackAndSaves)
{
    const struct
    {
        int current;
        int clear;
        int expectedCurrent;
    } cases[] = {
        { 103, 3, 0 },   // the current user preset: fall back to 0
        { 105, 3, 105 }, // another one stays current
        { 12, 3, 12 },
        { 100, -7, 0 }, // clamped to slot 0
    };
    for (const auto& c : cases)
    {
        // The previous case emptied one of these slots. Storing also makes the stored slot
        // current, so the apply() for this case has to come afterwards.
        for (int slot : { 0, 3, 5 })
            lib().storeToSlot(slot, "KEEP");
        lib().apply(c.current);
        // Falling back to program 0 must change only the index. If its sound were applied as well,
        // this value would be lost.
        host->setValue("l1_tune", 71);

        lib().clearSlot(c.clear);
        // Only the lower limit is repeated here, as no case goes above slot 99.
        const int cleared = std::max(c.clear, 0);
        EXPECT_EQ(lib().current, c.expectedCurrent) << "clear " << c.clear << " at " << c.current;
        EXPECT_TRUE(lib().isSlotEmpty(cleared));
        EXPECT_EQ(lib().user[static_cast<std::size_t>(cleared)].name, makeEmptySlot(cleared).name);
        EXPECT_FLOAT_EQ(host->value("l1_tune"), 71) << "clearing applies nothing";

        LibraryHost reader;
        EXPECT_TRUE(reader.presets.isSlotEmpty(cleared));
        for (int slot : { 0, 3, 5 })
            if (slot != cleared)
            {
                EXPECT_FALSE(reader.presets.isSlotEmpty(slot)) << slot;
            }
    }
}
