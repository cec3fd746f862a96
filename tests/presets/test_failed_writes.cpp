// Writes that fail: the file there stays as it was, nothing half-written is left beside it, the reason
// comes back, and the user bank in memory keeps the change until a later write stores it.
#include "PresetTestSupport.h"

#include "common/FileFailures.h"
#include "presets/WholeFile.h"

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <set>

namespace
{
constexpr rlim_t kCutBytes = 100; // far less than any bank or preset document

// Lists folders and hidden entries too, so a leftover temporary file is seen whatever it is
// called. The set makes the order of listing irrelevant.
std::set<std::string> fileNamesIn(const juce::File& folder)
{
    std::set<std::string> names;
    for (const auto& file : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*", {}))
        names.insert(file.getFileName().toStdString());
    return names;
}

// One way to make writing fail, with the message that the failed operation must report for it.
struct Condition
{
    const char* name;
    const char* reason;
    // A shared_ptr<void> can hold guards of different types and still runs the right destructor,
    // which ends the condition.
    std::function<std::shared_ptr<void>(const juce::File& folder)> begin; // ends when released
};

// Fails at the outset, as no new file can be created in the folder.
const Condition kReadOnlyFolder { "ReadOnlyFolder", "permission denied", [](const juce::File& folder) {
                                     return std::make_shared<ScopedReadOnlyFolder>(
                                         folder.getFullPathName().toStdString());
                                 } };
// Fails in the middle: a file can be created, but writing stops once it reaches the limit. The
// limit applies to file sizes, so the folder is not needed.
const Condition kWriteFailsPartWay { "WriteFailsPartWay", "file too large", [](const juce::File&) {
                                        return std::make_shared<ScopedFileSizeLimit>(kCutBytes);
                                    } };

// The operations that end in a save of the bank, each of which has to report a failure and keep
// its change.
enum class BankChange
{
    Store,
    Clear,
    ImportPreset,
    ImportBank,
    PlainSave
};

struct BankCase
{
    const char* name;
    BankChange change;
};

const BankCase kBankChanges[] {
    { "Store", BankChange::Store },
    { "Clear", BankChange::Clear },
    { "ImportPreset", BankChange::ImportPreset },
    { "ImportBank", BankChange::ImportBank },
    { "PlainSave", BankChange::PlainSave },
};

// GoogleTest finds these printers by argument type and shows the name where it would otherwise
// dump the struct's bytes.
void PrintTo(const Condition& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(const BankCase& c, std::ostream* os)
{
    *os << c.name;
}

using FailedBankCase = std::tuple<Condition, BankCase>;

// Runs the test below for each pair of condition and change, two times five, so ten cases.
class FailedBankWrite : public PresetFolderTest, public ::testing::WithParamInterface<FailedBankCase>
{
protected:
    void TearDown() override { scratch.deleteRecursively(); }

    // Puts files to import outside the preset folder, where the test later expects the bank file
    // alone. EXPECT is used because ASSERT would need a function that returns void.
    juce::File incoming(const char* name, const char* text)
    {
        scratch.createDirectory();
        auto file = scratch.getChildFile(name);
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }

    // The random number keeps runs that overlap from sharing a folder.
    juce::File scratch = juce::File::getSpecialLocation(juce::File::tempDirectory)
                             .getChildFile("karun-failed-writes-" + juce::String(juce::Random().nextInt64()));
};
} // namespace

// Goes through three stages: a good bank is saved, one change is made while writing fails, and
// then a different slot is stored once writing works again. The change must be in memory after the
// second stage and in the file after the third.
TEST_P(FailedBankWrite, LeavesTheFileWholeAndKeepsTheChangeUntilAWriteSucceeds)
{
    const auto& [condition, change] = GetParam();
    LibraryHost host;
    auto& presets = host.presets;
    // The two stored slots create the file that has to survive and give the Clear case something
    // to clear.
    ASSERT_TRUE(presets.storeToSlot(1, "ONE"));
    host.setValue("l1_tune", 60.0f);
    ASSERT_TRUE(presets.storeToSlot(2, "TWO"));
    const auto presetFile = incoming("in.karunpreset", "<KarunPreset name=\"IMPORTED\" p_l1_tune=\"55\"/>");
    const auto bankImport =
        incoming("in.karunbank", "<KarunUserBank><Preset slot=\"7\" name=\"SEVEN\" p_l1_tune=\"50\"/></KarunUserBank>");
    // Taken after the last good save and before the condition starts, as the reference for an
    // untouched file.
    const auto before = readBytes(bankFile());

    // Starts as a success, so an operation that reports nothing is caught by the check for failure
    // below.
    auto result = juce::Result::ok();
    {
        // The condition lasts until the end of this block, so the checks and the later save run
        // without it.
        const auto failing = condition.begin(presetFolder());
        switch (change.change)
        {
            case BankChange::Store:
                result = presets.storeToSlot(5, "FIVE");
                break;
            case BankChange::Clear:
                result = presets.clearSlot(2);
                break;
            case BankChange::ImportPreset:
                // The preset still lands in slot 0, the first free one, and that slot is returned;
                // only the result tells that the file was not written.
                EXPECT_EQ(presets.importPresetFile(presetFile, -1, &result), 0);
                break;
            case BankChange::ImportBank:
                // True means that the bank was read and taken into memory, while the failed write
                // is reported through the result alone.
                EXPECT_TRUE(presets.importBankFile(bankImport, &result));
                break;
            case BankChange::PlainSave:
                presets.user[9] = userPreset("EDITED", { { "l1_tune", 70.0f } });
                result = presets.saveUserBank();
                break;
        }
    }
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.getErrorMessage(), condition.reason);
    EXPECT_EQ(readBytes(bankFile()), before) << "the previous bank is whole";
    EXPECT_EQ(fileNamesIn(presetFolder()), std::set<std::string> { "user_presets.xml" }) << "nothing left beside it";

    // In memory the change holds, as the user left it; the next write that succeeds, of another slot,
    // stores it too.
    const auto expectTheChange = [&](const PresetLibrary& bank, const char* where)
    {
        switch (change.change)
        {
            case BankChange::Store:
                EXPECT_EQ(bank.user[5].name, "FIVE") << where;
                break;
            case BankChange::Clear:
                EXPECT_TRUE(bank.isSlotEmpty(2)) << where;
                break;
            case BankChange::ImportPreset:
                EXPECT_EQ(bank.user[0].name, "IMPORTED") << where;
                break;
            case BankChange::ImportBank:
                EXPECT_EQ(bank.user[7].name, "SEVEN") << where;
                break;
            case BankChange::PlainSave:
                EXPECT_EQ(bank.user[9].name, "EDITED") << where;
                break;
        }
    };
    expectTheChange(presets, "in memory");
    if (change.change == BankChange::Store)
    {
        // The selection moves to the stored slot, 100 + 5, although the write failed.
        EXPECT_EQ(presets.current, 105);
    }
    if (change.change == BankChange::ImportPreset)
    {
        EXPECT_EQ(presets.current, 100);
    }

    // None of the cases uses slot 50. This save merges with a file that still shows the state
    // before the change, and must not bring that back: in the Clear case, TWO is still on disk and
    // slot 2 has to stay empty.
    ASSERT_TRUE(presets.storeToSlot(50, "LATER"));
    LibraryHost reader;
    expectTheChange(reader.presets, "in the file");
    for (int slot = 0; slot < kNumUserSlots; ++slot)
    {
        const auto s = static_cast<std::size_t>(slot);
        // Beyond the one change, the file and the memory must agree on each slot.
        EXPECT_EQ(reader.presets.isSlotEmpty(slot), presets.isSlotEmpty(slot)) << "slot " << slot;
        if (!presets.isSlotEmpty(slot))
        {
            EXPECT_EQ(reader.presets.user[s].name, presets.user[s].name) << "slot " << slot;
            EXPECT_EQ(reader.presets.user[s].values, presets.user[s].values) << "slot " << slot;
        }
    }
}

// The generated names join both parts with an underscore, as in ReadOnlyFolder_Store; GoogleTest
// accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Bank, FailedBankWrite,
    ::testing::Combine(::testing::Values(kReadOnlyFolder, kWriteFailsPartWay), ::testing::ValuesIn(kBankChanges)),
    [](const auto& testInfo)
    { return std::string(std::get<0>(testInfo.param).name) + "_" + std::get<1>(testInfo.param).name; });

