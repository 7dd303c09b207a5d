// What the OBJ and glTF targets share: the side file an input carries after its first zero
// byte, and the checks of the store a load leaves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzCommon.h"
#include "import/FileBytes.h"
#include "scene/StoreQueries.h"

namespace trivert::fuzzing {

// An input is the model up to its first zero byte; what follows is handed out as every
// file the model names beside itself (an OBJ file's .mtl, a .gltf file's buffers).
struct SplitInput {
    std::span<const std::uint8_t> model;
    std::vector<std::uint8_t> side;
    bool hasSide = false;
};

inline SplitInput Split(std::span<const std::uint8_t> input) {
    SplitInput split{input, {}, false};
    const auto zero = std::find(input.begin(), input.end(), std::uint8_t{0});
    if (zero == input.end()) return split;
    const auto at = static_cast<std::size_t>(zero - input.begin());
    split.model = input.first(at);
    split.side.assign(input.begin() + static_cast<std::ptrdiff_t>(at) + 1, input.end());
    split.hasSide = true;
    return split;
}

inline SideFileReader SideFileOf(const SplitInput& split) {
    return [&split](std::string_view, std::vector<std::uint8_t>& bytes) {
        bytes = split.side;
        return split.hasSide;
    };
}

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
            if (!CornersBelow(o.Faces[f], UsableVertexCount(o))) Fail(target, "a face names a vertex beyond its object");
        vertices += o.NumVertex;
        faces += o.NumFaces;
    }
    if (vertices != store.TotalVertices || faces != store.TotalFaces) Fail(target, "wrong totals");
}

}  // namespace trivert::fuzzing
