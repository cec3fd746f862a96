#include "PresetBrowserTestSupport.h"

#include <cstdlib>
#include <string>

using namespace karun::ui;

namespace
{
// Points HOME somewhere else for one test and back again.
class ScopedHome
{
public:
    explicit ScopedHome(const juce::File& home) : previous(std::getenv("HOME"))
    {
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome() { setenv("HOME", previous.c_str(), 1); }

private:
    std::string previous;
};
} // namespace

// A folder name that a shell would execute parts of must reach the opener as one plain argument.
TEST_F(PresetBrowserFixture, OpenPresetFolderPassesTheExactPathAsOneArgument)
{
    const juce::File base { juce::String(useTemporaryHome()) };
    const auto work = base.getChildFile("opener");
    work.createDirectory();
    const auto markerA = work.getChildFile("ran-dollar");
    const auto log = work.getChildFile("argv");

    // Writes its argument count, then each argument followed by a NUL.
    const auto opener = work.getChildFile("record-argv.sh");
    opener.replaceWithText("#!/bin/sh\n"
                           "out='" +
                               log.getFullPathName() +
                               "'\n"
                               "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                               "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.tmp\"; done\n"
                               "mv \"$out.tmp\" \"$out\"\n",
                           false, false, "\n");
    ASSERT_TRUE(opener.setExecutePermission(true));

    const juce::String hostile =
        "home \" $(touch " + markerA.getFullPathName().replace("/", "${SLASH}") + ") `touch ran-backquote` 'q";
    // A name holds no slash; the shell would expand ${SLASH} if it ever saw the text.
    setenv("SLASH", "/", 1);
    const auto hostileHome = base.getChildFile(hostile);
    ASSERT_TRUE(hostileHome.createDirectory());

    juce::File folder;
    {
        const ScopedHome scoped(hostileHome);
        folder = presetFolder();
        ASSERT_TRUE(folder.isAChildOf(hostileHome)) << folder.getFullPathName();
        browser->folderOpenerProgram = opener.getFullPathName();
        browser->handlePresetMenuResult(3006);
    }
    auto* process = browser->getFolderOpenerProcess();
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(process->waitForProcessToFinish(20000));

    juce::MemoryBlock recorded;
    ASSERT_TRUE(log.loadFileAsData(recorded));
    const std::string raw(static_cast<const char*>(recorded.getData()), recorded.getSize());
    const auto newline = raw.find('\n');
    ASSERT_NE(newline, std::string::npos);
    EXPECT_EQ(raw.substr(0, newline), "1");
    EXPECT_EQ(raw.substr(newline + 1), folder.getFullPathName().toStdString() + '\0');
    EXPECT_FALSE(markerA.exists());
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("ran-backquote").exists());
    EXPECT_EQ(changes, 0);

    unsetenv("SLASH");
    hostileHome.deleteRecursively();
    work.deleteRecursively();
}