// A bank that cannot be read is copied aside before it is replaced; where the copy cannot be made,
// the bank is left alone and the save fails with that reason.
TEST_F(PresetFolderTest, AnUnreadableBankThatCannotBeKeptIsNotReplaced)
{
    writeBank("garbage <");
    LibraryHost host;
    auto result = juce::Result::ok();
    {
        // The folder refuses new files, so the copy, which comes first, is what fails, and the
        // message names that step with the cause in brackets.
        ScopedReadOnlyFolder readOnly(presetFolder().getFullPathName().toStdString());
        result = host.presets.storeToSlot(0, "FIRST");
    }
    EXPECT_EQ(result.getErrorMessage(), "its unreadable content could not be kept aside (permission denied)");
    EXPECT_EQ(readBytes(bankFile()), "garbage <");
    EXPECT_EQ(fileNamesIn(presetFolder()), std::set<std::string> { "user_presets.xml" });

    // With the folder writable again, one save makes the copy and then writes both slots, FIRST
    // having waited in memory.
    ASSERT_TRUE(host.presets.storeToSlot(1, "SECOND"));
    ASSERT_EQ(unreadableCopies().size(), 1);
    EXPECT_EQ(readBytes(unreadableCopies()[0]), "garbage <");
    LibraryHost reader;
    EXPECT_EQ(reader.presets.user[0].name, "FIRST");
    EXPECT_EQ(reader.presets.user[1].name, "SECOND");
}

