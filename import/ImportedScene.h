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
    std::string Name;  // as the file gives it
    float Ambient[3] = {};
    float Diffuse[3] = {};
    float Specular[3] = {};
    float Shininess = 0.0f;     // 0 .. 1, as a 3D Studio shininess percentage
    float Transparency = 0.0f;  // 0 opaque .. 1 invisible
    std::int16_t Shading = 3;   // 3D Studio's shading modes: 1 flat, 2 Gouraud, 3 Phong
    int AlphaMap = 0;           // 1: an opacity map
    std::string TextureFile;    // the texture's file name, or the name of an embedded image
};

// One object to be: the faces of one mesh group that use one material.
struct ImportedMesh {
    std::string Name;      // as the file gives it
    std::string Material;  // as the file gives it; empty for none
    std::vector<Vec3> Positions;
    std::vector<TexCoord> UVs;  // empty, or one pair per position (v up)
    std::vector<std::array<std::uint32_t, 3>> Triangles;  // indices into Positions
};

struct ImportedScene {
    std::vector<ImportedMaterial> Materials;
    std::vector<ImportedMesh> Meshes;
    std::vector<EmbeddedImage> Images;
    // What the reader met but the store cannot hold, one short sentence each
    // ("12 line segments", "KHR_texture_transform"; import/LeftOut.h).
    std::vector<std::string> LeftOut;
    // Other things the user should know of the load, whole sentences put after the notes of
    // what was left out ("skipped 1 line it could not read: line 13 \"$ Contributed...\"").
    std::vector<std::string> Notes;
};

}  // namespace trivert
