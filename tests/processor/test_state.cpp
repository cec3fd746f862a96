#include "ProcessorFixture.h"

#include <cstring>

namespace
{
juce::MemoryBlock blobFromXml(const juce::String& xmlText)
{
    juce::MemoryBlock block;
    auto xml = juce::parseXML(xmlText);
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary(*xml, block);
    return block;
}

juce::MemoryBlock rawBlob(std::initializer_list<juce::uint8> header, const juce::String& text = {})
{
    juce::MemoryBlock block;
    for (auto b : header)
        block.append(&b, 1);
    block.append(text.toRawUTF8(), text.getNumBytesAsUTF8());
    return block;
}

std::vector<float> allValues(KarunAudioProcessor& p)
{
    std::vector<float> values;
    for (const auto& paramRow : paramSpecs())
        values.push_back(p.apvts.getRawParameterValue(paramRow.id)->load());
    return values;
}
} // namespace

TEST_F(ProcessorTest, StateRoundTripsEveryParameterAndTheProgram)
{
    for (const auto& paramRow : paramSpecs())
        set(paramRow.id, paramRow.min + (paramRow.max - paramRow.min) * 0.3f);
    processor->presets.current = 42;

    juce::MemoryBlock blob;
    processor->getStateInformation(blob);
    ASSERT_GT(blob.getSize(), 9u);
    juce::uint32 length = 0;
    std::memcpy(&length, static_cast<const char*>(blob.getData()) + 4, 4);
    EXPECT_EQ(juce::ByteOrder::swapIfBigEndian(length), blob.getSize() - 9);
    EXPECT_EQ(std::memcmp(blob.getData(), "VC2!", 4), 0);

    KarunAudioProcessor restored;
    restored.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(restored.getCurrentProgram(), 42);
    EXPECT_EQ(allValues(restored), allValues(*processor));
}

TEST_F(ProcessorTest, StateKeepsTheLiveTreeFreeOfSavedProperties)
{
    juce::MemoryBlock blob;
    processor->getStateInformation(blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PARAMETERS");
    EXPECT_EQ(xml->getIntAttribute("stateVersion"), 1);
    EXPECT_EQ(xml->getIntAttribute("presetIndex", -1), 0);
    EXPECT_EQ(xml->getNumChildElements(), kNumParams);
}

TEST_F(ProcessorTest, PresetIndexIsClampedOnRestore)
{
    struct Case
    {
        const char* attribute;
        int expected;
    };
    const Case cases[] = {
        { "presetIndex=\"250\"", 199 }, { "presetIndex=\"-3\"", 0 }, { "", 0 }, { "presetIndex=\"7\"", 7 }
    };
    for (const auto& c : cases)
    {
        processor->presets.current = 5;
        const auto blob = blobFromXml(juce::String("<PARAMETERS ") + c.attribute + "/>");
        processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        EXPECT_EQ(processor->getCurrentProgram(), c.expected) << c.attribute;
    }
}

TEST_F(ProcessorTest, RestoreAcceptsOtherCaseAndPartialStates)
{
    set("l1_tune", 70.0f);
    set("l2_tune", 300.0f);
    const auto blob =
        blobFromXml("<parameters presetIndex=\"3\"><PARAM id=\"l1_tune\" value=\"40.0\"/>"
                    "<PARAM id=\"l2_decay\" value=\"nan\"/><PARAM id=\"l3_tune\" value=\"inf\"/></parameters>");
    const float l2Decay = raw("l2_decay");
    processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(processor->getCurrentProgram(), 3);
    EXPECT_NEAR(raw("l1_tune"), 40.0f, 1e-4f);
    EXPECT_NEAR(raw("l2_tune"), 300.0f, 1e-3f); // not in the blob: unchanged
    EXPECT_EQ(raw("l2_decay"), l2Decay);        // not finite: unchanged
    EXPECT_TRUE(std::isfinite(raw("l3_tune")));
    EXPECT_TRUE(std::isfinite(processor->getEngineParams().layers[2].tune));
}

TEST_F(ProcessorTest, BrokenBlobsChangeNothing)
{
    set("l1_tune", 66.0f);
    processor->presets.current = 9;
    const auto before = allValues(*processor);

    juce::MemoryBlock good =
        blobFromXml("<PARAMETERS presetIndex=\"1\"><PARAM id=\"l1_tune\" value=\"40\"/></PARAMETERS>");
    juce::MemoryBlock wrongMagic = good;
    static_cast<char*>(wrongMagic.getData())[0] = 'X';

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    const Case cases[] = {
        { "eight bytes", rawBlob({ 0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0 }) },
        { "wrong magic", wrongMagic },
        { "zero length", rawBlob({ 0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0 }, "<PARAMETERS/>") },
        { "negative length", rawBlob({ 0x56, 0x43, 0x32, 0x21, 0xff, 0xff, 0xff, 0xff }, "<PARAMETERS/>") },
        { "not xml", rawBlob({ 0x56, 0x43, 0x32, 0x21, 10, 0, 0, 0 }, "<<<nonsense") },
        { "wrong root", blobFromXml("<OTHER presetIndex=\"3\"><PARAM id=\"l1_tune\" value=\"40\"/></OTHER>") },
        { "empty", juce::MemoryBlock() },
    };
    for (const auto& c : cases)
    {
        processor->setStateInformation(c.blob.getData(), static_cast<int>(c.blob.getSize()));
        EXPECT_EQ(allValues(*processor), before) << c.what;
        EXPECT_EQ(processor->getCurrentProgram(), 9) << c.what;
    }
}

TEST_F(ProcessorTest, LengthFieldLargerThanTheDataStillRestores)
{
    const juce::String text = "<PARAMETERS presetIndex=\"4\"><PARAM id=\"l1_tune\" value=\"41\"/></PARAMETERS>";
    const auto blob = rawBlob({ 0x56, 0x43, 0x32, 0x21, 0x00, 0x10, 0x00, 0x00 }, text);
    processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(processor->getCurrentProgram(), 4);
    EXPECT_NEAR(raw("l1_tune"), 41.0f, 1e-4f);
}
