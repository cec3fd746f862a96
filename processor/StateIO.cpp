#include "processor/PluginProcessor.h"
#include "processor/SafeXml.h"

#include <cmath>

namespace
{
const juce::Identifier kPresetIndex { "presetIndex" };
const juce::Identifier kStateVersion { "stateVersion" };
const juce::Identifier kParamTag { "PARAM" };
const juce::Identifier kValue { "value" };
constexpr int kStateVersionNumber = 1;

const juce::Identifier kIdProperty { "id" };

constexpr juce::uint32 kBinaryXmlMagic = 0x21324356; // "VC2!", as copyXmlToBinary writes it
constexpr int kBinaryXmlHeaderBytes = 8;

// getXmlFromBinary's rules, with the text and the parsing guarded: the blob may come from any
// project file.
std::unique_ptr<juce::XmlElement> xmlFromStateBlob(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kBinaryXmlHeaderBytes ||
        juce::ByteOrder::littleEndianInt(data) != kBinaryXmlMagic)
        return {};
    const auto declared = static_cast<int>(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    if (declared <= 0)
        return {};
    const int length = juce::jmin(sizeInBytes - kBinaryXmlHeaderBytes, declared);
    return parseXmlSafely(
        stringFromUntrustedUtf8(juce::addBytesToPointer(data, kBinaryXmlHeaderBytes), static_cast<size_t>(length)));
}

// JUCE resets a parameter that has no child in the restored tree to its default, and reads "nan"
// or "inf" as numbers that would reach the engine unsnapped. Both keep their current value
// instead: missing or non-finite entries are filled in from the live parameters.
void keepCurrentValuesWhereUnusable(juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& apvts)
{
    for (const auto& paramRow : paramSpecs())
    {
        const float current = apvts.getRawParameterValue(paramRow.id)->load();
        auto child = tree.getChildWithProperty(kIdProperty, juce::String(paramRow.id));
        if (!child.isValid())
        {
            child = juce::ValueTree(kParamTag);
            child.setProperty(kIdProperty, juce::String(paramRow.id), nullptr);
            child.setProperty(kValue, current, nullptr);
            tree.appendChild(child, nullptr);
            continue;
        }
        for (int i = 0; i < tree.getNumChildren(); ++i)
        {
            auto entry = tree.getChild(i);
            if (entry.getProperty(kIdProperty).toString() != paramRow.id)
                continue;
            // Handed to JUCE as a number, so that its own text conversion never sees the text.
            const double value = readDoubleSafely(entry.getProperty(kValue).toString());
            entry.setProperty(kValue, std::isfinite(value) ? value : static_cast<double>(current), nullptr);
        }
    }
}
} // namespace

void KarunAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.setProperty(kPresetIndex, presets.current.load(), nullptr);
    state.setProperty(kStateVersion, kStateVersionNumber, nullptr);
    if (auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void KarunAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = xmlFromStateBlob(data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(apvts.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml(*xml);
    if (!tree.isValid())
        return;
    keepCurrentValuesWhereUnusable(tree, apvts);
    apvts.replaceState(tree);

    const int index = readIntSafely(apvts.state.getProperty(kPresetIndex, 0).toString());
    presets.current = juce::jlimit(0, kNumPrograms - 1, index);
}
