#include "model/SafeXml.h"
#include "processor/PluginProcessor.h"
#include "ui/EditorSize.h"

#include <cmath>
#include <optional>
#include <vector>

namespace karun
{
namespace
{
const juce::Identifier kPresetIndex { "presetIndex" };
const juce::Identifier kStateVersion { "stateVersion" };
// Absent in states saved before the editor's size was kept; loaders that predate it ignore it.
const juce::Identifier kEditorWidth { "editorWidth" };
// The name the preset display keeps for a sound whose preset was deleted or replaced; absent otherwise.
// Loaders that predate it ignore it and name the program instead.
const juce::Identifier kUnstoredName { "unstoredName" };
// Absent in states saved before MIDI learn, and where nothing is mapped; loaders that predate it ignore it.
const juce::Identifier kMidiMap { "midiMap" };
// The A/B sound not in use; absent while it equals the one in use, and in states saved before A/B.
// Loaders that predate it ignore it (it has no "id") and play the sound in use.
const juce::Identifier kCompareTag { "CompareSound" };
const juce::Identifier kCompareSlot { "slot" }; // the waiting sound's slot, "A" or "B"
// The sections locked for random, by key; absent when none is. Loaders that predate it ignore it.
const juce::Identifier kRandomLocks { "randomLocks" };
const juce::Identifier kParamTag { "PARAM" };
const juce::Identifier kValue { "value" };
// The parameter's normalised value exactly as the host last saw it (see getStateInformation).
const juce::Identifier kHostValue { "hostValue" };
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
// instead: missing or non-finite entries are filled in from the live parameters. A row added after
// the first release is missing from every older state, which sounded as that row's default does.
//
// JUCE also moves a parameter only when the restored value differs from the rounded one it
// holds, so a switch the host had left at 0.3 stays at 0.3 when the state says 0. The returned
// list holds, per table row, the exact normalised value the blob asks for (none where the row
// keeps its current value); the caller sets those after the tree is replaced. "hostValue"
// attributes are taken out of the tree here so that the live tree stays as JUCE keeps it.
std::vector<std::optional<float>> prepareRestoredTree(juce::ValueTree& tree,
                                                      const juce::AudioProcessorValueTreeState& apvts)
{
    std::vector<std::optional<float>> targets(paramSpecs().size());
    for (size_t row = 0; row < paramSpecs().size(); ++row)
    {
        const auto& paramRow = paramSpecs()[row];
        const float current = apvts.getRawParameterValue(paramRow.id)->load();
        auto child = tree.getChildWithProperty(kIdProperty, juce::String(paramRow.id));
        if (!child.isValid())
        {
            child = juce::ValueTree(kParamTag);
            child.setProperty(kIdProperty, juce::String(paramRow.id), nullptr);
            const bool newerThanTheState = static_cast<int>(row) >= kFirstReleaseParams;
            child.setProperty(kValue, newerThanTheState ? paramRow.def : current, nullptr);
            tree.appendChild(child, nullptr);
            continue;
        }
        const auto* param = apvts.getParameter(paramRow.id);
        for (int i = 0; i < tree.getNumChildren(); ++i)
        {
            auto entry = tree.getChild(i);
            if (entry.getProperty(kIdProperty).toString() != paramRow.id)
                continue;
            // Handed to JUCE as a number, so that its own text conversion never sees the text.
            const double value = readDoubleSafely(entry.getProperty(kValue).toString());
            const double hostValue =
                entry.hasProperty(kHostValue) ? readDoubleSafely(entry.getProperty(kHostValue).toString()) : -1.0;
            entry.removeProperty(kHostValue, nullptr);
            const bool usable = std::isfinite(value);
            entry.setProperty(kValue, usable ? value : static_cast<double>(current), nullptr);

            // JUCE applies duplicate entries in order, so the last one decides.
            targets[row].reset();
            // Continuous values JUCE restores itself; setting them again would only add rounding.
            if (!usable || param == nullptr || paramRow.kind == ParamKind::Float)
                continue;
            const float inRange = static_cast<float>(
                juce::jlimit(static_cast<double>(paramRow.min), static_cast<double>(paramRow.max), value));
            float target = param->convertTo0to1(inRange);
            // The exact value counts only where it rounds to the saved one: an older version that
            // restored this state and saved it again may have changed "value" and left it behind.
            if (hostValue >= 0.0 && hostValue <= 1.0 &&
                juce::exactlyEqual(param->convertFrom0to1(static_cast<float>(hostValue)),
                                   param->convertFrom0to1(target)))
                target = static_cast<float>(hostValue);
            targets[row] = target;
        }
    }
    return targets;
}
bool sameSound(const SoundCompare::Sound& a, const SoundCompare::Sound& b)
{
    return a.values == b.values && a.caption.sameCaption(b.caption);
}
} // namespace

juce::ValueTree KarunAudioProcessor::waitingSoundTree() const
{
    const auto waiting = compare.waiting();
    SoundCompare::Sound playing;
    for (const auto* param : tableParams)
        playing.values.push_back(param != nullptr ? param->getValue() : 0.0f);
    playing.caption = presets.captionState();
    if (compare.activeSlot() == SoundCompare::kSlotA && sameSound(waiting, playing))
        return {};
    juce::ValueTree tree(kCompareTag);
    tree.setProperty(kCompareSlot, SoundCompare::slotName(1 - compare.activeSlot()), nullptr);
    tree.setProperty(kPresetIndex, waiting.caption.current, nullptr);
    if (waiting.caption.unstored)
        tree.setProperty(kUnstoredName, juce::String(waiting.caption.unstoredName), nullptr);
    for (size_t row = 0; row < tableParams.size() && row < waiting.values.size(); ++row)
        if (const auto* param = tableParams[row])
        {
            juce::ValueTree entry(kParamTag);
            entry.setProperty(kIdProperty, juce::String(paramSpecs()[row].id), nullptr);
            entry.setProperty(kValue, static_cast<double>(param->convertFrom0to1(waiting.values[row])), nullptr);
            tree.appendChild(entry, nullptr);
        }
    return tree;
}

void KarunAudioProcessor::restoreWaitingSound(const juce::ValueTree& tree)
{
    if (!tree.isValid())
    {
        compare.reset();
        return;
    }
    SoundCompare::Sound waiting;
    for (size_t row = 0; row < tableParams.size(); ++row)
    {
        const auto* param = tableParams[row];
        float value = param != nullptr ? param->getValue() : 0.0f;
        const auto entry = tree.getChildWithProperty(kIdProperty, juce::String(paramSpecs()[row].id));
        if (param != nullptr && entry.isValid())
        {
            const double plain = readDoubleSafely(entry.getProperty(kValue).toString());
            const auto& paramRow = paramSpecs()[row];
            if (std::isfinite(plain))
                value = param->convertTo0to1(static_cast<float>(
                    juce::jlimit(static_cast<double>(paramRow.min), static_cast<double>(paramRow.max), plain)));
        }
        waiting.values.push_back(value);
    }
    waiting.caption = presets.restoredCaption(readIntSafely(tree.getProperty(kPresetIndex, 0).toString()),
                                              tree.getProperty(kUnstoredName).toString(), waiting.values);
    const bool waitingIsA = tree.getProperty(kCompareSlot).toString() == SoundCompare::slotName(SoundCompare::kSlotA);
    compare.restore(waitingIsA ? SoundCompare::kSlotB : SoundCompare::kSlotA, std::move(waiting));
}

void KarunAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.setProperty(kPresetIndex, presets.current.load(), nullptr);
    state.setProperty(kStateVersion, kStateVersionNumber, nullptr);
    if (const int width = editorWidth.load(); width > 0)
        state.setProperty(kEditorWidth, width, nullptr);
    else
        state.removeProperty(kEditorWidth, nullptr);
    if (const auto unstored = presets.unstoredName(); unstored.isNotEmpty())
        state.setProperty(kUnstoredName, unstored, nullptr);
    else
        state.removeProperty(kUnstoredName, nullptr);
    if (const auto map = controllerMapText(midiLearn.map()); !map.empty())
        state.setProperty(kMidiMap, juce::String(map), nullptr);
    else
        state.removeProperty(kMidiMap, nullptr);
    if (const auto locks = randomLocksText(presets.randomLocks()); !locks.empty())
        state.setProperty(kRandomLocks, juce::String(locks), nullptr);
    else
        state.removeProperty(kRandomLocks, nullptr);
    // A switch or choice keeps the normalised value the host gave it (a switch at 0.3 is off),
    // while "value" holds it rounded to a step. The exact value goes beside it so that a restore
    // gives the host back what it saw. Continuous values are exact in "value" already, and
    // adding them would make a re-saved state differ from the restored one in the last digit.
    for (const auto& paramRow : paramSpecs())
    {
        if (paramRow.kind == ParamKind::Float)
            continue;
        auto child = state.getChildWithProperty(kIdProperty, juce::String(paramRow.id));
        if (const auto* param = apvts.getParameter(paramRow.id); param != nullptr && child.isValid())
            child.setProperty(kHostValue, static_cast<double>(param->getValue()), nullptr);
    }
    if (const auto waiting = waitingSoundTree(); waiting.isValid())
        state.appendChild(waiting, nullptr);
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
    const auto targets = prepareRestoredTree(tree, apvts);
    // Taken out of the tree: the live tree holds parameters, the size lives with the processor.
    editorWidth =
        tree.hasProperty(kEditorWidth) ? clampEditorWidth(readIntSafely(tree.getProperty(kEditorWidth).toString())) : 0;
    tree.removeProperty(kEditorWidth, nullptr);
    const auto unstoredName = tree.getProperty(kUnstoredName).toString();
    tree.removeProperty(kUnstoredName, nullptr);
    // A state from before MIDI learn maps nothing.
    midiLearn.restore(parseControllerMapText(tree.getProperty(kMidiMap).toString().toStdString()));
    tree.removeProperty(kMidiMap, nullptr);
    const auto waiting = tree.getChildWithName(kCompareTag).createCopy();
    for (auto child = tree.getChildWithName(kCompareTag); child.isValid(); child = tree.getChildWithName(kCompareTag))
        tree.removeChild(child, nullptr);
    presets.setRandomLocks(parseRandomLocksText(tree.getProperty(kRandomLocks).toString().toStdString()));
    tree.removeProperty(kRandomLocks, nullptr);
    apvts.replaceState(tree);
    for (size_t row = 0; row < targets.size(); ++row)
    {
        auto* param = apvts.getParameter(paramSpecs()[row].id);
        if (targets[row].has_value() && param != nullptr && !juce::exactlyEqual(param->getValue(), *targets[row]))
            param->setValueNotifyingHost(*targets[row]);
    }

    const int index = readIntSafely(apvts.state.getProperty(kPresetIndex, 0).toString());
    presets.restoreCurrent(index, unstoredName);
    restoreWaitingSound(waiting);

    for (size_t row = 0; row < tableParams.size(); ++row)
        if (const auto* param = tableParams[row])
            restoredValues[row] = param->getValue();
    restoredProgram = presets.current.load();
    // What the host was told of a program call just before is still on its way back.
    if (programReported)
    {
        echoesPending = true;
        midiLearn.expectHandedOverValues();
    }
}
} // namespace karun
