// Derived geometry: vertex normals, centres and planar texture coordinates computed once per
// load, and the splitting of faces along the texture seam that runs before every save.
#pragma once

#include "scene/SceneStore.h"

namespace trivert {

// Normal of the triangle (a, b, c) of object `object`, written into `out`.
// The caller guarantees that a, b and c are below the object's NumVertex.
void ComputeFaceNormal(const SceneStore& store, int object, int a, int b, int c, Vec3& out);

void ComputeVertexNormals(SceneStore& store);
void ComputeCenters(SceneStore& store);
void GeneratePlanarUVs(SceneStore& store);

// True when the face with these corner u values crosses the texture seam: two of its u
// values lie more than 0.5 apart.
bool IsSeamFace(float ua, float ub, float uc);

// Splits the faces that straddle the texture seam in every object whose row has both
// UVMap and Wrap set; the changes stay in the store until the next load.
void SplitWrapSeams(SceneStore& store);

}  // namespace trivert
