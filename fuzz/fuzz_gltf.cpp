// libFuzzer target: glTF 2.0 files through the reader that fills the store, from
// memory, with the store's invariants checked afterwards. A binary file (.glb) is the whole
// input; JSON text ends at the first zero byte, and what follows is every buffer it names.
#include <cstdint>

#include "fuzz/FuzzImport.h"
#include "load/LoadScene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trivert;
    using namespace trivert::fuzzing;
    const SplitInput input = SplitGltf({data, size});
    FreshStore store;
    const IoResult result = LoadGltfFromMemory(*store, input.model, SideFileOf(input));
    CheckLoad("fuzz_gltf", *store, result);
    return 0;
}
