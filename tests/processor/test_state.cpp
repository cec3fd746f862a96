/*
 * Saves processor state to binary blobs and restores it, into the same instance and into new ones,
 * comparing parameter values, program index, sound name and rendered audio. Valid blobs come from
 * getStateInformation() or from XML text through JUCE's own writer; damaged ones are put together
 * byte by byte. Where a restore has to win over live values, the test first moves the instance
 * away from what was saved, so that a restore which does nothing fails.
 */
#include "ProcessorFixture.h"

#include <cstring>
#include <vector>

namespace
{
// JUCE writes the header here, so only the XML content is under test. Text that does not parse
// gives an empty block.
juce::MemoryBlock blobFromXml(const juce::String& xmlText)
{
    juce::MemoryBlock block;
    auto xml = juce::parseXML(xmlText);
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary(*xml, block);
    return block;
}

// The header bytes are taken as they are and never checked against the text, so a test can state a
// length that disagrees with the data.
juce::MemoryBlock rawBlob(std::initializer_list<juce::uint8> header, const juce::String& text = {})
{
    juce::MemoryBlock block;
    for (auto b : header)
        block.append(&b, 1);
    // The byte count leaves out the terminating zero, so a blob made here ends with the last
    // character of the text.
    block.append(text.toRawUTF8(), text.getNumBytesAsUTF8());
    return block;
}

// Values in table order and in each parameter's own units, unlike hostValues() below, which reads
// the 0 to 1 values a host sees.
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
    // A point 30 % up each range differs from both ends; master, from -24 to 6, lands at about
    // -15.
    for (const auto& paramRow : paramSpecs())
        set(paramRow.id, paramRow.min + (paramRow.max - paramRow.min) * 0.3f);
    // Only the index is set, so the values written by the loop stay in place.
    processor->presets.current = 42;

    juce::MemoryBlock blob;
    processor->getStateInformation(blob);
    // The frame takes nine bytes: four of magic, four of length and a closing zero. This stops the
    // test before the read at offset 4 could leave the block.
    ASSERT_GT(blob.getSize(), 9u);
    juce::uint32 length = 0;
    std::memcpy(&length, static_cast<const char*>(blob.getData()) + 4, 4);
    // The length is stored little-endian and counts the XML text alone: a blob of 500 bytes holds
    // 491.
    EXPECT_EQ(juce::ByteOrder::swapIfBigEndian(length), blob.getSize() - 9);
    EXPECT_EQ(std::memcmp(blob.getData(), "VC2!", 4), 0);

