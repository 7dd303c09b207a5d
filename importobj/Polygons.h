// Polygons of an OBJ file cut into triangles that keep the polygon's turn.
#pragma once

#include <array>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert {

// Polygons with more corners than this are cut as a fan from their first corner: ear
// clipping takes time that grows with the cube of the corner count.
inline constexpr int MAX_EAR_CLIPPED_CORNERS = 256;

// Cuts the polygon with corners `points[0 .. n)` into n - 2 triangles, as corner numbers.
// A quad is cut along its shorter diagonal (as tinyobjloader does); a larger polygon by ear
// clipping in the plane it mostly lies in, so that a concave one is covered without overlap.
void TriangulatePolygon(const Vec3* points, int n, std::vector<std::array<int, 3>>& out);

}  // namespace trivert
