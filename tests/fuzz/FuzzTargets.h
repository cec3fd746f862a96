#pragma once

#include <cstddef>
#include <cstdint>

// Entry points shared by the libFuzzer executables, the regression replay driver and the
// hostile-input tests. Each takes one input, feeds it to the product and checks what must hold
// afterwards; a broken invariant aborts, so the fuzzer, the replay driver and a test all see it.
namespace karun::fuzz
{
using Target = int (*)(const uint8_t* data, size_t size);

// setStateInformation with the bytes as the host's blob.
int stateBlob(const uint8_t* data, size_t size);

// The bytes as a ".karunpreset" file in the preset folder, then importPresetFile.
int presetFile(const uint8_t* data, size_t size);

// The bytes as a ".karunbank" file in the preset folder, then importBankFile.
int bankFile(const uint8_t* data, size_t size);

// The bytes parsed as the product parses XML, then parseValueAttributes on the root.
int valueAttributes(const uint8_t* data, size_t size);

// The entry point named like the corpus folder ("state_blob", "preset_file", "bank_file",
// "value_attributes"), or null.
Target findTarget(const char* name);
} // namespace karun::fuzz
