// libFuzzer target: Wavefront OBJ text (and, after a zero byte, the .mtl file it names)
// through the OBJ parser and the reader that fills the store, from memory, with the store's
// invariants checked afterwards.
#include <cstdint>

#include "fuzz/FuzzImport.h"
#include "load/LoadScene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trivert;
    using namespace trivert::fuzzing;
    const SplitInput input = Split({data, size});
    FreshStore store;
    const IoResult result = LoadObjFromMemory(*store, input.model, SideFileOf(input));
    CheckLoad("fuzz_obj", *store, result);
    return 0;
}
