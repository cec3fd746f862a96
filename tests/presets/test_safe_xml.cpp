#include "model/SafeXml.h"

#include <gtest/gtest.h>

using namespace karun;

// What the parser is handed from outside: only documents JUCE reads within bounds pass. Entities:
// the five predefined ones (as JUCE reads them, in any case) and legal character references.
TEST(SafeXml, TakesOnlyEntitiesThatNeedNoDefinition)
{
    struct Case
    {
        const char* text;
        bool parses;
    };
    const Case cases[] = {
        { R"(<P a="x &amp; &lt;&gt; &quot;&apos; &#x57; &#65;"/>)", true },
        { R"(<P a="&AMP;"/>)", true },
        { "<P>fish &amp; chips</P>", true },
        { R"(<P a="&nbsp;"/>)", false },
        { "<P>&unknown;</P>", false },
        { "<P>a & b</P>", false },
        { "<P>&amp</P>", false },
        // An unknown entity that begins with '<' is parsed again as markup, cut at its ';'.
        { "<P>\xef\xbf\xbd;r&<r>\xef\xbf\xbd"
          "b&#x57;\"#x57;\"=\"1 4;fixed_note\"/>",
          false },
        { "<P>&#0;</P>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseXmlSafely(juce::String::fromUTF8(c.text)) != nullptr, c.parses) << c.text;
}
