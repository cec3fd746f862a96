#include "PresetTestSupport.h"

#include <filesystem>
#include <memory>

namespace
{
// Set before main runs, so that nothing in this process can reach the real user's folder.
const std::string& temporaryHome = useTemporaryHome();

// Removes the temporary home at exit, also after a run that only lists the tests.
struct TemporaryHomeRemover
{
    ~TemporaryHomeRemover()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
} const remover { temporaryHome };

class TemporaryHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const juce::File home(temporaryHome);
        const auto appData = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
        ASSERT_TRUE(appData.isAChildOf(home)) << appData.getFullPathName();
        juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override { juceRuntime.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new TemporaryHomeEnvironment);
} // namespace

TEST(PresetFolder, LiesInsideTheTemporaryHome)
{
    const juce::File home(temporaryHome);
    const auto folder = presetFolder();
    EXPECT_TRUE(folder.isAChildOf(home)) << folder.getFullPathName();
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(folder.getFileName(), "KARUN");
    EXPECT_EQ(folder.getParentDirectory().getFileName(), "DrevikAudio");
}
