#include "common/TempHome.h"
#include "common/XErrors.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
// Set before main runs, so that no processor in this process can reach the real user's bank.
const std::string& temporaryHome = useTemporaryHome();

class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const auto appData = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
        ASSERT_TRUE(appData.isAChildOf(juce::File(temporaryHome))) << appData.getFullPathName();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        tolerateXErrors();
    }

    void TearDown() override
    {
        gui.reset();
        juce::File(temporaryHome).deleteRecursively();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
} // namespace
