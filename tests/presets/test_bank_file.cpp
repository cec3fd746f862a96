/*
 * Pins down the user bank file: its exact bytes, what is accepted when it is read, and how a save
 * treats whatever is on disk. Most tests change slots through one LibraryHost and then read the
 * file back, either raw or through a fresh host that shares no memory with the first. The later
 * tests run two hosts on one folder, where a save has to merge the slots the other host wrote.
 * Tests that write a bank by hand do so before building the host, because the library loads the
 * file when it is constructed.
 */
#include "PresetTestSupport.h"

#include <filesystem>
#include <regex>

namespace
{
// ROOT is replaced by the tag under test. Slots -1 and 100 and the child without a slot are
// dropped, while "abc" reads as 0, " 7x" as 7 and "+3" as 3. Among the values, "abc" becomes 0,
// but nan, the infinities and 1e40, which is too large for a float, are left out. The second child
// for slot 5 replaces the first entirely, so no l1_tune remains there.
const char* const kHostileBank = R"(<?xml version="1.0" encoding="UTF-8"?>
<ROOT>
  <Preset slot="-1" name="negative" p_l1_tune="40"/>
  <Preset slot="100" name="too big" p_l1_tune="40"/>
  <Preset slot="abc" name="my kick" p_l1_tune="46.0" p_unknown="1" P_l1_decay="1" l1_decay="1" p_l3_penv="3"/>
  <Preset name="no slot" p_l1_tune="40"/>
  <Preset slot=" 7x" p_l1_tune="41"/>
  <Preset slot="+3" name="plus" p_l1_tune="abc" p_l1_decay="nan" p_master="inf" p_l2_tune="-inf" p_l3_tune="1e40" p_eq_low="2"/>
  <Foo slot="4" name="other tag" p_l1_tune="44"/>
  <Preset slot="5" name="first" p_l1_tune="50"/>
  <Preset slot="5" name="second" p_l1_decay="0.3"/>
  <Preset slot="6" name="no values"/>
  <Preset slot="99" name="last" p_master="-3.5"/>
</ROOT>
)";

// Keeps document order, which the comparison of vectors then checks along with the names.
std::vector<std::string> attributeNames(const juce::XmlElement& element)
{
    std::vector<std::string> names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.push_back(element.getAttributeName(i).toStdString());
    return names;
}
} // namespace

