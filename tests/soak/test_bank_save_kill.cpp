// A user-bank save that dies half-way must leave the previous bank file whole: the save goes
// to a temporary file that only a complete write renames over the bank.
#include "common/TempHome.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <memory>

using namespace karun;

namespace
{
// Armed only in a forked child: the write that carries the total past this many bytes kills it.
std::atomic<long> killAfterBytes { -1 };
std::atomic<long> bytesWritten { 0 };
constexpr int kFirstFileDescriptor = 3; // below are stdin, stdout and stderr
constexpr long kKillAfterBytes = 20000; // more than one buffered chunk, less than the bank
constexpr rlim_t kFileSizeLimitBytes = 20000;
constexpr int kChildSaved = 0;
constexpr int kChildWriteFailed = 3;
} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    const long limit = killAfterBytes.load();
    if (limit >= 0 && fd >= kFirstFileDescriptor)
    {
        if (bytesWritten.fetch_add(static_cast<long>(size)) + static_cast<long>(size) > limit)
        {
            // Half of this chunk reaches the file, then the process dies as a power cut would.
            syscall(SYS_write, fd, data, size / 2);
            raise(SIGKILL);
        }
    }
    return syscall(SYS_write, fd, data, size);
}

namespace
{
class BankSaveKill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useTemporaryHome();
        runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        bankFile = presetFolder().getChildFile("user_presets.xml");
        bankFile.deleteFile();

        // A full bank, far larger than one write of the file stream's buffer.
        auto processor = std::make_unique<KarunAudioProcessor>();
        for (int slot = 0; slot < kNumUserSlots; ++slot)
        {
            processor->setCurrentProgram(slot % kNumFactoryPresets);
            processor->presets.storeToSlot(slot, "KICK " + juce::String(slot));
        }
        ASSERT_TRUE(bankFile.loadFileAsData(before));
        ASSERT_GT(static_cast<long>(before.getSize()), 2 * kKillAfterBytes);
    }

    void TearDown() override
    {
        bankFile.getParentDirectory().deleteRecursively();
        runtime.reset();
    }

    // Runs `damage` and then a save of a changed slot in a child process; returns its status.
    template <typename Damage>
    int saveInChild(Damage damage)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            KarunAudioProcessor processor;
            processor.setCurrentProgram(kNumFactoryPresets - 1);
            damage();
            processor.presets.storeToSlot(0, "REPLACEMENT");
            const auto written = juce::parseXML(bankFile);
            _exit(written != nullptr && written->getChildElement(0)->getStringAttribute("name") == "REPLACEMENT"
                      ? kChildSaved
                      : kChildWriteFailed);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    void expectPreviousBankIntact()
    {
        juce::MemoryBlock after;
        ASSERT_TRUE(bankFile.loadFileAsData(after));
        EXPECT_TRUE(after == before) << "the bank file changed";

        KarunAudioProcessor reader;
        for (int slot = 0; slot < kNumUserSlots; ++slot)
            EXPECT_EQ(reader.presets.user[static_cast<size_t>(slot)].name,
                      ("KICK " + juce::String(slot)).toStdString());
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
    juce::File bankFile;
    juce::MemoryBlock before;
};
} // namespace

TEST_F(BankSaveKill, KilledInTheMiddleOfTheWrite)
{
    const int status = saveInChild([] { killAfterBytes = kKillAfterBytes; });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed mid-write";
    expectPreviousBankIntact();
}

TEST_F(BankSaveKill, WriteFailsPartWay)
{
    const int status = saveInChild(
        []
        {
            // The file system refuses the write beyond this size, as a full disk would.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit { kFileSizeLimitBytes, kFileSizeLimitBytes };
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
    EXPECT_EQ(WEXITSTATUS(status), kChildWriteFailed);
    expectPreviousBankIntact();
}

TEST_F(BankSaveKill, CompleteSaveReplacesTheBank)
{
    const int status = saveInChild([] {});
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kChildSaved);
}
