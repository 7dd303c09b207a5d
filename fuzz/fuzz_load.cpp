// libFuzzer target: arbitrary bytes through the loader alone (chunk walk, mesh and material
// readers, derived geometry on the loader's threads), read from memory, with the store's
// invariants checked afterwards. No writers: this is the fast, deep look at the reader.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trivert;
    using namespace trivert::fuzzing;
    FreshStore store;
    CollectingPlatform platform;
    Load3dsFromMemory(*store, platform, {data, size});
    if (std::string p = CheckStore(*store); !p.empty()) Fail("fuzz_load", p);
    if (platform.errors.size() > 1) Fail("fuzz_load", "more than one error box for one load");
    // A complete load counts every object in the totals and the list.
    if (platform.errors.empty()) {
        long long vertices = 0, faces = 0;
        for (int i = 0; i < store->ObjectCount; ++i) {
            const MeshObject& o = store->Objects[i];
            if (store->Rows[i].Vertices != o.NumVertex || store->Rows[i].Faces != o.NumFaces)
                Fail("fuzz_load", "object " + std::to_string(i) + ": list row disagrees with the object");
            vertices += o.NumVertex;
            faces += o.NumFaces;
        }
        if (vertices != store->TotalVertices || faces != store->TotalFaces) Fail("fuzz_load", "wrong totals");
    }
    return 0;
}
