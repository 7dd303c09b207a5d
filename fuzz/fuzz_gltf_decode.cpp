// libFuzzer target: raw bytes through the Draco and meshopt decoders of compressed glTF
// geometry, with what the glTF file would say about them taken from the first bytes
// (tests/support/CompressedInput.h). Reaches the decoders' checks far faster than whole files.
#include <cstdint>

#include "fuzz/FuzzCommon.h"
#include "tests/support/CompressedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem = trivert::fuzzing::DecodeCompressedInput({data, size});
    if (!problem.empty()) trivert::fuzzing::Fail("fuzz_gltf_decode", problem);
    return 0;
}
