// Prints the parameters of the plug-in state that the standalone app stored in its settings file,
// one "id value" line each, so that shell tests can check what a run left behind; or, with
// --state, prints the base64 state of a new processor with the values given, as the app stores it
// under "filterState", so that a shell test can start the app with a sound of its choice.
// Usage: karun_settings_state <settings file>
//        karun_settings_state --state [ID=VALUE]...
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
int fail(const juce::String& message)
{
    std::cerr << "karun_settings_state: " << message << std::endl;
    return 1;
}

int printState(int count, char** assignments)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    karun::KarunAudioProcessor processor;
    for (int i = 0; i < count; ++i)
    {
        const juce::String assignment(assignments[i]);
        const auto id = assignment.upToFirstOccurrenceOf("=", false, false);
        const auto value = assignment.fromFirstOccurrenceOf("=", false, false);
        auto* param = processor.apvts.getParameter(id);
        if (param == nullptr || !assignment.contains("=") || !value.containsOnly("0123456789.-"))
            return fail("bad assignment '" + assignment + "', expected ID=VALUE with a parameter id");
        param->setValueNotifyingHost(param->convertTo0to1(value.getFloatValue()));
    }
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    std::cout << state.toBase64Encoding() << std::endl;
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && juce::String(argv[1]) == "--state")
        return printState(argc - 2, argv + 2);
    if (argc != 2)
        return fail("usage: karun_settings_state <settings file> | --state [ID=VALUE]...");

    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const auto settings = juce::parseXML(file);
    if (settings == nullptr)
        return fail(file.getFullPathName() + ": not a readable XML file");

    juce::String encoded;
    for (const auto* value : settings->getChildWithTagNameIterator("VALUE"))
        if (value->getStringAttribute("name") == "filterState")
            encoded = value->getStringAttribute("val");
    if (encoded.isEmpty())
        return fail(file.getFullPathName() + ": no plug-in state stored");

    juce::MemoryBlock blob;
    if (!blob.fromBase64Encoding(encoded) || blob.isEmpty())
        return fail(file.getFullPathName() + ": the stored plug-in state is not valid base64");
    const auto state = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    if (state == nullptr)
        return fail(file.getFullPathName() + ": the stored plug-in state is not a state blob");

    int count = 0;
    for (const auto* param : state->getChildWithTagNameIterator("PARAM"))
    {
        std::cout << param->getStringAttribute("id") << ' ' << param->getStringAttribute("value") << '\n';
        ++count;
    }
    if (count == 0)
        return fail(file.getFullPathName() + ": the stored plug-in state holds no parameters");
    return 0;
}
