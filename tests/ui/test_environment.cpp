#include "common/TempHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <memory>

namespace
{
// Set before main runs, so that no processor in this process can reach the real user's bank.
const std::string& temporaryHome = useTemporaryHome();

// Without a window manager the X server answers some of JUCE's window queries with errors (a window
// that is already gone). Outside a standalone app JUCE installs no handler of its own and Xlib's default
// one ends the process; hosts install a forgiving handler, and so do these tests.
void tolerateXErrors()
{
    using ErrorHandler = int (*)(void*, void*);
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (x11 == nullptr)
        return;
    if (const auto setErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler")))
        setErrorHandler([](void*, void*) { return 0; });
}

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