TEST_F(PresetFolderTest, BankDocumentIsWrittenExactly)
{
    LibraryHost host;
    // Slots and values are filled in the opposite order to the one expected in the file, where
    // slot 2 precedes slot 40 and l1_decay precedes master. The whole number 46 must gain its
    // decimal, "46.0".
    host.presets.user[40] = userPreset("BETA", { { "master", -1.5f }, { "l1_decay", 0.5f } });
    host.presets.user[2] = userPreset("ALPHA", { { "l1_tune", 46 } });
    host.presets.saveUserBank();

    EXPECT_EQ(readBytes(bankFile()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                     "\r\n"
                                     "<KarunUserBank>\r\n"
                                     "  <Preset slot=\"2\" name=\"ALPHA\" p_l1_tune=\"46.0\"/>\r\n"
                                     "  <Preset slot=\"40\" name=\"BETA\" p_l1_decay=\"0.5\" p_master=\"-1.5\"/>\r\n"
                                     "</KarunUserBank>\r\n");
}

TEST_F(PresetFolderTest, EmptyBankHoldsOnlyTheRoot)
{
    LibraryHost host;
    host.presets.saveUserBank();
    EXPECT_EQ(readBytes(bankFile()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KarunUserBank/>\r\n");
}

TEST_F(PresetFolderTest, FullPresetsWrapWithCrlfAndKeepAttributeOrder)
{
    LibraryHost host;
    host.presets.user[7] = userPreset("FULL", host.presets.factory[46].values);
    host.presets.saveUserBank();

    const auto text = readBytes(bankFile());
    // Looks at each line feed and demands a carriage return before it; the i > 0 test keeps the
    // index from running below the start.
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
    // A large whole number is written out in full with one decimal, not in exponent form. The
    // leading space makes the match start at an attribute's name.
    EXPECT_NE(text.find(" p_bc_rate=\"48000.0\""), std::string::npos);

    const auto root = juce::parseXML(bankFile());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getNumChildElements(), 1);
    std::vector<std::string> expected = { "slot", "name" };
    // The attributes must follow the order in which the preset's own values are iterated, after
    // slot and name.
    for (const auto& [id, value] : host.presets.factory[46].values)
        expected.push_back("p_" + id);
    EXPECT_EQ(attributeNames(*root->getChildElement(0)), expected);
}

TEST_F(PresetFolderTest, BankRoundTripsExactly)
{
    {
        LibraryHost writer;
        // The first slot, the last and one between them, so an error at either end of the bank
        // shows.
        for (int slot : { 0, 17, 99 })
        {
            const auto& factory = writer.presets.factory[static_cast<std::size_t>(slot)];
            writer.presets.user[static_cast<std::size_t>(slot)] = userPreset(factory.name, factory.values);
        }
        writer.presets.saveUserBank();
    }
    const auto written = readBytes(bankFile());

    LibraryHost reader;
    for (int slot = 0; slot < kNumUserSlots; ++slot)
    {
        const auto& got = reader.presets.user[static_cast<std::size_t>(slot)];
        EXPECT_EQ(got.category, "USER");
        if (slot == 0 || slot == 17 || slot == 99)
        {
            const auto& factory = reader.presets.factory[static_cast<std::size_t>(slot)];
            EXPECT_EQ(got.name, factory.name);
            // Exact equality: the decimal text has to carry enough digits to give back the same
            // floats.
            EXPECT_EQ(got.values, factory.values) << slot;
        }
        else
        {
            EXPECT_TRUE(got.values.empty()) << slot;
        }
    }
    // Loading and saving without a change must reproduce the file byte for byte, or banks would
    // drift with each save.
    reader.presets.saveUserBank();
    EXPECT_EQ(readBytes(bankFile()), written);
}

TEST_F(PresetFolderTest, HostileChildrenAreFilteredOneByOne)
{
    // The second spelling shows that the root tag is matched without regard to case.
    for (const char* rootTag : { "KarunUserBank", "karunuserbank" })
    {
        SCOPED_TRACE(rootTag);
        presetFolder().deleteRecursively();
        writeBank(juce::String(kHostileBank).replace("ROOT", rootTag));
        LibraryHost host;
        auto& lib = host.presets;

        // What each surviving child must become. Names are turned to upper case, and a child
        // without one is named after its slot counted from 1, so slot 7 yields "MY KICK 008".
        const struct
        {
            int slot;
            const char* name;
            ParamValues values;
        } expected[] = {
            { 0, "MY KICK", { { "l1_tune", 46 } } },
            { 3, "PLUS", { { "l1_tune", 0 }, { "eq_low", 2 } } },
            { 4, "OTHER TAG", { { "l1_tune", 44 } } },
            { 5, "SECOND", { { "l1_decay", 0.3f } } },
            { 6, "NO VALUES", {} },
            { 7, "MY KICK 008", { { "l1_tune", 41 } } },
            { 99, "LAST", { { "master", -3.5f } } },
        };
        // Marks the slots listed above, so that the loop below can require each of the others to
        // look freshly emptied.
        std::vector<bool> mentioned(kNumUserSlots, false);
        for (const auto& e : expected)
        {
            const auto& got = lib.user[static_cast<std::size_t>(e.slot)];
            EXPECT_EQ(got.category, "USER") << e.slot;
            EXPECT_EQ(got.name, e.name) << e.slot;
            EXPECT_EQ(got.values, e.values) << e.slot;
            mentioned[static_cast<std::size_t>(e.slot)] = true;
        }
        for (int slot = 0; slot < kNumUserSlots; ++slot)
            if (!mentioned[static_cast<std::size_t>(slot)])
            {
                EXPECT_EQ(lib.user[static_cast<std::size_t>(slot)].name, makeEmptySlot(slot).name);
            }
        // Emptiness depends on the values, not on the name: this slot is called NO VALUES and
        // still counts as empty.
        EXPECT_TRUE(lib.isSlotEmpty(6));
        EXPECT_EQ(lib.current, 0);

        // A slot with a name but no values is dropped at the next save.
        lib.saveUserBank();
        const auto root = juce::parseXML(bankFile());
        ASSERT_NE(root, nullptr);
        std::vector<int> slots;
        for (const auto* child : root->getChildIterator())
            slots.push_back(child->getIntAttribute("slot"));
        // Slot 6 is gone, and the rest stand in ascending order.
        EXPECT_EQ(slots, (std::vector<int> { 0, 3, 4, 5, 7, 99 }));
    }
}

TEST_F(PresetFolderTest, UnreadableBankIsKeptAsideBeforeTheFirstSave)
{
    // Nothing at all, plain text, a declaration without a root, a well-formed document with
    // another root, and a bank cut off in the middle of a tag.
    const char* const unreadable[] = {
        "",
        "not xml at all",
        "<?xml version=\"1.0\"?>",
        "<KarunPreset name=\"X\" p_l1_tune=\"40\"/>",
        "<KarunUserBank><Preset slot=\"1\" name=\"A\" p_l1_tune=\"40\"",
    };
    // The copy's name carries the date and time as eight and six digits.
    const std::regex copyName(R"(user_presets\.unreadable-\d{8}-\d{6}\.xml)");
    for (const char* text : unreadable)
    {
        SCOPED_TRACE(text);
        presetFolder().deleteRecursively();
        writeBank(text);

        LibraryHost host;
        for (int slot = 0; slot < kNumUserSlots; ++slot)
            ASSERT_TRUE(host.presets.isSlotEmpty(slot));
        EXPECT_TRUE(unreadableCopies().isEmpty()) << "loading copies nothing";

        // Storing is the first operation that would replace the unreadable file, so the copy has
        // to be made here, with its content unchanged.
        host.presets.storeToSlot(0, "first");
        const auto copies = unreadableCopies();
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(std::regex_match(copies[0].getFileName().toStdString(), copyName)) << copies[0].getFileName();
        EXPECT_EQ(readBytes(copies[0]), text);

        host.presets.storeToSlot(1, "second"); // the file is readable now
        EXPECT_EQ(unreadableCopies().size(), 1);
        // Both slots must be in the file, which shows that making the copy did not stop the save.
        LibraryHost reader;
        EXPECT_EQ(reader.presets.user[0].name, "FIRST");
        EXPECT_EQ(reader.presets.user[1].name, "SECOND");
    }
}

TEST_F(PresetFolderTest, ReadableBanksAreNeverCopiedButLaterDamageIs)
{
    writeBank("<KarunUserBank><Preset slot=\"2\" name=\"OLD\" p_l1_tune=\"40\"/></KarunUserBank>");
    LibraryHost host;
    host.presets.storeToSlot(0, "A");
    host.presets.clearSlot(0);
    EXPECT_TRUE(unreadableCopies().isEmpty());

    // The damage happens after the host has loaded a good bank, so readability has to be judged
    // again at each save and not only once at load.
    writeBank("garbage written by someone else");
    host.presets.storeToSlot(1, "B");
    const auto copies = unreadableCopies();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readBytes(copies[0]), "garbage written by someone else");
    // OLD was no longer in the damaged file. Finding it here means that an unreadable file is not
    // merged as if its slots had been cleared.
    LibraryHost reader;
    EXPECT_EQ(reader.presets.user[2].name, "OLD") << "the bank in memory is written whole";
    EXPECT_EQ(reader.presets.user[1].name, "B");
}

TEST_F(PresetFolderTest, UnreadableCopyNeverOverwritesAnEarlierOne)
{
    // Occupy every name the copy could take during this test.
    constexpr int kSecondsCovered = 20;
    // Names are stamped to the second, so one file per second from one before the start to twenty
    // after takes 22 names. Whenever the save falls within that span, its first choice of name is
    // in use.
    const auto start = juce::Time::getCurrentTime();
    std::vector<juce::File> occupied;
    for (int s = -1; s <= kSecondsCovered; ++s)
    {
        const auto stamp = (start + juce::RelativeTime::seconds(s)).formatted("%Y%m%d-%H%M%S");
        occupied.push_back(presetFolder().getChildFile("user_presets.unreadable-" + stamp + ".xml"));
        ASSERT_TRUE(occupied.back().replaceWithText("earlier copy"));
    }
    writeBank("broken <");
    LibraryHost host;
    host.presets.storeToSlot(0, "A");

    for (const auto& file : occupied)
        EXPECT_EQ(readBytes(file), "earlier copy") << file.getFileName();
    const auto copies = unreadableCopies();
    // The 22 earlier files plus the new copy make 23.
    ASSERT_EQ(copies.size(), static_cast<int>(occupied.size()) + 1);
    int fresh = 0;
    for (const auto& copy : copies)
        if (readBytes(copy) == "broken <")
        {
            ++fresh;
            // When the plain name is taken, the copy gets "-2" before the extension.
            EXPECT_TRUE(copy.getFileName().endsWith("-2.xml")) << copy.getFileName();
        }
    EXPECT_EQ(fresh, 1);
}

TEST_F(PresetFolderTest, SaveReplacesTheFileInsteadOfRewritingIt)
{
    LibraryHost host;
    host.presets.storeToSlot(0, "A");
    const auto before = readBytes(bankFile());
    const auto link = presetFolder().getChildFile("link-to-old-bank");
    // A hard link is a second name for the same file data. Writing into the bank in place would
    // change what the link shows, whereas putting a new file under the bank's name leaves the link
    // with the old bytes.
    std::filesystem::create_hard_link(bankFile().getFullPathName().toStdString(), link.getFullPathName().toStdString());

    host.presets.storeToSlot(1, "B");
    EXPECT_EQ(readBytes(link), before) << "the old file was written in place";
    EXPECT_NE(readBytes(bankFile()), before);
    // The two files are the bank and the link.
    EXPECT_EQ(presetFolder().getNumberOfChildFiles(juce::File::findFiles), 2) << "no temporary file left";
}

// Two hosts that both loaded the empty folder and so know nothing of each other's later changes.
// Their l1_tune values, 40 for a and 80 for b, tell which of them stored a slot. The folder must
// be emptied before they are built, as each loads the bank in its constructor.
class TwoInstancesTest : public PresetFolderTest
{
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        a = std::make_unique<LibraryHost>();
        b = std::make_unique<LibraryHost>();
        a->setValue("l1_tune", 40);
        b->setValue("l1_tune", 80);
    }

    // Slot -> name, as the bank file holds it now.
    static std::map<int, std::string> fileSlots()
    {
        // A fresh host each time, so that the answer comes from the file and not from what a or b
        // has in memory.
        LibraryHost reader;
        std::map<int, std::string> slots;
        for (int slot = 0; slot < kNumUserSlots; ++slot)
            if (!reader.presets.isSlotEmpty(slot))
                slots[slot] = reader.presets.user[static_cast<std::size_t>(slot)].name;
        return slots;
    }

    std::unique_ptr<LibraryHost> a, b;
};

