/*
 * Tests rendering many programs in one run of the render tool, together with the helpers that plan
 * such a run. The fixture gives a test its own output folder, and runRender() takes the arguments
 * and hands back an exit code and the output. The main test renders each expected file singly
 * first, then compares whole batches with those bytes. The name, plan and thread tests call
 * safeFileName(), planBatch() and runOnThreads() directly and render nothing. The remaining tests
 * feed the tool bad arguments and failing writes and check what is left on disk.
 */
#include "common/FileFailures.h"
#include "common/RenderRuns.h"
#include "common/TempHome.h"
#include "processor/PluginProcessor.h"
#include "tools/render/Batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

using namespace karun;

namespace
{
// Two user slots with names that are no safe file names as they stand, cleared again afterwards so
// that the other tests of the process see an empty user bank.
constexpr int kUserSlotA = 98; // program 198
// User slots count from 0 here and follow the first 100 programs, so a program number is 100 +
// slot: slot 99 is program 199, the highest one the tool accepts.
constexpr int kUserSlotB = 99; // program 199

// GoogleTest builds a new fixture for each test, so no test finds files that another one wrote to
// its folder.
class RenderBatchTest : public ::testing::Test
{
protected:
    RenderBatchTest()
    {
        useTemporaryHome();
        // createTempFile() only picks a name that is not in use yet; the folder itself has to be
        // created.
        folder = juce::File::createTempFile("karun-batch");
        folder.createDirectory();
    }
    ~RenderBatchTest() override
    {
        // The processor is made in storeUserPresets(), so the pointer stays null in tests that do
        // not call it.
        if (processor != nullptr)
            for (const int slot : { kUserSlotA, kUserSlotB })
                processor->presets.clearSlot(slot);
        folder.deleteRecursively();
    }

    // Puts programs 12 and 80 into the two slots under new names. It has to return void, because
    // the ASSERT_ macros return from the function they stand in.
    void storeUserPresets()
    {
        processor = std::make_unique<KarunAudioProcessor>();
        processor->presets.apply(12);
        ASSERT_TRUE(processor->presets.storeToSlot(kUserSlotA, "..DOT KICK.").wasOk());
        processor->presets.apply(80);
        ASSERT_TRUE(processor->presets.storeToSlot(kUserSlotB, "SUB #2").wasOk());
    }

    juce::String path(const juce::String& name) const { return folder.getChildFile(name).getFullPathName(); }

    // Every file and folder in `dir`, hidden ones too, by name.
    static juce::StringArray namesIn(const juce::File& dir)
    {
        juce::StringArray names;
        for (const auto& f : dir.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            names.add(f.getFileName());
        // The order in which a folder is listed depends on the file system. Sorting, here with
        // case respected, makes the result comparable with a list sorted the same way.
        names.sort(false);
        return names;
    }

    juce::File folder;
    std::unique_ptr<KarunAudioProcessor> processor;
};

juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    // The result is not checked: a missing file gives an empty block, which the size check in the
    // comparison catches.
    file.loadFileAsData(bytes);
    return bytes;
}

// One file a batch should write, and the single render that writes the same bytes.
struct Expected
{
    const char* fileName;
    juce::StringArray singleArgs;
};

struct BatchCase
{
    const char* name;
    juce::StringArray batchArgs;
    // The order matters, as the tool's output is compared with it line by line.
    std::vector<Expected> files; // in the order the tool lists them
};
} // namespace

