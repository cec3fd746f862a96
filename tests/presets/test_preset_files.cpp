/*
 * Checks preset and bank files in both directions: what export writes, which slot and name an
 * import gets, and what happens with damaged, foreign or incomplete input. Most import tests write
 * small XML documents into the test's preset folder and pass them to the library, while the export
 * tests read the bytes back or import them again. A preset import fills one slot and applies it,
 * whereas a bank import merges slots and leaves the current sound alone. A further LibraryHost,
 * built after an import, shows what reached the saved bank.
 */
#include "PresetTestSupport.h"

namespace
{
// Names come back in document order, so comparing the lists also checks the order in which export
// writes them.
std::vector<std::string> attributeNames(const juce::XmlElement& element)
{
    std::vector<std::string> names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.push_back(element.getAttributeName(i).toStdString());
    return names;
}
} // namespace

class PresetFilesTest : public PresetFolderTest
{
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        host = std::make_unique<LibraryHost>();
    }

    PresetLibrary& lib() { return host->presets; }

    static juce::File fileWith(const juce::String& name, const juce::String& text)
    {
        auto file = presetFolder().getChildFile("incoming").getChildFile(name);
        // Creating the file's own parent, not just the incoming folder, also covers a name that
        // holds a folder.
        file.getParentDirectory().createDirectory();
        // The ASSERT macros return without a value, so they cannot be used in a function that
        // returns a File.
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }

    std::unique_ptr<LibraryHost> host;
};

TEST_F(PresetFilesTest, ExportWritesLiveValuesUnderTheCurrentName)
{
    lib().apply(4);
    // The edit makes the live sound differ from program 4, so the file shows which of the two was
    // written.
    host->setValue("l1_tune", 55);
    const auto file = presetFolder().getChildFile("FAST FORWARD 150.karunpreset");
    ASSERT_TRUE(lib().exportPresetFile(file));

    const auto text = readBytes(file);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It also fixes the CR LF line ends and the blank line after the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KarunPreset name=\"HARD TECHNO / FAST "
                         "FORWARD 150\"",
                         0),
              0u)
        << text;
    // The leading space ties the match to the whole attribute name, and a whole number still gets
    // a decimal.
    EXPECT_NE(text.find(" p_l1_tune=\"55.0\""), std::string::npos);

    const auto root = juce::parseXML(file);
    ASSERT_NE(root, nullptr);
    // The name comes first, then each parameter with p_ before its id, in the order of the default
    // values.
    std::vector<std::string> expected = { "name" };
    for (const auto& [id, value] : makeDefaultValues())
        expected.push_back("p_" + id);
    EXPECT_EQ(attributeNames(*root), expected);
    EXPECT_EQ(parseValueAttributes(*root), lib().captureValues());
    EXPECT_FALSE(bankFile().exists()) << "exporting saves nothing";
}

TEST_F(PresetFilesTest, ImportTakesTheLowestFreeSlotAndApplies)
{
    lib().apply(4);
    host->setValue("l1_tune", 55);
    const auto exported = lib().captureValues();
    const auto file = presetFolder().getChildFile("FAST FORWARD 150.karunpreset");
    ASSERT_TRUE(lib().exportPresetFile(file));

    // With slots 0 and 1 taken, slot 2 is the lowest free one. Moving to program 30 then changes
    // the host's sound, so a tune of 55 after the import must come from the file.
    lib().storeToSlot(0, "ZERO");
    lib().storeToSlot(1, "ONE");
    lib().apply(30);

    EXPECT_EQ(lib().importPresetFile(file), 2);
    const Preset& slot = lib().user[2];
    EXPECT_EQ(slot.category, "USER");
    // The file holds the display name HARD TECHNO / FAST FORWARD 150, and import keeps only what
    // follows the separator.
    EXPECT_EQ(slot.name, "FAST FORWARD 150");
    EXPECT_EQ(slot.values, exported);
    EXPECT_EQ(lib().current, 102);
    EXPECT_FLOAT_EQ(host->value("l1_tune"), 55);

    LibraryHost reader;
    EXPECT_EQ(reader.presets.user[2].name, "FAST FORWARD 150");
    EXPECT_EQ(reader.presets.user[2].values, exported);
}