TEST_F(TwoInstancesTest, SavesMergeInsteadOfOverwriting)
{
    using Slots = std::map<int, std::string>;
    a->presets.storeToSlot(1, "A1");
    // When b saves, its memory has no A1; writing only what it knows would erase that slot.
    b->presets.storeToSlot(2, "B2");
    EXPECT_EQ(fileSlots(), (Slots { { 1, "A1" }, { 2, "B2" } }));
    EXPECT_EQ(b->presets.user[1].name, "A1") << "taken over into memory";
    // The value 40 proves that the slot's content came over from a and not just its name.
    EXPECT_FLOAT_EQ(b->presets.user[1].values.at("l1_tune"), 40);

    // Index 100 plus the slot selects a user preset, so this is slot 1, which a is about to clear.
    b->presets.apply(101);
    a->presets.clearSlot(1);
    EXPECT_EQ(fileSlots(), (Slots { { 2, "B2" } }));

    // Slot 50 was empty already, but clearing it still saves and merges, and that is how b learns
    // that slot 1 is gone.
    b->presets.clearSlot(50);
    EXPECT_TRUE(b->presets.isSlotEmpty(1)) << "taken over as cleared";
    EXPECT_EQ(b->presets.current, 101) << "merging moves nothing";
    b->presets.storeToSlot(3, "B3");
    EXPECT_EQ(fileSlots(), (Slots { { 2, "B2" }, { 3, "B3" } })) << "a cleared slot stays cleared";

    // The slot an operation changes is its own, whatever the file holds there.
    a->presets.storeToSlot(3, "A3");
    EXPECT_EQ(fileSlots(), (Slots { { 2, "B2" }, { 3, "A3" } }));
    // Until this save b remembers its own B3, while the file has A3. Having not touched slot 3
    // since, b must take the file's version, with a's 40 in place of its own 80.
    b->presets.clearSlot(2);
    EXPECT_EQ(fileSlots(), (Slots { { 3, "A3" } }));
    EXPECT_FLOAT_EQ(b->presets.user[3].values.at("l1_tune"), 40);
}

