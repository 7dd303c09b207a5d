// The order of an object's faces and vertices as a GPU draws them fastest: faces ordered for
// the post-transform vertex cache, then vertices numbered in the order the faces first use
// them. A save runs it on request (the store's OptimizeOrder), after the seam split.
#pragma once

#include "scene/SceneStore.h"

namespace trivert {

// Reorders the usable faces of `object` for a vertex cache and then its usable vertices
// (position, normal and texture coordinate together) for fetch order: the same triangles
// with the same corners in the same turn, each face keeping its flags. Vertices no face uses
// follow the others in their old order, so the counts do not change. An object with a face
// that uses a vertex beyond the usable ones, or when memory runs out, stays as it is.
// Returns whether the object was reordered. Without meshoptimizer in the build, nothing
// changes.
bool OrderForVertexCache(MeshObject& object);

}  // namespace trivert
