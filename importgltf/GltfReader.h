// glTF 2.0 files (.gltf with its buffers, .glb) read into a scene as a 3D Studio
// file of the same scene would hold it: one mesh per node, mesh and material, node transforms
// applied, triangulated, turned from glTF's Y-up axes to 3D Studio's Z-up ones, texture v
// running up.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "import/FileBytes.h"
#include "import/ImportedScene.h"

namespace trivert {

// True when the bytes begin with the binary glTF magic "glTF".
bool IsBinaryGltf(std::span<const std::uint8_t> head);

// True when the bytes begin, after white space, with a JSON object.
bool LooksLikeJson(std::span<const std::uint8_t> head);

// Reads a glTF file from its bytes (binary when they begin with "glTF", JSON otherwise);
// `sideFiles` reads the buffers a .gltf file names. False, with the reason in `error`, when
// the file is damaged, is glTF 1.0, requires an extension that cannot be read, has no scene to
// show, or its geometry cannot be read. Points, lines and what else the
// store cannot hold are listed in scene.leftOut.
// `bytesOwner`, when given, owns `bytes`: embedded images that make up most of them are then
// kept as views sharing it rather than copied.
bool ReadGltfScene(std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles, ImportedScene& scene,
                   std::string& error, std::shared_ptr<const void> bytesOwner = nullptr);

}  // namespace trivert
