// Inputs that a fuzzer does not reach in bounded time: documents too large, too deep or too
// regular to grow from the seeds. Each goes through every target, whose own checks decide.
#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// name picks both the target in findTarget and the corpus folder in seeds, so it must match the
// two; label only names the test.
struct TargetCase
{
    const char* name;
    const char* label;
    const char* rootTag;
    const char* childTag;
};

const TargetCase kTargets[] = { { "state_blob", "StateBlob", "PARAMETERS", "PARAM" },
                                { "preset_file", "PresetFile", "KarunPreset", "Preset" },
                                { "bank_file", "BankFile", "KarunUserBank", "Preset" },
                                { "value_attributes", "ValueAttributes", "Preset", "Preset" } };

constexpr uint32_t kStateMagic = 0x21324356; // "VC2!" little-endian
constexpr size_t kDeepLevels = 1000000;
constexpr size_t kHugeAttributeCount = 1000000;
constexpr size_t kFiftyMegabytes = 50u * 1024u * 1024u;
constexpr int kEntityLevels = 10;
constexpr int kEntityFanOut = 10;
constexpr size_t kTruncationSteps = 64;

// Text documents travel as files; the host's state wraps the same text in its binary header.
Bytes asInput(const TargetCase& target, const std::string& text)
{
    Bytes bytes;
    if (std::string(target.name) == "state_blob")
    {
        // Both words go out lowest byte first, whatever the byte order of the machine: a text of
        // 300 bytes gets the length bytes 2c 01 00 00. With the trailing zero the blob is 9 bytes
        // longer than its text.
        const auto length = static_cast<uint32_t>(text.size());
        for (const uint32_t word : { kStateMagic, length })
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<uint8_t>(word >> shift));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return bytes;
    }
    return Bytes(text.begin(), text.end());
}

void feed(const TargetCase& target, const Bytes& bytes)
{
    SCOPED_TRACE(target.name);
    // A broken check aborts the process inside the target, so there is no result to assert on
    // here.
    karun::fuzz::findTarget(target.name)(bytes.data(), bytes.size());
}

std::vector<Bytes> seeds(const TargetCase& target)
{
    std::vector<Bytes> found;
    const auto folder = std::filesystem::path(KARUN_FUZZ_CORPUS_DIR) / target.name;
    // Only the folder itself is read, not its subfolders, and in no particular order. A missing
    // folder throws, which fails the test, while an empty one yields no seeds.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        found.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return found;
}

class HostileInput : public ::testing::TestWithParam<TargetCase>
{
};

std::string openRoot(const TargetCase& t)
{
    return std::string("<") + t.rootTag + ">";
}
} // namespace

TEST_P(HostileInput, DeepNestingOpenAndClosed)
{
    const auto& t = GetParam();
    std::string open;
    const std::string level = std::string("<") + t.childTag + " slot=\"1\" id=\"master\" value=\"1\">";
    open.reserve(level.size() * kDeepLevels);
    for (size_t i = 0; i < kDeepLevels; ++i)
        open += level;
    // No level is closed, so the input ends while a million elements are still open.
    feed(t, asInput(t, openRoot(t) + open));

    // The same tree properly closed: a parser that accepts it must also be able to walk and
    // destroy a tree this deep.
    std::string closed = openRoot(t) + open;
    const std::string close = std::string("</") + t.childTag + ">";
    for (size_t i = 0; i < kDeepLevels; ++i)
        closed += close;
    closed += std::string("</") + t.rootTag + ">";
    feed(t, asInput(t, closed));
}

TEST_P(HostileInput, EntitiesThatExpandExponentiallyOrForever)
{
    const auto& t = GetParam();
    // Each level names the one below it ten times, so e9 would expand to 10^9 copies of "lol",
    // about 3 GB, from a document of less than a kilobyte.
    std::string laughs = "<!DOCTYPE x [<!ENTITY e0 \"lol\">";
    for (int level = 1; level < kEntityLevels; ++level)
    {
        laughs += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < kEntityFanOut; ++i)
            laughs += "&e" + std::to_string(level - 1) + ";";
        laughs += "\">";
    }
    laughs += "]>";
    // The entity stands in a name and in a parameter value, on the root and on a child, so either
    // element can trigger the expansion.
    const std::string use = std::string(" name=\"&e") + std::to_string(kEntityLevels - 1) + ";\" p_master=\"&e" +
                            std::to_string(kEntityLevels - 1) + ";\"";
    feed(t, asInput(t, laughs + "<" + t.rootTag + use + ">" + "<" + t.childTag + " slot=\"0\"" + use + "/></" +
                           t.rootTag + ">"));

    // Entity a contains itself twice, and b and c name each other, so expansion without a limit
    // would never end.
    const std::string selfReference = "<!DOCTYPE x [<!ENTITY a \"&a;&a;\"><!ENTITY b \"&c;\"><!ENTITY c \"&b;\">]>";
    feed(t, asInput(t, selfReference + "<" + t.rootTag + " name=\"&a;&b;\" p_master=\"&c;\"/>"));

    // An external entity must not make the parser read a device that never ends.
    const std::string external = "<!DOCTYPE x SYSTEM \"/dev/zero\">";
    feed(t, asInput(t, external + "<" + t.rootTag + " name=\"&z;\"><" + t.childTag +
                           " slot=\"0\" name=\"&z;\" p_master=\"&z;\"/></" + t.rootTag + ">"));
    // Here a parameter entity pulls the device in while the DTD is still being read, before the
    // root element begins.
    const std::string parameterEntity = "<!DOCTYPE x [<!ENTITY % p SYSTEM \"/dev/zero\"> %p; <!ENTITY z \"1\">]>";
    feed(t, asInput(t, parameterEntity + "<" + t.rootTag + " name=\"&z;\"/>"));
}

