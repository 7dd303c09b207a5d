// Helpers shared by the geometry passes: the store's usable counts and the face normal
// without index checks.
#pragma once

#include <algorithm>

#include "scene/SceneStore.h"
#include "scene/StoreQueries.h"

// Keep every float and double step rounded as written: no fused multiply-add.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace trivert::geometry_detail {

// Normal of the triangle A, B, C: the cross product (A - B) x (A - C) with every product
// and difference rounded to float, its length taken in double, then divided in double.
Vec3 TriangleNormal(const Vec3& A, const Vec3& B, const Vec3& C);

// The normal pass uses the widest vector unit the processor has; with `on` it keeps to the
// SSE2 baseline every x86-64 processor has, so that tests can check that path anywhere.
void UseBaselineVectorsOnly(bool on);

}  // namespace trivert::geometry_detail
