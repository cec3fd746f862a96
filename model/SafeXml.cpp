#include "model/SafeXml.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace karun
{
namespace
{
constexpr char kReplacement[] = "\xef\xbf\xbd"; // U+FFFD

// The length of the well-formed UTF-8 sequence at `p` (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0.
size_t sequenceLength(const unsigned char* p, size_t available)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    else
        return 0;
    if (available < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((p[i] & 0xc0) != 0x80)
            return 0;
    return length;
}

bool startsWith(const char* p, const char* prefix)
{
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// JUCE writes whatever number a character reference names into its string, so "&#0;", "&#xD800;"
// or "&#X;" would plant malformed UTF-8 there. Only references to characters that XML allows pass.
bool isLegalCharacterReference(const char* p)
{
    constexpr int kMaxDigits = 8;
    const bool hex = *p == 'x' || *p == 'X';
    if (hex)
        ++p;
    long code = 0;
    int digits = 0;
    for (;; ++p, ++digits)
    {
        int digit = -1;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (hex && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (hex && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        if (digit < 0 || digits >= kMaxDigits)
            break;
        code = code * (hex ? 16 : 10) + digit;
    }
    if (digits == 0 || digits > kMaxDigits || *p != ';')
        return false;
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff) ||
           (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
}

// Without a DTD only the predefined entities exist. JUCE hands any other name back as its own text
// and, where that begins with '<', parses it again as markup: a string cut at the first ';', in
// which a character reference can run past the end. Such a document is not well-formed XML.
bool isPredefinedEntity(const char* p)
{
    for (const char* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        if (juce::CharPointer_UTF8(p).compareIgnoreCaseUpTo(juce::CharPointer_ASCII(name),
                                                            static_cast<int>(std::strlen(name))) == 0)
            return true;
    return false;
}

// Bounds on what JUCE's parser could make of the text, whatever it treats as tags, quotes or
// content: every '<' that may open an element counts as one, every '=' as an attribute.
bool withinLimits(const char* text)
{
    int elements = 0;
    int attributes = 0;
    int attributesSinceTag = 0;
    bool insideRoot = false;
    for (const char* p = text; *p != 0; ++p)
    {
        if (*p == '=')
        {
            if (++attributes > kMaxXmlAttributesTotal || ++attributesSinceTag > kMaxXmlAttributes)
                return false;
            continue;
        }
        if (*p == '&')
        {
            if (p[1] == '#' ? !isLegalCharacterReference(p + 2) : !isPredefinedEntity(p + 1))
                return false;
            continue;
        }
        if (*p != '<')
            continue;
        attributesSinceTag = 0;
        if (p[1] == '/')
            continue;
        if (p[1] == '?')
        {
            // After the declaration, a processing instruction followed by text sends JUCE's
            // content loop round forever.
            if (insideRoot)
                return false;
            continue;
        }
        if (p[1] == '!')
        {
            // Comments and CDATA only: no DTD, so no entity can expand into more markup.
            if (!startsWith(p, "<!--") && !startsWith(p, "<![CDATA["))
                return false;
            continue;
        }
        insideRoot = true;
        if (++elements > kMaxXmlElements)
            return false;
    }
    return true;
}
} // namespace

juce::String stringFromUntrustedUtf8(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    juce::MemoryOutputStream clean(size + 1);
    size_t runStart = 0; // valid bytes are copied in runs, not one sequence at a time
    for (size_t i = 0; i < size;)
    {
        const size_t length = sequenceLength(bytes + i, size - i);
        if (length != 0)
        {
            i += length;
            continue;
        }
        clean.write(bytes + runStart, i - runStart);
        clean.write(kReplacement, sizeof(kReplacement) - 1);
        runStart = ++i;
    }
    if (runStart == 0)
        return juce::String::fromUTF8(static_cast<const char*>(data), static_cast<int>(size));
    clean.write(bytes + runStart, size - runStart);
    return juce::String::fromUTF8(static_cast<const char*>(clean.getData()), static_cast<int>(clean.getDataSize()));
}

std::unique_ptr<juce::XmlElement> parseXmlSafely(const juce::String& text)
{
    if (!withinLimits(text.toRawUTF8()))
        return {};
    // Built from text alone, the document has no input source to resolve external entities in.
    // JUCE hands back what it read of a document cut off inside a tag, without an error; a whole
    // document ends with the close of a tag, a comment or a declaration.
    if (!text.trimEnd().endsWithChar('>'))
        return {};
    juce::XmlDocument document(text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseXmlFileSafely(const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        return {};
    const auto* bytes = static_cast<const unsigned char*>(data.getData());
    const size_t size = data.getSize();
    // UTF-16 converts to well-formed UTF-8 inside JUCE; everything else is read as UTF-8.
    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return parseXmlSafely(juce::String::createStringFromData(bytes, static_cast<int>(size)));
    const size_t bom = size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf ? 3 : 0;
    return parseXmlSafely(stringFromUntrustedUtf8(bytes + bom, size - bom));
}

double readDoubleSafely(const juce::String& text)
{
    constexpr size_t kMaxExponentDigits = 4;
    const char* raw = text.toRawUTF8();
    const size_t size = std::strlen(raw);
    size_t i = 0;
    while (i < size && (raw[i] == ' ' || (raw[i] >= '\t' && raw[i] <= '\r')))
        ++i;
    if (i < size && (raw[i] == '+' || raw[i] == '-'))
        ++i;
    while (i < size && ((raw[i] >= '0' && raw[i] <= '9') || raw[i] == '.'))
        ++i;
    if (i >= size || (raw[i] != 'e' && raw[i] != 'E'))
        return text.getDoubleValue();

    ++i;
    if (i < size && (raw[i] == '+' || raw[i] == '-'))
        ++i;
    size_t digits = i;
    while (digits < size && raw[digits] >= '0' && raw[digits] <= '9')
        ++digits;
    if (digits - i <= kMaxExponentDigits && (digits - i < 2 || raw[i] != '0'))
        return text.getDoubleValue(); // an ordinary exponent: nothing to trim

    std::string s(raw, size);
    while (i + 1 < s.size() && s[i] == '0' && s[i + 1] >= '0' && s[i + 1] <= '9')
        s.erase(i, 1); // leading zeros count for nothing
    size_t end = i;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9')
        ++end;
    if (end - i > kMaxExponentDigits)
        s.replace(i, end - i, std::string(kMaxExponentDigits, '9'));
    return juce::String(s).getDoubleValue();
}

int readIntSafely(const juce::String& text)
{
    const std::string s = text.toStdString();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long value = 0;
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        value = std::min(value * 10 + (s[i] - '0'), kLimit);
    const long long signedValue = negative ? -value : value;
    return static_cast<int>(
        std::clamp<long long>(signedValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace karun
