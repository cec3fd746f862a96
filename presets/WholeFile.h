#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace karun
{
// Replaces `target` with `size` bytes, whole or not at all. The bytes go into a hidden temporary file
// beside it (".NAME-XXXXXXXX.part"), which is renamed over `target` only once every byte is on the
// disk; on any failure the temporary file is removed and `target`, if there was one, stays as it was.
// Refuses a folder or anything else that is no plain file (a device, a pipe). The error message is the
// reason alone, in lower case: "permission denied", "no space left on device".
juce::Result writeWholeFile(const juce::File& target, const void* data, std::size_t size);

// `document` in JUCE's default text format, written as writeWholeFile does.
juce::Result writeWholeXmlFile(const juce::File& target, const juce::XmlElement& document);
} // namespace karun
