/*
 * Gives the store-wide passes empty bodies; ComputeFaceNormal just zeroes `out`, whatever its
 * other arguments.
 */
#include "geometry/Geometry.h"

namespace trivert {

void ComputeFaceNormal(const SceneStore&, int, int, int, int, Vec3& out) { out = {0, 0, 0}; }
void ComputeVertexNormals(SceneStore&) {}
void ComputeCenters(SceneStore&) {}
void GeneratePlanarUVs(SceneStore&) {}
void SplitWrapSeams(SceneStore&) {}

}  // namespace trivert