// Batch files are the single renders, byte for byte, whatever the thread count; listed in job order.
TEST_F(RenderBatchTest, EveryFileIsTheSingleRenderOfItByteForByteOnAnyNumberOfThreads)
{
    storeUserPresets();
    // Shared by the batch and the single renders, so that the two sides differ only in how program
    // and note are given.
    const juce::StringArray common { "--set", "l1_decay=0.3", "--length", "0.4", "--block", "300" };
    // Spells out what --notes does to a job: fixed_note goes off and the note replaces the one in
    // every trigger, while the trigger positions stay. The batch below asks for 0:60 and 9000:60,
    // and its C1 file has to equal a single render with 0:24 and 9000:24.
    auto single = [&](const juce::String& program, const juce::String& note)
    {
        juce::StringArray args(common);
        args.addArray(
            { "--preset", program, "--set", "fixed_note=0", "--trigger", "0:" + note, "--trigger", "9000:" + note });
        return args;
    };
    const juce::StringArray tail { "--length", "tail", "--rate", "44100" };
    // A tail render has no length known beforehand, so each of these files may differ in size.
    auto singleTail = [&](const juce::String& program)
    {
        juce::StringArray args(tail);
        args.addArray({ "--preset", program });
        return args;
    };

    BatchCase notes { "notes", common, {} };
    // Four programs (0, both ends of 41-42, and 199) times two notes make eight files. The note
    // may be typed in lower case: d#1 is note 27 and appears as D#1 in the file name.
    notes.batchArgs.addArray({ "--preset", "0", "--preset", "41-42", "--preset", "199", "--trigger", "0:60",
                               "--trigger", "9000:60", "--notes", "C1,d#1" });
    notes.files = {
        { "000 WAREHOUSE HAMMER C1.wav", single("0", "24") }, { "000 WAREHOUSE HAMMER D#1.wav", single("0", "27") },
        { "041 DROP ZONE C1.wav", single("41", "24") },       { "041 DROP ZONE D#1.wav", single("41", "27") },
        { "042 STROBE C1.wav", single("42", "24") },          { "042 STROBE D#1.wav", single("42", "27") },
        { "199 SUB #2 C1.wav", single("199", "24") },         { "199 SUB #2 D#1.wav", single("199", "27") },
    };
    BatchCase tails { "tails", tail, {} };
    // Program 198 is asked for twice and out of numerical order. Both jobs are kept, the order
    // stays as given, and the second file gets " (2)" instead of overwriting the first. The stored
    // name "..DOT KICK." loses its outer dots.
    tails.batchArgs.addArray({ "--preset", "198", "--preset", "7", "--preset", "198" });
    tails.files = {
        { "198 DOT KICK.wav", singleTail("198") },
        { "007 SCHLAGWERK.wav", singleTail("7") },
        { "198 DOT KICK (2).wav", singleTail("198") },
    };

    // The switch set by hand keeps the kick at its own pitch whatever the note.
    BatchCase fixed { "fixed", { "--preset", "3", "--notes", "C1,60", "--set", "fixed_note=1" }, {} };
    // Notes may be given as names or numbers, but file names use the note name: 60 becomes C4,
    // since 60 / 12 - 1 = 4.
    fixed.files = { { "003 TUNNEL VISION C1.wav", { "--preset", "3", "--trigger", "0:24" } },
                    { "003 TUNNEL VISION C4.wav", { "--preset", "3", "--trigger", "0:60" } } };

    for (const auto& c : { notes, tails, fixed })
    {
        SCOPED_TRACE(c.name);
        std::map<juce::String, juce::MemoryBlock> singles;
        for (const auto& e : c.files)
        {
            juce::StringArray args(e.singleArgs);
            args.addArray({ "--out", path("single.wav") });
            const auto run = runRender(args);
            ASSERT_EQ(run.exitCode, 0) << args.joinIntoString(" ") << ": " << run.output;
            // The next single render overwrites single.wav, so its bytes are taken into memory at
            // once.
            singles[e.fileName] = bytesOf(juce::File(path("single.wav")));
        }

        // One thread gives the plain serial order, and eight are at least as many as any case here
        // has files.
        for (const char* jobs : { "1", "3", "8" })
        {
            SCOPED_TRACE(juce::String("--jobs ") + jobs);
            // A folder for each case and thread count, so that a file left by an earlier run
            // cannot stand in for one this run failed to write.
            const auto dir = folder.getChildFile(juce::String(c.name) + "-" + jobs);
            juce::StringArray args(c.batchArgs);
            args.addArray({ "--jobs", jobs, "--out-dir", dir.getFullPathName() });
            const auto run = runRender(args);
            ASSERT_EQ(run.exitCode, 0) << run.output;

            juce::StringArray listed, expectedNames;
            listed.addLines(run.output.trimEnd());
            for (const auto& e : c.files)
                expectedNames.add(dir.getChildFile(e.fileName).getFullPathName());
            // The whole output is compared, so an extra line, such as a warning, fails here as
            // well.
            EXPECT_EQ(listed, expectedNames) << "every file, in the order of the programs and notes";

            juce::StringArray onDisk;
            for (const auto& e : c.files)
                onDisk.add(e.fileName);
            // namesIn() sorts its names, so the expected ones need the same sort; the order of the
            // jobs was checked above.
            onDisk.sort(false);
            EXPECT_EQ(namesIn(dir), onDisk) << "exactly the listed files, nothing beside them";
            for (const auto& e : c.files)
            {
                const auto bytes = bytesOf(dir.getChildFile(e.fileName));
                // Two empty blocks would compare equal, so the size is checked before the bytes.
                EXPECT_GT(bytes.getSize(), 1000u) << e.fileName;
                EXPECT_TRUE(bytes == singles[e.fileName]) << e.fileName << " differs from its single render";
            }
        }
    }
}

