/*
 * Feeds raw bytes to the plugin processor, its preset library or its XML parsing, and aborts when
 * something that must hold afterwards does not. One processor, built on first use, serves the
 * whole run, so parameters set by one input are still there for the next. The two file targets
 * empty the user bank, write the bytes into the preset folder, import that file and compare the
 * library with the bank file it saved. Rejected input is a normal outcome, so the checks look at
 * the state left behind.
 */
#include "FuzzTargets.h"

#include "common/TempHome.h"
#include "model/SafeXml.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace karun::fuzz
{
namespace
{
constexpr int kRenderSamples = 64;
constexpr double kRenderRate = 48000.0;
constexpr int kProbeNote = 36;
constexpr juce::uint8 kProbeVelocity = 100;
constexpr int kStateHeaderBytes = 8;
constexpr int kStateTrailerBytes = 1;
constexpr int kMaxNameLength = 24; // characters
constexpr const char* kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_.#+";

// std::abort also works in builds with NDEBUG, where an assert would vanish, and no later input
// runs on a broken state.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// One processor for the whole run: building one per input would drown the parsing in set-up.
// Never destroyed, so nothing of it reaches the leak checker.
struct Harness
{
    Harness()
    {
        // The order counts: the temporary home is in place before the processor is built and the
        // preset folder looked up, and JUCE is initialised before the processor exists.
        useTemporaryHome();
        runtime = new juce::ScopedJuceInitialiser_GUI();
        processor = new KarunAudioProcessor();
        folder = presetFolder();
    }

    juce::ScopedJuceInitialiser_GUI* runtime = nullptr;
    KarunAudioProcessor* processor = nullptr;
    juce::File folder;
};

Harness& harness()
{
    static Harness* instance = new Harness();
    return *instance;
}

bool isLegalValue(const ParamSpec& paramRow, float value)
{
    return std::isfinite(value) && value >= paramRow.min && value <= paramRow.max;
}

void requireParametersLegal(KarunAudioProcessor& p)
{
    for (const auto& paramRow : paramSpecs())
        require(isLegalValue(paramRow, p.apvts.getRawParameterValue(paramRow.id)->load()));
    require(p.getCurrentProgram() >= 0 && p.getCurrentProgram() < kNumPrograms);
}

// Whatever the parameters now hold must still render finite audio.
void requireRendersFinite(KarunAudioProcessor& p)
{
    p.prepareToPlay(kRenderRate, kRenderSamples);
    juce::AudioBuffer<float> buffer(2, kRenderSamples);
    juce::MidiBuffer midi;
    // Offset 0 starts the note with the block, so the 64 samples, about 1.3 ms at 48 kHz, hold the
    // onset of the sound.
    midi.addEvent(juce::MidiMessage::noteOn(1, kProbeNote, kProbeVelocity), 0);
    p.processBlock(buffer, midi);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < kRenderSamples; ++i)
            require(std::isfinite(buffer.getSample(ch, i)));
}

// Checks ids and finiteness but not ranges; requireParametersLegal checks the ranges of what the
// parameters hold.
void requireValuesKnownAndFinite(const ParamValues& values)
{
    for (const auto& [id, value] : values)
        require(findParamIndex(id.c_str()) >= 0 && std::isfinite(value));
}

void requireSlotSane(const Preset& slot)
{
    // Length counts decoded characters, not UTF-8 bytes. bankFile sends empty slots through here
    // too, so makeEmptySlot must supply a name that passes.
    const auto name = juce::String::fromUTF8(slot.name.c_str());
    require(name.isNotEmpty() && name.length() <= kMaxNameLength);
    require(name.containsOnly(kNameCharacters));
    requireValuesKnownAndFinite(slot.values);
}

// The bank file just written must read back as a bank that holds exactly the slots in memory.
void requireBankFileMatches(PresetLibrary& library)
{
    // resetLibrary deleted this file, so one that parses here was written by the import under
    // test. The comparison below counts attribute order too.
    const auto file = harness().folder.getChildFile("user_presets.xml");
    const auto written = juce::parseXML(file);
    require(written != nullptr && written->getTagName() == "KarunUserBank");
    const auto expected = library.makeUserBankXml();
    require(written->isEquivalentTo(expected.get(), false));
}

// Every import starts from an empty user bank, so that an input fails or passes on its own.
void resetLibrary(PresetLibrary& library)
{
    harness().folder.getChildFile("user_presets.xml").deleteFile();
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        library.user[static_cast<std::size_t>(slot)] = makeEmptySlot(slot);
    library.current = 0;
}

juce::File writeInput(const char* fileName, const uint8_t* data, size_t size)
{
    const auto file = harness().folder.getChildFile(fileName);
    // appendData adds to what is there, so the previous input's bytes must go first. create()
    // gives even an empty input an existing file.
    file.deleteFile();
    require(file.create().wasOk());
    if (size > 0)
        require(file.appendData(data, size));
    return file;
}
} // namespace

