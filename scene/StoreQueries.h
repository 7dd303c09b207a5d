// The questions every part of the program asks the store, answered once: which objects
// and materials are live, how many entries of an object's arrays may be used, and which
// material a name names. Counts read from a file are bounded here by what the tables and
// arrays really hold, so no reader indexes past them.
#pragma once

#include <algorithm>
#include <string_view>

#include "scene/SceneStore.h"

namespace trivert {

// Objects 0 .. ObjectCount - 1, bounded by the table size.
inline int LiveObjectCount(const SceneStore& store) {
    return std::clamp(store.ObjectCount, 0, MAX_OBJECTS);
}

// Materials 0 .. MaterialCount - 1, bounded by the table size.
inline int LiveMaterialCount(const SceneStore& store) {
    return std::clamp(store.MaterialCount, 0, MAX_MATERIALS);
}

// Live objects whose row has Add set: those a save writes.
inline int ExportedObjectCount(const SceneStore& store) {
    return static_cast<int>(std::count_if(store.Rows, store.Rows + LiveObjectCount(store),
                                          [](const ObjectRow& row) { return row.Add != 0; }));
}

inline bool IsLiveObject(const SceneStore& store, int object) {
    return object >= 0 && object < LiveObjectCount(store);
}

// Vertices the Vertex array holds (NumVertex within its capacity), 0 without the array.
inline int StoredVertexCount(const MeshObject& object) {
    return object.Vertex ? std::max(0, std::min(object.NumVertex, object.VertexCapacity)) : 0;
}

// Vertices that Vertex, Normals and UV all hold: NumVertex, never beyond the capacity,
// 0 when an array is missing. Faces are judged against this count.
inline int UsableVertexCount(const MeshObject& object) {
    if (!object.Vertex || !object.Normals || !object.UV) return 0;
    return std::max(0, std::min(object.NumVertex, object.VertexCapacity));
}

// Faces that the Faces array holds.
inline int UsableFaceCount(const MeshObject& object) {
    if (!object.Faces) return 0;
    return std::max(0, std::min(object.NumFaces, object.FaceCapacity));
}

// True when every corner of the face lies below `vertexCount`.
inline bool CornersBelow(const Face& face, int vertexCount) {
    return face.a < vertexCount && face.b < vertexCount && face.c < vertexCount;
}

// The smallest material index whose MatName equals `name` byte for byte, or -1.
inline int FindMaterial(const SceneStore& store, std::string_view name) {
    const int materials = LiveMaterialCount(store);
    for (int m = 0; m < materials; ++m)
        if (TextView(store.Materials[m].MatName) == name) return m;
    return -1;
}

}  // namespace trivert
