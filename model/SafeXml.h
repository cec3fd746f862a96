#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace karun
{
// XML that arrives from outside the program (the host's state blob, preset and bank files, the
// shared user bank) is parsed here. JUCE's parser recurses once per nesting level, follows
// external entities into whatever file or device they name, loops forever on a processing
// instruction inside an element, and keeps attributes in lists that later lookups walk from
// the start. So only text is parsed, never a file through its input source, and a document
// counts as unreadable when it has a DTD, a processing instruction after its root element
// starts, a character reference to a character XML does not allow, or more elements or
// attributes than any document of ours.
constexpr int kMaxXmlElements = 1024;        // a full bank holds 101; bounds the nesting too
constexpr int kMaxXmlAttributes = 128;       // on one element; ours carry one per parameter plus two
constexpr int kMaxXmlAttributesTotal = 8192; // a full bank holds about 6400

// `size` bytes of UTF-8 as a string, each byte that is not part of a well-formed sequence
// replaced by U+FFFD. JUCE copies malformed sequences into its strings as they are, and its
// decoder then reads past the end of the string's buffer wherever one is cut short.
juce::String stringFromUntrustedUtf8(const void* data, size_t size);

// The document element of `text`, or null when it is not readable XML within the limits.
std::unique_ptr<juce::XmlElement> parseXmlSafely(const juce::String& text);

// The same for the whole content of `file`: UTF-8, or UTF-16 with a byte-order mark.
std::unique_ptr<juce::XmlElement> parseXmlFileSafely(const juce::File& file);

// JUCE's String::getDoubleValue and getIntValue accumulate exponents and digit runs in a signed
// int, which overflows (undefined behaviour) on text such as "1e99999999999". These read the
// same numbers as JUCE does, with the exponent limited to four digits (beyond which a double is
// 0 or infinite anyway) and the integer saturated at the int range.
double readDoubleSafely(const juce::String& text);
int readIntSafely(const juce::String& text);
} // namespace karun
