// The meshes of an OBJ file built from the polygons its parser read: one per group
// and material, triangulated, the corners welded into vertices, turned from OBJ's Y-up axes
// to 3D Studio's Z-up ones.
#pragma once

#include <cstddef>
#include <string_view>

#include "import/ImportedScene.h"
#include "importobj/ObjText.h"

namespace trivert {

// Appends the meshes, in the order of first use of their group and material (groups come one
// after another, so that is group by group); a mesh without a name of its own is named
// `stem`. Returns how many polygons had a corner that names no position.
std::size_t BuildMeshes(const ObjText& text, std::string_view stem, ImportedScene& scene);

}  // namespace trivert
