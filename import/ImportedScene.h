// A scene as the OBJ and glTF readers hand it over: triangle meshes already in the store's
// axes (3D Studio's, Z up), with the materials and embedded images the file holds. Filling
// the store from it (import/StoreScene.h) is the same for every such format.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert {

struct ImportedMaterial {
    std::string name;  // as the file gives it
    float ambient[3] = {};
    float diffuse[3] = {};
    float specular[3] = {};
    float shininess = 0.0f;     // 0 .. 1, as a 3D Studio shininess percentage
    float transparency = 0.0f;  // 0 opaque .. 1 invisible
    std::int16_t shading = 3;   // 3D Studio's shading modes: 1 flat, 2 Gouraud, 3 Phong
    int alphaMap = 0;           // 1: an opacity map
    std::string textureFile;    // the texture's file name, or the name of an embedded image
};

// One object to be: the faces of one mesh group that use one material.
struct ImportedMesh {
    std::string name;      // as the file gives it
    std::string material;  // as the file gives it; empty for none
    std::vector<Vec3> positions;
    std::vector<TexCoord> uvs;                            // empty, or one pair per position (v up)
    std::vector<std::array<std::uint32_t, 3>> triangles;  // indices into positions
};

struct ImportedScene {
    std::vector<ImportedMaterial> materials;
    std::vector<ImportedMesh> meshes;
    std::vector<EmbeddedImage> images;
    // What the reader met but the store cannot hold, one short sentence each
    // ("12 line segments", "KHR_texture_transform"; import/LeftOut.h).
    std::vector<std::string> leftOut;
    // Other things the user should know of the load, whole sentences put after the notes of
    // what was left out ("skipped 1 line it could not read: line 13 \"$ Contributed...\"").
    std::vector<std::string> notes;
};

}  // namespace trivert