TEST_P(HostileInput, HugeAttributeCounts)
{
    const auto& t = GetParam();
    // known repeats one attribute name a million times with values from 0 to 99; unknown holds a
    // million different names, p_x0 to p_x999999.
    std::string known = "<" + std::string(t.rootTag) + " name=\"MANY\"";
    std::string unknown = known;
    known.reserve(kHugeAttributeCount * 20);
    unknown.reserve(kHugeAttributeCount * 20);
    for (size_t i = 0; i < kHugeAttributeCount; ++i)
    {
        known += " p_l1_tune=\"" + std::to_string(i % 100) + "\"";
        unknown += " p_x" + std::to_string(i) + "=\"1\"";
    }
    for (auto* text : { &known, &unknown })
    {
        feed(t, asInput(t, *text + "/>"));
        // From its first space on, the text holds only attributes, so the same list moves from the
        // root to a child.
        feed(t, asInput(t, openRoot(t) + "<" + t.childTag + " slot=\"4\"" + text->substr(text->find(' ')) + "/></" +
                               t.rootTag + ">"));
    }
}

TEST_P(HostileInput, FiftyMegabytesOfPlausibleContent)
{
    const auto& t = GetParam();
    std::string text = openRoot(t);
    // The last element starts below the limit and may end above it; the margin spares a
    // reallocation of the whole text.
    text.reserve(kFiftyMegabytes + 4096);
    for (int n = 0; text.size() < kFiftyMegabytes; ++n)
        text += "<" + std::string(t.childTag) + " slot=\"" + std::to_string(n % 100) + "\" name=\"KICK " +
                std::to_string(n) + "\" id=\"master\" value=\"-3.0\" p_master=\"-3.0\" p_l1_tune=\"48.5\"/>\r\n";
    feed(t, asInput(t, text + "</" + t.rootTag + ">"));
    // The same bulk again, now in a single attribute value instead of many elements.
    feed(t,
         asInput(t, std::string(t.rootTag).insert(0, "<") + " name=\"" + std::string(kFiftyMegabytes, 'A') + "\"/>"));
}

TEST_P(HostileInput, EverySeedTruncated)
{
    const auto& t = GetParam();
    // Cuts at 1/64 to 63/64 of the length, never the whole seed: 640 bytes give prefixes of 10, 20
    // and so on up to 630. A seed shorter than 64 bytes gives an empty input at the first step.
    for (const auto& seed : seeds(t))
        for (size_t step = 1; step < kTruncationSteps; ++step)
            feed(t, Bytes(seed.begin(),
                          seed.begin() + static_cast<std::ptrdiff_t>(seed.size() * step / kTruncationSteps)));
}

TEST_P(HostileInput, EverySeedWithInvalidUtf8)
{
    const auto& t = GetParam();
    // A stray continuation byte, an overlong form, a cut four-byte sequence, bytes never valid.
    const std::vector<Bytes> junk = { { 0x80 }, { 0xc0, 0xaf }, { 0xf0, 0x9f }, { 0xff, 0xfe }, { 0xed, 0xa0, 0x80 } };
    for (const auto& seed : seeds(t))
    {
        for (const auto& bad : junk)
        {
            // Steps 1, 8, 15 and so on up to 57 make nine insertion points for each junk sequence.
            for (size_t step = 1; step < kTruncationSteps; step += 7)
            {
                Bytes mutated = seed;
                const auto at = static_cast<std::ptrdiff_t>(seed.size() * step / kTruncationSteps);
                // The length word of a state blob is not adjusted, so the inserted bytes also
                // shift the text against its stated length.
                mutated.insert(mutated.begin() + at, bad.begin(), bad.end());
                feed(t, mutated);
            }
            // tail puts the junk after the last byte of the seed, cut puts it in place of that
            // byte.
            Bytes tail = seed;
            tail.insert(tail.end(), bad.begin(), bad.end());
            feed(t, tail);
            Bytes cut = seed;
            if (!cut.empty())
                cut.pop_back(); // the blob's trailing zero
            cut.insert(cut.end(), bad.begin(), bad.end());
            feed(t, cut);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTargets, HostileInput, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<TargetCase>& param)
                         { return std::string(param.param.label); });
