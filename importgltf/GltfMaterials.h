// glTF materials as 3D Studio materials, and the images they show: a texture stored in the
// file is kept (under a file name of its own) for the preview; a texture in a file of its own
// is named.
#pragma once

#include <vector>

#include "import/ImportedScene.h"
#include "importgltf/GltfDocument.h"

namespace trivert {

struct GltfMaterials {
    std::vector<ImportedMaterial> materials;  // one per glTF material, in file order
    std::vector<EmbeddedImage> images;        // the embedded images the materials name
};

// Diffuse and ambient: the base colour (or the diffuse factor of the specular-glossiness
// extension); specular and shininess: that extension's specular factor and glossiness, else
// a grey of 1 - roughness and 1 - roughness; transparency: 1 - alpha for blended materials;
// shading: flat for unlit materials, else Phong; the texture: the base colour's (or diffuse)
// texture's image.
GltfMaterials ConvertMaterials(const gltf::Document& doc);

}  // namespace trivert