    KarunAudioProcessor restored;
    restored.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(restored.getCurrentProgram(), 42);
    // Compared exactly, so the text form of a value must not lose a single bit of the float.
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
    // The default of -1 tells a missing attribute from a stored index of 0.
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
    // 250 stops at the last program, 199, and -3 at 0. A missing index reads as 0 instead of
    // keeping the live one.
    const Case cases[] = {
        { "presetIndex=\"250\"", 199 }, { "presetIndex=\"-3\"", 0 }, { "", 0 }, { "presetIndex=\"7\"", 7 }
    };
    for (const auto& c : cases)
    {
        // No case expects 5, so a restore that leaves the index alone fails in each of them.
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
    // The root tag is in lower case here, while the processor itself writes PARAMETERS.
    const auto blob =
        blobFromXml("<parameters presetIndex=\"3\"><PARAM id=\"l1_tune\" value=\"40.0\"/>"
                    "<PARAM id=\"l2_decay\" value=\"nan\"/><PARAM id=\"l3_tune\" value=\"inf\"/></parameters>");
    // Read before the restore, because the nan row must leave this parameter wherever it was.
    const float l2Decay = raw("l2_decay");
    processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(processor->getCurrentProgram(), 3);
    EXPECT_NEAR(raw("l1_tune"), 40.0f, 1e-4f);
    EXPECT_NEAR(raw("l2_tune"), 300.0f, 1e-3f); // not in the blob: unchanged
    EXPECT_EQ(raw("l2_decay"), l2Decay);        // not finite: unchanged
    // Any finite value will do for the inf row; the test does not pin which one.
    EXPECT_TRUE(std::isfinite(raw("l3_tune")));
    EXPECT_TRUE(std::isfinite(processor->getEngineParams().layers[2].tune));
}

// A state saved before the velocity rows existed holds none of them: they read as 0, whatever the
// instance had, while a missing older row still keeps its live value.
TEST_F(ProcessorTest, AStateFromBeforeTheVelocityRowsReadsThemAsZero)
{
    set("l1_tune", 40.0f);
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_NE(xml, nullptr);
    // The rows are cut out of a real save. l2_tune goes as well, to stand for an older row that is
    // missing.
    for (const char* id : { "vel_level", "vel_punch", "l2_tune" })
        if (auto* child = xml->getChildByAttribute("id", id))
            xml->removeChildElement(child, true);
    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary(*xml, old);

    set("l1_tune", 70.0f);
    set("l2_tune", 300.0f);
    set("vel_level", 0.7f);
    set("vel_punch", 0.4f);
    processor->setStateInformation(old.getData(), static_cast<int>(old.getSize()));
    // Both rows were moved off 0 just before the restore, so the zeros can only come from it. In
    // the same way l1_tune going from 70 back to 40 proves that the blob was applied.
    EXPECT_EQ(raw("vel_level"), 0.0f);
    EXPECT_EQ(raw("vel_punch"), 0.0f);
    EXPECT_NEAR(raw("l1_tune"), 40.0f, 1e-4f);
    EXPECT_NEAR(raw("l2_tune"), 300.0f, 1e-3f);
}

TEST_F(ProcessorTest, BrokenBlobsChangeNothing)
{
    set("l1_tune", 66.0f);
    processor->presets.current = 9;
    // The reference for all cases. They run on one instance without a reset, so a change made by
    // one of them would show up at once.
    const auto before = allValues(*processor);

    juce::MemoryBlock good =
        blobFromXml("<PARAMETERS presetIndex=\"1\"><PARAM id=\"l1_tune\" value=\"40\"/></PARAMETERS>");
    juce::MemoryBlock wrongMagic = good;
    // One byte differs from a good blob, so the magic is the only ground for refusing it.
    static_cast<char*>(wrongMagic.getData())[0] = 'X';

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    // The first four bytes spell the magic "VC2!", and the next four are the length, low byte
    // first: four times 0xff reads as -1 when signed, and 10, 0, 0, 0 as 10. The wrong root case
    // carries a valid index and row, which must not get through.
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
    // The length bytes read as 0x1000, which is 4096 and far more than the text holds, so the
    // reader has to stop at the end of the data.
    const auto blob = rawBlob({ 0x56, 0x43, 0x32, 0x21, 0x00, 0x10, 0x00, 0x00 }, text);
    processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(processor->getCurrentProgram(), 4);
    EXPECT_NEAR(raw("l1_tune"), 41.0f, 1e-4f);
}

namespace
{
// The 0 to 1 values may lie between the steps of a switch: l1_mute can report 0.25 to the host
// while the engine sees it as off.
std::vector<float> hostValues(KarunAudioProcessor& p)
{
    std::vector<float> values;
    for (const auto& paramRow : paramSpecs())
        values.push_back(p.apvts.getParameter(paramRow.id)->getValue());
    return values;
}

// Sets every parameter to a host value: switches and the choice to the given fraction, each
// continuous parameter to a random one.
void setHostValues(KarunAudioProcessor& p, float discrete, juce::Random& random)
{
    for (const auto& paramRow : paramSpecs())
        p.apvts.getParameter(paramRow.id)
            ->setValueNotifyingHost(paramRow.kind == ParamKind::Float ? random.nextFloat() : discrete);
}

// One kick through a fresh engine: what a parameter record sounds like.
std::vector<float> renderKick(const EngineParams& params)
{
    // About 85 ms at 48 kHz.
    constexpr int kSamples = 4096;
    // A new engine for each call keeps the tail of an earlier kick out of the result, so equal
    // records give equal samples.
    KickEngine engine;
    engine.prepare(48000.0);
    std::vector<float> left(kSamples), right(kSamples);
    const TriggerEvent event { 0, 36 };
    engine.render(left.data(), right.data(), kSamples, params, &event, 1, nullptr);
    // The right channel goes behind the left, so one vector comparison covers both.
    left.insert(left.end(), right.begin(), right.end());
    return left;
}
} // namespace

TEST_F(ProcessorTest, RestoreGivesTheHostBackExactlyWhatItSawAtTheSave)
{
    // Disturbances that round to the same step as the saved fraction are the ones JUCE skips.
    struct Case
    {
        float saved;
        float disturbed;
    };
    // For a switch, 0.3 and 0.2 both round to off, and 0.7 and 0.9 both to on; the other pairs
    // cross the middle. The choice has steps 0 to 3, so 0.3 and 0.2 both give step 1, while 0.7
    // gives 2 and 0.9 gives 3.
    const Case cases[] = { { 0.3f, 0.2f }, { 0.3f, 0.7f }, { 0.7f, 0.9f }, { 0.7f, 0.3f }, { 0.45f, 0.55f } };
    // The fixed seed makes a failure repeatable.
    juce::Random random(1234);
    for (const auto& c : cases)
    {
        setHostValues(*processor, c.saved, random);
        const auto saved = hostValues(*processor);
        const auto savedSound = renderKick(processor->getEngineParams());
        juce::MemoryBlock blob;
        processor->getStateInformation(blob);

        // The generator runs on from the first call, so the continuous parameters move to new
        // random values too.
        setHostValues(*processor, c.disturbed, random);
        processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        KarunAudioProcessor reopened;
        reopened.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));

