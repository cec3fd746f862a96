#include "PresetTestSupport.h"

#include "model/FactoryBank.h"

#include <thread>
#include <utility>
#include <vector>

// A host may hold many instances: they share one factory bank and one parse of the user bank file,
// and still see every change another instance or another program makes to that file.
namespace
{
std::vector<std::unique_ptr<LibraryHost>> makeHosts(int count)
{
    std::vector<std::unique_ptr<LibraryHost>> hosts;
    for (int i = 0; i < count; ++i)
        hosts.push_back(std::make_unique<LibraryHost>());
    return hosts;
}

// Every slot of `a` as `b` holds it.
void expectSameSlots(const PresetLibrary& a, const PresetLibrary& b)
{
    for (int slot = 0; slot < kNumUserSlots; ++slot)
    {
        const auto s = static_cast<std::size_t>(slot);
        EXPECT_EQ(a.user[s].name, b.user[s].name) << slot;
        EXPECT_EQ(a.user[s].values, b.user[s].values) << slot;
    }
}

// A bank document whose slot 3 is named `name`; names of one length give files of one size.
juce::String bankWithName(const char* name)
{
    return juce::String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KarunUserBank>\n  <Preset slot=\"3\" name=\"") +
           name + "\" p_l1_tune=\"46.0\"/>\n</KarunUserBank>\n";
}
} // namespace

TEST_F(PresetFolderTest, EveryLibraryReadsTheOneFactoryBank)
{
    const auto hosts = makeHosts(3);
    for (const auto& host : hosts)
        EXPECT_EQ(&host->presets.factory, &factoryBank());
    EXPECT_EQ(factoryBank().size(), static_cast<std::size_t>(kNumFactoryPresets));
}

TEST_F(PresetFolderTest, TheUserBankIsParsedOncePerVersionOfTheFile)
{
    {
        LibraryHost writer;
        for (int slot = 0; slot < kNumUserSlots; ++slot)
            writer.presets.user[static_cast<std::size_t>(slot)] = userPreset(
                "SLOT " + std::to_string(slot), writer.presets.factory[static_cast<std::size_t>(slot)].values);
        writer.presets.saveUserBank();
    }
    const int before = PresetLibrary::userBankParses();
    const auto hosts = makeHosts(8);
    EXPECT_EQ(PresetLibrary::userBankParses() - before, 1);
    for (const auto& host : hosts)
    {
        EXPECT_EQ(std::as_const(host->presets.user)[42].name, "SLOT 42");
        expectSameSlots(host->presets, hosts[0]->presets);
    }

    // Another instance's save is a new version: the next library parses it and sees the change.
    hosts[2]->presets.user[5] = userPreset("CHANGED", { { "l1_tune", 50.0f } });
    // A change is that library's own: the others still share what they read.
    EXPECT_EQ(std::as_const(hosts[1]->presets.user)[5].name, "SLOT 5");
    EXPECT_EQ(hosts[1]->presets.get(kNumFactoryPresets + 5).name, "SLOT 5");
    EXPECT_TRUE(hosts[1]->presets.user.shared());
    hosts[2]->presets.saveUserBank();
    LibraryHost late;
    EXPECT_EQ(PresetLibrary::userBankParses() - before, 2);
    EXPECT_EQ(late.presets.user[5].name, "CHANGED");

    // An instance that read the old version takes the change over when it saves its own slot.
    hosts[0]->presets.user[6] = userPreset("MINE", { { "l1_tune", 51.0f } });
    hosts[0]->presets.saveUserBank();
    EXPECT_EQ(hosts[0]->presets.user[5].name, "CHANGED");
    EXPECT_EQ(hosts[0]->presets.user[6].name, "MINE");
}

// Over the file's bytes in place, as another program might: the same folder entry.
void writeInPlace(const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    out.setPosition(0);
    out.truncate();
    out.writeText(text, false, false, nullptr);
}

TEST_F(PresetFolderTest, AnOutsideRewriteOfTheSameSizeIsSeen)
{
    writeInPlace(bankFile(), bankWithName("AAAA"));
    LibraryHost first;
    ASSERT_EQ(first.presets.user[3].name, "AAAA");

    const auto size = bankFile().getSize();
    writeInPlace(bankFile(), bankWithName("BBBB"));
    ASSERT_EQ(bankFile().getSize(), size);
    LibraryHost second;
    EXPECT_EQ(second.presets.user[3].name, "BBBB");

    // A damaged version is not served from what an earlier one held.
    writeBank("<KarunUserBank><Preset");
    LibraryHost third;
    EXPECT_TRUE(third.presets.isSlotEmpty(3));
}

TEST_F(PresetFolderTest, LibrariesBuiltOnSeveralThreadsAtOnceAgree)
{
    writeBank(bankWithName("CCCC"));
    constexpr int kThreads = 6;
    // The hosts first, so that the libraries listening to their trees go before them.
    std::vector<std::unique_ptr<LibraryHost>> hosts;
    for (int i = 0; i < kThreads; ++i)
        hosts.push_back(std::make_unique<LibraryHost>());
    std::vector<std::unique_ptr<PresetLibrary>> libraries(kThreads);
    // Only the bank file's reading is shared; each thread builds a library on its own tree.
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                libraries[static_cast<std::size_t>(i)] =
                    std::make_unique<PresetLibrary>(hosts[static_cast<std::size_t>(i)]->apvts);
            });
    for (auto& t : threads)
        t.join();
    for (const auto& library : libraries)
        EXPECT_EQ(library->user[3].name, "CCCC");
}