TEST(RenderBatchNames, SafeOnEveryFileSystem)
{
    // Separators, control characters and the characters <>:"|?* each become one underscore, and
    // dots and spaces are stripped from both ends. "../../etc/passwd" thus loses its leading dots
    // and keeps the inner ones: "_.._etc_passwd". A name of dots alone ends up empty, which
    // planBatch() has to cope with.
    const std::pair<const char*, const char*> cases[] = {
        { "WAREHOUSE HAMMER", "WAREHOUSE HAMMER" },
        { "KAR 'N BASE", "KAR 'N BASE" },
        { "SUB #2 + C#1", "SUB #2 + C#1" },
        { "AC/DC", "AC_DC" },
        { "A\\B", "A_B" },
        { "<>:\"|?*", "_______" },
        { "..HIDDEN", "HIDDEN" },
        { " . KICK. . ", "KICK" },
        { "TAB\tBELL\aDEL\x7f", "TAB_BELL_DEL_" },
        { "../../etc/passwd", "_.._etc_passwd" },
        { "...", "" },
        { "", "" },
        { "K\xc3\x96LN", "K\xc3\x96LN" }, // UTF-8 passes as it is
    };
    // fromUTF8() is needed on both sides, as a juce::String built from a plain char pointer
    // expects ASCII.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(safeFileName(juce::String::fromUTF8(name)), juce::String::fromUTF8(expected)) << name;
}

TEST(RenderBatchNames, ProgramNumberNameAndNoteWithCollisionsNumbered)
{
    // The names cover a plain one, one that becomes empty and one that changes. The lookup uses
    // at(), which throws if planBatch() asks for a program that is not in the list.
    const std::map<int, juce::String> names { { 3, "TUNNEL VISION" }, { 150, "..." }, { 199, "A/B." } };
    const auto jobs = planBatch({ 3, 150, 199, 3 }, { 24, 0, 24 }, [&](int p) { return names.at(p); });
    // Notes run fastest within a program, so 4 programs times 3 notes give 12 jobs. Numbering goes
    // by the finished name across the whole plan: program 3 with C1 comes up as jobs 0, 2, 9 and
    // 11 and so gets no number, (2), (3) and (4). Note 0 is C-1, and the empty name of program 150
    // leaves no double space.
    const std::vector<std::pair<int, const char*>> expected {
        { 3, "003 TUNNEL VISION C1.wav" },
        { 3, "003 TUNNEL VISION C-1.wav" },
        { 3, "003 TUNNEL VISION C1 (2).wav" },
        { 150, "150 C1.wav" },
        { 150, "150 C-1.wav" },
        { 150, "150 C1 (2).wav" },
        { 199, "199 A_B C1.wav" },
        { 199, "199 A_B C-1.wav" },
        { 199, "199 A_B C1 (2).wav" },
        { 3, "003 TUNNEL VISION C1 (3).wav" },
        { 3, "003 TUNNEL VISION C-1 (2).wav" },
        { 3, "003 TUNNEL VISION C1 (4).wav" },
    };
    // Ends the test on a wrong count, as the loop below indexes both lists.
    ASSERT_EQ(jobs.size(), expected.size());
    const int notes[] = { 24, 0, 24 };
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        EXPECT_EQ(jobs[i].program, expected[i].first) << i;
        EXPECT_EQ(jobs[i].note, notes[i % 3]) << i;
        EXPECT_EQ(jobs[i].fileName, expected[i].second) << i;
    }

    // Without notes: one file per program, played at the triggers' own notes.
    const auto plain = planBatch({ 0, 150 }, {}, [](int p) { return p == 0 ? "WAREHOUSE HAMMER" : "X"; });
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].fileName, "000 WAREHOUSE HAMMER.wav");
    EXPECT_EQ(plain[1].fileName, "150 X.wav");
    // An empty note list still yields a job for each program, with no note set rather than a
    // default one.
    EXPECT_FALSE(plain[0].note.has_value());
}

