// The libFuzzer entry point of one target; TERVANE_FUZZ_TARGET names its body.
#include "targets/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return tervane::fuzz::TERVANE_FUZZ_TARGET(data, size);
}