// The writer under every export and save: what it cannot replace it refuses with a reason, and it
// never leaves a part of a file behind.
TEST(WholeFile, FailsWithTheReasonAndLeavesEverythingAsItWas)
{
    const auto scratch = juce::File::getSpecialLocation(juce::File::tempDirectory)
                             .getChildFile("karun-whole-file-" + juce::String(juce::Random().nextInt64()));
    // Well over kCutBytes, so the size limit strikes in the middle of this content.
    const std::string content(4096, 'k');
    const std::string old = "the file that was there";
    struct Case
    {
        const char* name;
        const char* reason; // nullptr: the write succeeds
        // Runs once the scratch folder is fresh and returns the target to write; begin starts the
        // failure only afterwards, so preparing is not affected by it.
        std::function<juce::File()> prepare;
        std::function<std::shared_ptr<void>()> begin;
    };
    // The mode is set explicitly so that the case that succeeds can tell whether the replaced file
    // kept it.
    const auto existing = [&]
    {
        const auto file = scratch.getChildFile("old.karunpreset");
        EXPECT_TRUE(file.replaceWithText(old));
        chmod(file.getFullPathName().toRawUTF8(), 0640);
        return file;
    };
    // An empty pointer stands for no condition: the target itself is the reason for the refusal,
    // or the write should succeed.
    const auto nothing = [] { return std::shared_ptr<void>(); };
    const Case cases[] {
        { "a folder of /proc", "no file can be created there",
          [] { return juce::File("/proc/karun-export.karunpreset"); }, nothing },
        { "a missing folder", "the folder does not exist",
          [&] { return scratch.getChildFile("missing").getChildFile("x.karunpreset"); }, nothing },
        { "a folder", "it is a folder", [&] { return scratch; }, nothing },
        { "a pipe", "it is not a plain file",
          [&]
          {
              // Opening a pipe for writing normally waits for a reader, and there is none here. A
              // writer that opened it before looking at its type would hang.
              const auto pipe = scratch.getChildFile("pipe");
              mkfifo(pipe.getFullPathName().toRawUTF8(), 0644);
              return pipe;
          },
          nothing },
        { "a read-only folder", "permission denied", existing,
          [&] { return std::make_shared<ScopedReadOnlyFolder>(scratch.getFullPathName().toStdString()); } },
        { "a write that fails part way", "file too large", existing,
          [] { return std::make_shared<ScopedFileSizeLimit>(kCutBytes); } },
        { "a file replaced", nullptr, existing, nothing },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        scratch.deleteRecursively();
        ASSERT_TRUE(scratch.createDirectory());
        const auto target = c.prepare();
        // Listed after prepare, so the target it may have created counts as present and only extra
        // files show up as a difference.
        const auto before = fileNamesIn(scratch);
        auto result = juce::Result::ok();
        {
            const auto failing = c.begin();
            result = writeWholeFile(target, content.data(), content.size());
        }
        EXPECT_EQ(fileNamesIn(scratch), before) << "nothing left beside it";
        if (c.reason == nullptr)
        {
            EXPECT_TRUE(result.wasOk()) << result.getErrorMessage();
            EXPECT_EQ(target.loadFileAsString().toStdString(), content);
            struct stat info
            {
            };
            ASSERT_EQ(stat(target.getFullPathName().toRawUTF8(), &info), 0);
            // The mask drops the file type and leaves the permission bits. A newly created file
            // would get default permissions, so the old ones have to be carried over.
            EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps who may read it";
            continue;
        }
        EXPECT_EQ(result.getErrorMessage(), c.reason);
        // Only the cases built on the existing file have old content to compare.
        if (target.getFileName() == "old.karunpreset")
        {
            EXPECT_EQ(target.loadFileAsString().toStdString(), old);
        }
    }
    scratch.deleteRecursively();
}
