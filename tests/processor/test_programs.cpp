#include "ProcessorFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
void pumpMessages()
{
    constexpr int kMaxMessages = 1000;
    for (int i = 0; i < kMaxMessages && juce::detail::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// Stands in for the VST3 wrapper, which re-reads getCurrentProgram() on a program change report.
struct ProgramReports : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor* p, const ChangeDetails& details) override
    {
        if (details.programChanged)
            seen.push_back(p->getCurrentProgram());
    }
    std::vector<int> seen;
};
} // namespace

TEST_F(ProcessorTest, AHostSelectingAnEmptyUserSlotIsToldTheProgramThatStaysCurrent)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_TRUE(processor->presets.isSlotEmpty(50));
    processor->setCurrentProgram(7);
    ProgramReports reports;
    processor->addListener(&reports);

    processor->setCurrentProgram(150);
    EXPECT_EQ(processor->getCurrentProgram(), 7);
    // Not from inside the call: the wrapper stores the host's value only after it returns.
    EXPECT_TRUE(reports.seen.empty());
    pumpMessages();
    EXPECT_EQ(reports.seen, std::vector<int>({ 7 }));

    // A program that is applied needs no correction.
    processor->setCurrentProgram(12);
    pumpMessages();
    EXPECT_EQ(reports.seen, std::vector<int>({ 7 }));
    processor->removeListener(&reports);
}
