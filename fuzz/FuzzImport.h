// What the OBJ and glTF targets share: the checks of the store a load leaves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzCommon.h"
#include "scene/IoResult.h"
#include "scene/StoreQueries.h"
#include "tests/support/SplitInput.h"

namespace trivert::fuzzing {

// The store's invariants, the rows and totals of a complete load, and faces that name
// vertices the object holds (the readers never store any other).
inline void CheckLoad(const char* target, const SceneStore& store, const IoResult& result) {
    if (std::string p = CheckStore(store); !p.empty()) Fail(target, p);
    if (!result.Ok()) {
        if (*result.Message() == '\0') Fail(target, "a failed load without a message");
        if (store.ObjectCount != 0) Fail(target, "a failed load left objects");
        return;
    }
    long long vertices = 0, faces = 0;
    for (int i = 0; i < store.ObjectCount; ++i) {
        const MeshObject& o = store.Objects[i];
        if (store.Rows[i].Vertices != o.NumVertex || store.Rows[i].Faces != o.NumFaces)
            Fail(target, "object " + std::to_string(i) + ": list row disagrees with the object");
        for (int f = 0; f < UsableFaceCount(o); ++f)
            if (!CornersBelow(o.Faces[f], UsableVertexCount(o)))
                Fail(target, "a face names a vertex beyond its object");
        vertices += o.NumVertex;
        faces += o.NumFaces;
    }
    if (vertices != store.TotalVertices || faces != store.TotalFaces) Fail(target, "wrong totals");
}

}  // namespace trivert::fuzzing