TEST_F(TwoInstancesTest, ImportsAndPlainSavesMergeToo)
{
    using Slots = std::map<int, std::string>;
    a->presets.storeToSlot(0, "A0");

    // b still sees slot 0 as empty, but the import must not land on it.
    const auto presetFile = presetFolder().getChildFile("x.karunpreset");
    ASSERT_TRUE(presetFile.replaceWithText("<KarunPreset name=\"IMPORTED\" p_l1_tune=\"55\"/>"));
    EXPECT_EQ(b->presets.importPresetFile(presetFile), 1);
    EXPECT_EQ(fileSlots(), (Slots { { 0, "A0" }, { 1, "IMPORTED" } }));

    const auto bankImport = presetFolder().getChildFile("x.karunbank");
    ASSERT_TRUE(bankImport.replaceWithText("<KarunUserBank><Preset slot=\"5\" name=\"BANK5\" p_l1_tune=\"50\"/>"
                                           "</KarunUserBank>"));
    // The imported bank lists slot 5 only. Slots 0 and 1 must stay, so an import adds to the bank
    // and does not replace it.
    EXPECT_TRUE(a->presets.importBankFile(bankImport));
    EXPECT_EQ(fileSlots(), (Slots { { 0, "A0" }, { 1, "IMPORTED" }, { 5, "BANK5" } }));

    // A direct edit followed by a plain save keeps the edit and takes over the rest.
    b->presets.user[9] = userPreset("EDITED", { { "l1_tune", 60 } });
    b->presets.saveUserBank();
    EXPECT_EQ(fileSlots(), (Slots { { 0, "A0" }, { 1, "IMPORTED" }, { 5, "BANK5" }, { 9, "EDITED" } }));
    EXPECT_EQ(b->presets.user[5].name, "BANK5");
}
