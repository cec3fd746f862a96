#include "PresetBrowserTestSupport.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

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

// Children of this process that have ended and were never reaped.
std::vector<int> zombieChildren()
{
    std::vector<int> zombies;
    const auto self = static_cast<int>(getpid());
    for (const auto& entry :
         juce::RangedDirectoryIterator(juce::File("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile("stat").loadFileAsString();
        // pid (name) state ppid ...: the name may hold spaces and parentheses, so read after the last ')'.
        const auto fields = juce::StringArray::fromTokens(stat.fromLastOccurrenceOf(")", false, false).trim(), " ", "");
        if (fields.size() >= 2 && fields[0] == "Z" && fields[1].getIntValue() == self)
            zombies.push_back(entry.getFile().getFileName().getIntValue());
    }
    return zombies;
}

// An opener script that exits with `status`.
juce::File openerExiting(int status)
{
    const auto dir = juce::File(juce::String(useTemporaryHome())).getChildFile("openers");
    dir.createDirectory();
    auto script = dir.getChildFile("exit-" + juce::String(status) + ".sh");
    script.replaceWithText("#!/bin/sh\nexit " + juce::String(status) + "\n", false, false, "\n");
    script.setExecutePermission(true);
    return script;
}
} // namespace

TEST_F(PresetBrowserFixture, FolderOpenersAreReapedAndTheirFailureNamesTheFolder)
{
    struct Case
    {
        const char* name;
        juce::String program;
        bool reported;
    };
    const Case cases[] {
        { "opener that shows the folder", openerExiting(0).getFullPathName(), false },
        { "opener that finds no file browser", openerExiting(3).getFullPathName(), true },
        { "no opener program at all", "/nonexistent/karun-no-such-opener", true },
    };
    for (const auto& c : cases)
    {
        messages.clear();
        browser->folderOpenerProgram = c.program;
        browser->handlePresetMenuResult(3006);
        ASSERT_TRUE(waitUntilReaped(*browser)) << c.name;
        // Give an unreaped child time to show up as a zombie.
        juce::Thread::sleep(50);
        EXPECT_TRUE(zombieChildren().empty()) << c.name;
        if (c.reported)
        {
            ASSERT_EQ(messages.size(), 1u) << c.name;
            EXPECT_EQ(messages[0].getTitle(), "KARUN");
            EXPECT_TRUE(messages[0].getMessage().startsWith("No file browser could be opened."))
                << messages[0].getMessage();
            EXPECT_TRUE(messages[0].getMessage().contains(presetFolder().getFullPathName())) << c.name;
            EXPECT_EQ(messages[0].getAssociatedComponent(), &owner);
        }
        else
        {
            EXPECT_TRUE(messages.empty()) << c.name;
        }
    }
    EXPECT_EQ(changes, 0);
}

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
    ASSERT_EQ(browser->getFolderOpeners().size(), 1u);
    ASSERT_TRUE(waitUntilReaped(*browser));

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
