// The libFuzzer entry of one fuzzer: MORVEL_FUZZ_HARNESS names the harness it runs.
#include <cstddef>
#include <cstdint>

#include "fuzz/harnesses.h"

#ifndef MORVEL_FUZZ_HARNESS
#error "MORVEL_FUZZ_HARNESS must name a harness function"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return MORVEL_FUZZ_HARNESS(data, size);
}