TEST_F(PresetFilesTest, ImportNamesFollowTheFileOrItsNameAttribute)
{
    // A name attribute wins over the file name, even when it is blank: the slot's fallback name is
    // then used. Otherwise the file name counts, less its folder and last extension, unless
    // nothing would be left, as with .karunpreset. A / B / C is split at the first separator, and
    // the naming rule then drops the other slash, leaving B and C with two spaces between them.
    const struct
    {
        const char* fileName;
        const char* root;
        const char* expected;
    } cases[] = {
        { "Deep Kick.karunpreset", "<KarunPreset p_l1_tune=\"50\"/>", "DEEP KICK" },
        { "sub\\Deep Kick.karunpreset", "<KarunPreset p_l1_tune=\"50\"/>", "DEEP KICK" },
        { "kick.v2.karunpreset", "<KarunPreset p_l1_tune=\"50\"/>", "KICK.V2" },
        { "noext", "<KarunPreset p_l1_tune=\"50\"/>", "NOEXT" }, // the folders above hold dots
        { ".karunpreset", "<KarunPreset p_l1_tune=\"50\"/>", ".KARUNPRESET" },
        { "x.karunpreset", "<KarunPreset name=\"MELODIC / SOFT GLOW\" p_l1_tune=\"50\"/>", "SOFT GLOW" },
        { "x.karunpreset", "<KarunPreset name=\"A / B / C\" p_l1_tune=\"50\"/>", "B  C" },
        { "x.karunpreset", "<KarunPreset name=\"\" p_l1_tune=\"50\"/>", "MY KICK 001" },
        { "x.karunpreset", "<karunpreset name=\"lower case root\" p_l1_tune=\"50\"/>", "LOWER CASE ROOT" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        // Import picks the lowest free slot, so slot 0 has to be freed for each case to land
        // there.
        lib().clearSlot(0);
        ASSERT_EQ(lib().importPresetFile(fileWith(c.fileName, c.root)), 0);
        EXPECT_EQ(lib().user[0].name, c.expected);
    }
}

TEST_F(PresetFilesTest, FailedImportsChangeNothing)
{
    lib().storeToSlot(4, "KEPT");
    lib().apply(12);
    host->setValue("l1_tune", 66);
    // Storing above has already written the bank, so there are bytes to compare after each failed
    // import.
    const auto bankBefore = readBytes(bankFile());
    const auto slotsBefore = lib().user;

    // All these files are written while the table is built, before the first import runs, so each
    // needs a file name of its own. The flags choose the importers to try: a bank root must fail
    // as a preset, and a preset root as a bank.
    const struct
    {
        const char* what;
        juce::File file;
        bool asPreset;
        bool asBank;
    } cases[] = {
        { "bank root", fileWith("a.karunpreset", "<KarunUserBank/>"), true, false },
        { "preset root", fileWith("a.karunbank", "<KarunPreset name=\"X\" p_l1_tune=\"50\"/>"), false, true },
        { "not xml", fileWith("b.karunpreset", "hello"), true, true },
        { "cut off in a tag", fileWith("d.karunpreset", "<KarunPreset name=\"X\" p_l1_tune=\"50\""), true, false },
        { "bank cut off in a slot",
          fileWith("e.karunbank", "<KarunUserBank><Preset slot=\"3\" name=\"X\" p_l1_tune=\"50\""), false, true },
        { "empty", fileWith("c.karunpreset", ""), true, true },
        { "missing", presetFolder().getChildFile("nowhere.karunpreset"), true, true },
        { "folder", presetFolder(), true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.asPreset)
        {
            // Failure is -1 because 0 is a valid slot.
            EXPECT_EQ(lib().importPresetFile(c.file), -1);
        }
        if (c.asBank)
        {
            EXPECT_FALSE(lib().importBankFile(c.file));
        }
        EXPECT_EQ(lib().current, 12);
        EXPECT_FLOAT_EQ(host->value("l1_tune"), 66);
        EXPECT_EQ(readBytes(bankFile()), bankBefore);
        for (int slot = 0; slot < kNumUserSlots; ++slot)
        {
            const auto s = static_cast<std::size_t>(slot);
            EXPECT_EQ(lib().user[s].name, slotsBefore[s].name);
            EXPECT_EQ(lib().user[s].values, slotsBefore[s].values);
        }
    }
}

TEST_F(PresetFilesTest, PresetWithoutUsableValuesLeavesItsSlotEmpty)
{
    lib().apply(12);
    host->setValue("l1_tune", 66);
    // An unknown id and a value that is not a number are both dropped, which leaves no values. The
    // import still succeeds and stores the name, but the slot counts as empty, so it is not
    // applied and program 12 stays current.
    const auto file = fileWith("x.karunpreset", "<KarunPreset name=\"HOLLOW\" p_unknown=\"3\" p_l1_tune=\"nan\"/>");
    EXPECT_EQ(lib().importPresetFile(file), 0);
    EXPECT_EQ(lib().user[0].name, "HOLLOW");
    EXPECT_TRUE(lib().isSlotEmpty(0));
    EXPECT_EQ(lib().current, 12);
    EXPECT_FLOAT_EQ(host->value("l1_tune"), 66);
}

TEST_F(PresetFilesTest, NonFiniteValuesActAsIfUnnamed)
{
    // Starting from a sound far from the defaults shows that the dropped values are reset, not
    // left as they were.
    lib().apply(55);
    // 1e39 is a finite number in the text but lies beyond the largest float, about 3.4e38, so it
    // is dropped like the infinities.
    const auto file = fileWith("x.karunpreset", "<KarunPreset name=\"N\" p_l1_tune=\"nan\" p_master=\"inf\" "
                                                "p_l2_tune=\"-inf\" p_eq_low=\"1e39\" p_l1_decay=\"0.3\"/>");
    ASSERT_EQ(lib().importPresetFile(file), 0);
    EXPECT_EQ(lib().user[0].values, (ParamValues { { "l1_decay", 0.3f } }));
    for (const char* id : { "l1_tune", "master", "l2_tune", "eq_low" })
        EXPECT_FLOAT_EQ(host->value(id), specOf(id).def) << id;
    EXPECT_FLOAT_EQ(host->value("l1_decay"), 0.3f);
}

// Preset and bank files from before the velocity rows name none of them; they play at 0 %.
TEST_F(PresetFilesTest, FilesFromBeforeTheVelocityRowsReadThemAsZero)
{
    const auto preset = fileWith("old.karunpreset", "<KarunPreset name=\"OLD\" p_l1_tune=\"52\"/>");
    const auto bank = fileWith("old.karunbank", "<KarunUserBank><Preset slot=\"5\" name=\"OLDER\" "
                                                "category=\"USER\" p_l1_tune=\"44\"/></KarunUserBank>");
    for (const auto& [file, slot] : { std::pair { preset, 0 }, std::pair { bank, 5 } })
    {
        // Values above zero are set before each import, so a zero afterwards must come from
        // applying the preset.
        host->setValue("vel_level", 0.6f);
        host->setValue("vel_punch", 0.9f);
        if (file == preset)
            ASSERT_EQ(lib().importPresetFile(file), slot);
        else
            ASSERT_TRUE(lib().importBankFile(file));
        // A bank import applies nothing, so its slot has to be applied here. For the preset file
        // this only repeats what the import did.
        lib().apply(100 + slot);
        EXPECT_EQ(host->value("vel_level"), 0.0f) << file.getFileName();
        EXPECT_EQ(host->value("vel_punch"), 0.0f) << file.getFileName();
    }
}

TEST_F(PresetFilesTest, ImportIntoAFullBankOverwritesTheLastSlot)
{
    // With no free slot left, import falls back to slot 99 and replaces what is there, while slot
    // 98 keeps its preset.
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        lib().user[static_cast<std::size_t>(slot)] = userPreset("FULL", { { "l1_tune", 40 } });
    EXPECT_EQ(lib().importPresetFile(fileWith("Last One.karunpreset", "<KarunPreset p_l1_tune=\"60\"/>")), 99);
    EXPECT_EQ(lib().user[99].name, "LAST ONE");
    EXPECT_EQ(lib().user[98].name, "FULL");
    EXPECT_EQ(lib().current, 199);
}

TEST_F(PresetFilesTest, BankExportIsTheBankDocumentAndImportMerges)
{
    lib().storeToSlot(0, "FILE ZERO");
    // A new tune between the two stores makes slot 5 differ from slot 0 in its values as well as
    // its name.
    host->setValue("l1_tune", 77);
    lib().storeToSlot(5, "FILE FIVE");
    const auto exported = presetFolder().getChildFile("KARUN user bank.karunbank");
    ASSERT_TRUE(lib().exportBankFile(exported));
    EXPECT_EQ(readBytes(exported), readBytes(bankFile()));

    // The next host must start without these slots, or the merge would prove nothing. The exported
    // file is a separate copy and stays.
    bankFile().deleteFile();
    LibraryHost other;
    // The merge goes slot by slot: slot 5 is in both and takes the file's preset, slot 9 is only
    // in memory and stays, and slot 0 is only in the file and is added.
    other.presets.storeToSlot(5, "OLD FIVE");
    other.presets.storeToSlot(9, "NINE");
    other.presets.apply(3);

    ASSERT_TRUE(other.presets.importBankFile(exported));
    EXPECT_EQ(other.presets.user[0].name, "FILE ZERO");
    EXPECT_EQ(other.presets.user[5].name, "FILE FIVE");
    EXPECT_FLOAT_EQ(other.presets.user[5].values.at("l1_tune"), 77);
    EXPECT_EQ(other.presets.user[9].name, "NINE");
    EXPECT_EQ(other.presets.current, 3) << "a bank import applies nothing";

    // A new host sees the merged slots, so the import has also saved the bank.
    LibraryHost reader;
    for (int slot : { 0, 5, 9 })
        EXPECT_EQ(reader.presets.user[static_cast<std::size_t>(slot)].name,
                  other.presets.user[static_cast<std::size_t>(slot)].name);
}
