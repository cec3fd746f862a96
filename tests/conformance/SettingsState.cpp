// Prints the parameters of the plug-in state that the standalone app stored in its settings file,
// one "id value" line each, so that shell tests can check what a run left behind.
// Usage: karun_settings_state <settings file>
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
int fail(const juce::String& message)
{
    std::cerr << "karun_settings_state: " << message << std::endl;
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return fail("usage: karun_settings_state <settings file>");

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