int stateBlob(const uint8_t* data, size_t size)
{
    auto& p = *harness().processor;
    p.setStateInformation(data, static_cast<int>(size));
    requireParametersLegal(p);

    juce::MemoryBlock saved;
    p.getStateInformation(saved);
    require(saved.getSize() > static_cast<size_t>(kStateHeaderBytes + kStateTrailerBytes));
    // The length word follows the 4-byte magic and counts the text alone: a blob of 109 bytes must
    // say 100.
    const auto length = juce::ByteOrder::littleEndianInt(static_cast<const char*>(saved.getData()) + 4);
    require(length == saved.getSize() - static_cast<size_t>(kStateHeaderBytes + kStateTrailerBytes));

    requireRendersFinite(p);
    return 0;
}

int presetFile(const uint8_t* data, size_t size)
{
    auto& p = *harness().processor;
    auto& library = p.presets;
    resetLibrary(library);
    const auto file = writeInput("Fuzz Input.karunpreset", data, size);

    const int slot = library.importPresetFile(file);
    require(slot >= -1 && slot < kNumUserSlots);
    if (slot >= 0)
    {
        require(slot == 0); // the bank was empty
        requireSlotSane(library.user[0]);
        requireBankFileMatches(library);
        // An import selects its slot, whose program number comes after the factory presets. If the
        // slot came out empty, program 0 stays selected.
        require(library.current == (library.isSlotEmpty(0) ? 0 : kNumFactoryPresets));
    }
    requireParametersLegal(p);
    requireRendersFinite(p);
    return 0;
}

int bankFile(const uint8_t* data, size_t size)
{
    auto& library = harness().processor->presets;
    resetLibrary(library);
    const auto file = writeInput("Fuzz Input.karunbank", data, size);

    if (library.importBankFile(file))
    {
        for (const auto& slot : library.user)
            requireSlotSane(slot);
        requireBankFileMatches(library);
    }
    // Accepted or not, a bank import must leave the program 0 set by resetLibrary selected.
    require(library.current == 0);
    return 0;
}

int valueAttributes(const uint8_t* data, size_t size)
{
    // Called only for its set-up, so that JUCE is initialised before the parsing.
    harness();
    const auto text = stringFromUntrustedUtf8(data, size);
    if (const auto element = parseXmlSafely(text)) // as every caller in the product parses
        requireValuesKnownAndFinite(parseValueAttributes(*element));
    return 0;
}

Target findTarget(const char* name)
{
    struct Entry
    {
        const char* name;
        Target target;
    };
    static const Entry entries[] = { { "state_blob", stateBlob },
                                     { "preset_file", presetFile },
                                     { "bank_file", bankFile },
                                     { "value_attributes", valueAttributes } };
    for (const auto& entry : entries)
        if (std::strcmp(entry.name, name) == 0)
            return entry.target;
    return nullptr;
}
} // namespace karun::fuzz