TEST(RenderBatchThreads, EveryIndexRunsOnceWhateverTheThreadCount)
{
    // Covers a thread count of 0, which must still run every job, more threads than jobs, and no
    // jobs at all.
    for (const int threads : { 0, 1, 2, 7, 64 })
        for (const size_t count : { size_t { 0 }, size_t { 1 }, size_t { 5 }, size_t { 300 } })
        {
            // Atomics can be neither copied nor moved, so the vector gets its full size here and
            // cannot grow later.
            std::vector<std::atomic<int>> runs(count);
            for (auto& r : runs)
                r.store(0);
            // The counters are read straight afterwards, so runOnThreads() may return only when
            // all jobs are done.
            runOnThreads(count, threads, [&](size_t i) { runs[i].fetch_add(1); });
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(runs[i].load(), 1) << threads << " threads, " << count << " jobs, index " << i;
        }
}

TEST_F(RenderBatchTest, RejectsBadInputByNameAndWritesNothing)
{
    // Lies outside the test folder, so that the folder can be expected to stay empty after each
    // case.
    const auto aFile = juce::File::createTempFile("karun-batch-file");
    ASSERT_TRUE(aFile.replaceWithText("not a folder"));
    const auto dir = path("pack");
    const auto out = path("one.wav");
    struct Case
    {
        juce::StringArray args;
        // A part of the output that has to appear, not the whole message.
        const char* message;
    };
    // Some rows sit just past a limit: G#9 would be note 128, one above the highest MIDI note, and
    // program 150 is user slot 150 - 100 + 1 = 51. Where a good program precedes a bad one, the
    // good one must not be written either. On Linux, /proc exists but takes no new files, even
    // from root.
    const Case cases[] = {
        { { "--preset", "9-3", "--out-dir", dir }, "--preset 9-3: the range ends before it starts" },
        { { "--preset", "0-200", "--out-dir", dir }, "--preset 0-200: there is no program 200" },
        { { "--preset", "3-", "--out-dir", dir }, "--preset 3-: expected a program number or a range" },
        { { "--preset", "a-b", "--out-dir", dir }, "--preset a-b: expected" },
        { { "--preset", "0--3", "--out-dir", dir }, "--preset 0--3: expected" },
        { { "--preset", "-3", "--out-dir", dir }, "--preset -3: expected a program number" },
        { { "--preset", "250", "--out-dir", dir }, "--preset 250: expected a program number from 0 to 199" },
        { { "--preset", "0", "--preset", "150", "--out-dir", dir }, "--preset 150: user slot 51 is empty" },
        { { "--preset", "0", "--notes", "C1,H2", "--out-dir", dir }, "--notes C1,H2: 'H2' is no note" },
        { { "--preset", "0", "--notes", "G#9", "--out-dir", dir }, "'G#9' is no note" },
        { { "--preset", "0", "--notes", "C1,,D1", "--out-dir", dir }, "'' is no note" },
        { { "--preset", "0", "--jobs", "0", "--out-dir", dir }, "--jobs 0: expected a thread count" },
        { { "--preset", "0", "--jobs", "257", "--out-dir", dir }, "--jobs 257" },
        { { "--preset", "0-1", "--out", out }, "--preset names 2 programs: several need --out-dir" },
        { { "--preset", "0", "--preset", "1", "--out", out }, "several need --out-dir" },
        { { "--preset", "0", "--notes", "C1", "--out", out }, "--notes needs --out-dir" },
        { { "--preset", "0", "--jobs", "2", "--out", out }, "--jobs needs --out-dir" },
        { { "--preset", "0", "--out", out, "--out-dir", dir }, "--out and --out-dir exclude each other" },
        { { "--preset", "0", "--layers", path("l"), "--out-dir", dir }, "--layers" },
        { { "--out-dir", dir }, "--out-dir needs --preset" },
        { { "--preset", "0", "--out-dir", aFile.getFullPathName() }, "is a file, not a folder" },
        { { "--preset", "0", "--out-dir", aFile.getChildFile("sub").getFullPathName() }, "cannot create the folder" },
        { { "--preset", "0", "--out-dir", "/proc" }, "--out-dir /proc: cannot write there" },
    };
    for (const auto& c : cases)
    {
        const auto run = runRender(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.joinIntoString(" ");
        EXPECT_TRUE(run.output.contains(c.message)) << c.args.joinIntoString(" ") << ": " << run.output;
        // Not even the output folder may be created for a rejected run.
        EXPECT_EQ(namesIn(folder), juce::StringArray()) << c.args.joinIntoString(" ");
    }
    EXPECT_EQ(aFile.loadFileAsString(), "not a folder");
    aFile.deleteFile();
}

// A file that cannot be written is named, leaves nothing of itself behind, and the others are still written.
TEST_F(RenderBatchTest, AFailingFileInTheMiddleIsReportedAndLeavesNoPartialFile)
{
    enum class Failure
    {
        FolderInTheWay, // a folder holding a file stands where the finished file goes
        DiskFull        // the disk fills while the longest tail is written (1 MB allowed, it takes 3.8 MB)
    };
    struct Case
    {
        // Each case puts the failing program between two good ones.
        Failure failure;
        juce::StringArray args;
        const char* failing;
        juce::StringArray written;
    };
    const Case cases[] = {
        { Failure::FolderInTheWay,
          { "--preset", "0-2", "--length", "0.2" },
          "001 BUNKER PRESSURE.wav",
          { "000 WAREHOUSE HAMMER.wav", "002 STEEL TOE.wav" } },
        { Failure::DiskFull,
          { "--preset", "63", "--preset", "29", "--preset", "68", "--length", "tail" },
          "029 CAVE SYSTEM.wav",
          { "063 MICRO KICK.wav", "068 SHORT AND SWEET.wav" } },
    };
    // The two good files of the disk-full case have to stay below this size, or they would fail
    // too.
    constexpr rlim_t kDiskBytes = 1000000;
    for (const auto& c : cases)
    {
        const bool diskFull = c.failure == Failure::DiskFull;
        SCOPED_TRACE(diskFull ? "disk full" : "folder in the way");
        const auto dir = folder.getChildFile(diskFull ? "full" : "blocked");
        ASSERT_TRUE(dir.createDirectory().wasOk());
        const auto failing = dir.getChildFile(c.failing);
        const auto blocker = failing.getChildFile("keep.txt");
        if (!diskFull)
        {
            // create() also makes the missing parent folders, so this turns the path of the output
            // file into a folder. Holding a file, it cannot simply be replaced by a rename.
            ASSERT_TRUE(blocker.create().wasOk());
        }

        juce::StringArray args(c.args);
        args.addArray({ "--jobs", "2", "--out-dir", dir.getFullPathName() });
        // The limit lives just as long as the lambda, so it is lifted again before the checks
        // below run.
        const auto run = [&]
        {
            std::unique_ptr<ScopedFileSizeLimit> limit;
            if (diskFull)
                limit = std::make_unique<ScopedFileSizeLimit>(kDiskBytes);
            return runRender(args);
        }();
        // A failed write gives exit code 1, whereas rejected arguments give 2.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(run.output.contains("karun-render: writing " + failing.getFullPathName() + " failed"))
            << run.output;

        juce::StringArray expected(c.written);
        // The blocking folder bears the failing file's name and is still there, so it shows up in
        // the listing.
        if (!diskFull)
            expected.add(c.failing);
        expected.sort(false);
        EXPECT_EQ(namesIn(dir), expected) << "no partial file, no temporary file";
        for (const auto& name : c.written)
            EXPECT_GT(readWav(dir.getChildFile(name)).getNumSamples(), 1000) << name;
        if (!diskFull)
        {
            // The tool must not clear away what stands in its path.
            EXPECT_TRUE(blocker.existsAsFile());
        }
    }
}
