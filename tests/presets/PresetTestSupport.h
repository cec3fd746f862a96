/*
 * Gives the preset tests a stand-alone host and a clean folder. LibraryHost joins a parameter tree
 * to a PresetLibrary, so a test can set a parameter, store a slot and then build a second host to
 * see what the file really holds. PresetFolderTest empties the folder before each test and reads
 * the bank file as raw bytes, which lets tests compare documents exactly.
 */
#pragma once

#include "common/HostParameters.h"
#include "common/TempHome.h"
#include "model/ParamTable.h"
#include "presets/PresetLibrary.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace karun;

// A bare processor that owns a parameter tree and a preset library the way the plug-in does,
// without the engine.
class LibraryHost : public juce::AudioProcessor
{
public:
    LibraryHost() : apvts(*this, nullptr, "PARAMETERS", KarunAudioProcessor::createParameterLayout()), presets(apvts) {}

    const juce::String getName() const override { return "LibraryHost"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    // In the parameter's own units.
    float value(const char* id) const { return getPlainValue(*apvts.getParameter(id)); }

    // Takes plain units, not the normalised 0 to 1; the id must exist, as the pointer is
    // dereferenced unchecked.
    void setValue(const char* id, float v) { setPlainValue(*apvts.getParameter(id), v); }

    // Must stay declared before presets, which is constructed from it and destroyed first.
    juce::AudioProcessorValueTreeState apvts;
    PresetLibrary presets;
};

inline const ParamSpec& specOf(const char* id)
{
    return paramSpecs()[static_cast<std::size_t>(findParamIndex(id))];
}

// Every test starts from an empty preset folder in the temporary home.
class PresetFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The next line relies on presetFolder() creating the folder again.
        presetFolder().deleteRecursively();
        ASSERT_TRUE(presetFolder().isDirectory());
    }

    static juce::File bankFile() { return presetFolder().getChildFile("user_presets.xml"); }

    static void writeBank(const juce::String& text) { ASSERT_TRUE(bankFile().replaceWithText(text)); }

    // Loaded as data so that CR and LF arrive unchanged; a missing file reads as an empty string.
    static std::string readBytes(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        return block.toString().toStdString();
    }

    // The wildcard also takes in copies with a number after the time stamp.
    static juce::Array<juce::File> unreadableCopies()
    {
        return presetFolder().findChildFiles(juce::File::findFiles, false, "user_presets.unreadable-*.xml");
    }

    // A user slot filled directly, without touching the file.
    static Preset userPreset(const std::string& name, ParamValues values)
    {
        return { "USER", name, std::move(values) };
    }
};
