// libFuzzer target: arbitrary bytes through the loader alone (chunk walk, mesh and material
// readers, derived geometry on the loader's threads), read from memory, with the store's
// invariants checked afterwards. No writers: this is the fast, deep look at the reader.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzCommon.h"
#include "import3ds/Load3ds.h"
#include "scene/IoResult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trivert;
    using namespace trivert::fuzzing;
    FreshStore store;
    const IoResult result = Load3dsFromMemory(*store, {data, size});
    if (std::string p = CheckStore(*store); !p.empty()) Fail("fuzz_load", p);
    if (!result.Ok() && *result.Message() == '\0') Fail("fuzz_load", "a failed load without a message");
    // A complete load counts every object in the totals and the list.
    if (result.Ok()) {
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
