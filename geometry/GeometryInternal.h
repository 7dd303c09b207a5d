// Helpers shared by the geometry passes: how much of an object can be addressed safely,
// and the face normal without index checks.
#pragma once

#include <algorithm>

#include "scene/SceneStore.h"

// Keep every float and double step rounded as written: no fused multiply-add.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace trivert::geometry_detail {

// Objects 0 .. ObjectCount-1, bounded by the table size.
inline int UsableObjectCount(const SceneStore& store) {
    return std::clamp(store.ObjectCount, 0, MAX_OBJECTS);
}

// Vertices the object holds (NumVertex within the array's capacity), 0 without an array.
inline int StoredVertexCount(const MeshObject& object) {
    return object.Vertex ? std::max(0, std::min(object.NumVertex, object.VertexCapacity)) : 0;
}

// Vertices that Vertex, Normals and UV all hold: NumVertex, never beyond the capacity,
// 0 when an array is missing.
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

// Normal of the triangle A, B, C: the cross product (A - B) x (A - C) with every product
// and difference rounded to float, its length taken in double, then divided in double.
Vec3 TriangleNormal(const Vec3& A, const Vec3& B, const Vec3& C);

// The normal pass uses the widest vector unit the processor has; with `on` it keeps to the
// SSE2 baseline every x86-64 processor has, so that tests can check that path anywhere.
void UseBaselineVectorsOnly(bool on);

}  // namespace trivert::geometry_detail
