// glTF materials as 3D Studio materials, and the images they show: a texture stored in the
// file is kept (under a file name of its own) for the preview; a texture in a file of its own
// is named.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "import/ImportedScene.h"
#include "importgltf/GltfDocument.h"

namespace trivert {

struct GltfMaterials {
    std::vector<ImportedMaterial> materials;  // one per glTF material, in file order
    std::vector<EmbeddedImage> images;        // the embedded images the materials name, as views into the document
};

// Diffuse and ambient: the base colour (or the diffuse factor of the specular-glossiness
// extension); specular and shininess: that extension's specular factor and glossiness, else
// a grey of 1 - roughness and 1 - roughness; transparency: 1 - alpha for blended materials;
// shading: flat for unlit materials, else Phong; the texture: the base colour's (or diffuse)
// texture's image.
GltfMaterials ConvertMaterials(const gltf::Document& doc);

// Gives each image an owner of its bytes before the document goes: images that lie in
// `file` share `fileOwner` unless the rest of the file is large and far larger than they;
// the rest are copied.
void KeepImages(std::vector<EmbeddedImage>& images, std::span<const std::uint8_t> file,
                std::shared_ptr<const void> fileOwner);

}  // namespace trivert
