// Wavefront OBJ files (with the .mtl files they name) read into a scene
// as a 3D Studio file of the same scene would hold it: one mesh per object or group and
// material, triangulated, turned from OBJ's Y-up axes to 3D Studio's Z-up ones.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "import/FileBytes.h"
#include "import/ImportedScene.h"

namespace trivert {

// Reads OBJ text; `sideFiles` reads the .mtl files it names. False only when the bytes are
// not OBJ text at all (binary data, or no line of it an OBJ statement), with the reason in
// `error`; a missing .mtl file or statements the store has no room for are listed in
// scene.leftOut, the lines that are no statement counted in scene.notes. `stem` names a mesh
// that has no name of its own (the file's name without its extension).
bool ReadObjScene(std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles, std::string_view stem,
                  ImportedScene& scene, std::string& error);

}  // namespace trivert