        // The disturbed instance shows that live values are overwritten, the new one that the blob
        // is enough by itself.
        for (auto* p : { processor.get(), &reopened })
        {
            const auto restored = hostValues(*p);
            for (size_t i = 0; i < saved.size(); ++i)
                EXPECT_NEAR(restored[i], saved[i], 1e-6f) << paramSpecs()[i].id << " saved at " << c.saved;
            EXPECT_EQ(renderKick(p->getEngineParams()), savedSound) << c.saved << " -> " << c.disturbed;
        }
    }
}

TEST_F(ProcessorTest, SwitchesRestoreToTheSavedStepWhereTheExactValueIsMissingOrStale)
{
    // Older saves carry no hostValue; an older version may have left one that no longer matches.
    struct Case
    {
        const char* hostValue;
        float expected;
    };
    // The saved step is 0. A hostValue of 0.8 rounds to 1 and contradicts it, and nan, -0.2 and
    // "oops" are no usable fractions, so all of them fall back to 0. Only 0.25 rounds to 0 and is
    // given back exactly.
    const Case cases[] = { { "", 0.0f },
                           { "hostValue=\"0.8\"", 0.0f },
                           { "hostValue=\"nan\"", 0.0f },
                           { "hostValue=\"-0.2\"", 0.0f },
                           { "hostValue=\"oops\"", 0.0f },
                           { "hostValue=\"0.25\"", 0.25f } };
    for (const auto& c : cases)
    {
        // 0.3 is already on the saved step, so a restore that compares steps only would leave 0.3
        // standing instead of the expected value.
        param("l1_mute").setValueNotifyingHost(0.3f);
        const auto blob = blobFromXml(juce::String("<PARAMETERS><PARAM id=\"l1_mute\" value=\"0\" ") + c.hostValue +
                                      "/></PARAMETERS>");
        processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        EXPECT_EQ(param("l1_mute").getValue(), c.expected) << c.hostValue;
        EXPECT_FALSE(processor->getEngineParams().layers[0].mute) << c.hostValue;
        // hostValue belongs to the saved form only and must not stay behind in the live tree.
        EXPECT_FALSE(processor->apvts.state.getChildWithProperty("id", "l1_mute").hasProperty("hostValue"));
    }
}

