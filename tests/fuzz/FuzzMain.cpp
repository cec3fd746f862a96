// libFuzzer entry; KARUN_FUZZ_ENTRY names the target function this executable drives.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return karun::fuzz::KARUN_FUZZ_ENTRY(data, size);
}