// A deleted user preset's sound keeps its name across a reload, as the display showed it before.
TEST_F(ProcessorTest, TheNameOfASoundNoLongerStoredSurvivesAReload)
{
    set("l1_tune", 61.0f);
    processor->presets.storeToSlot(4, "DEEP ONE");
    // Clearing the slot leaves the sound in place but takes away its stored preset, which is when
    // unstoredName() answers.
    processor->presets.clearSlot(4);
    ASSERT_EQ(processor->presets.unstoredName(), "DEEP ONE");

    juce::MemoryBlock blob;
    processor->getStateInformation(blob);
    KarunAudioProcessor reopened;
    reopened.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(reopened.presets.unstoredName(), "DEEP ONE");
    EXPECT_FALSE(reopened.presets.soundIsEdited()) << "the restored sound is the one the name stands for";
    EXPECT_NEAR(reopened.apvts.getRawParameterValue("l1_tune")->load(), 61.0f, 1e-4f);
    EXPECT_FALSE(reopened.apvts.state.hasProperty("unstoredName")) << "the live tree holds parameters only";

    // Saved again from there, and then gone once a preset is chosen.
    juce::MemoryBlock again;
    reopened.getStateInformation(again);
    KarunAudioProcessor third;
    third.setStateInformation(again.getData(), static_cast<int>(again.getSize()));
    EXPECT_EQ(third.presets.unstoredName(), "DEEP ONE");
    third.setCurrentProgram(2);
    juce::MemoryBlock chosen;
    third.getStateInformation(chosen);
    auto xml = juce::AudioProcessor::getXmlFromBinary(chosen.getData(), static_cast<int>(chosen.getSize()));
    ASSERT_NE(xml, nullptr);
    // With a program chosen the attribute is left out altogether, not written as an empty string.
    EXPECT_FALSE(xml->hasAttribute("unstoredName"));
    KarunAudioProcessor fourth;
    fourth.setStateInformation(chosen.getData(), static_cast<int>(chosen.getSize()));
    EXPECT_EQ(fourth.presets.unstoredName(), "");
    EXPECT_EQ(fourth.getCurrentProgram(), 2);
}

TEST_F(ProcessorTest, AStoredNameIsReadAsAPresetNameOrIgnored)
{
    struct Case
    {
        const char* attribute;
        const char* expected; // empty: the caption names the program
    };
    // Blanks alone count as no name, lower case becomes upper case, and the entities decode to
    // <>&, of which nothing is kept. The last name has 30 characters and is cut to 24, ending at
    // X.
    const Case cases[] = {
        { "", "" },
        { "unstoredName=\"\"", "" },
        { "unstoredName=\"   \"", "" },
        { "unstoredName=\"my kick\"", "MY KICK" },
        { "unstoredName=\"&lt;&gt;&amp;\"", "" },
        { "unstoredName=\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\"", "ABCDEFGHIJKLMNOPQRSTUVWX" },
    };
    for (const auto& c : cases)
    {
        const auto blob = blobFromXml(juce::String("<PARAMETERS presetIndex=\"7\" ") + c.attribute + "/>");
        processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        // All cases share one processor, so the entity case, which follows "MY KICK", also shows
        // that a refused name clears the one before it.
        EXPECT_EQ(processor->presets.unstoredName(), c.expected) << c.attribute;
        // A name that is refused must not take the rest of the state down with it.
        EXPECT_EQ(processor->getCurrentProgram(), 7) << c.attribute;
    }
}
