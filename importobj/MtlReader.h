// The .mtl files an OBJ file names: read beside it through the side-file reader, parsed by
// tinyobjloader, and their materials turned into 3D Studio ones.
#pragma once

#include <tiny_obj_loader.h>

#include <map>
#include <span>
#include <string>
#include <vector>

#include "import/FileBytes.h"
#include "import/ImportedScene.h"

namespace trivert {

// The name under which the materials written in the OBJ file itself are asked for: '#'
// starts a comment, so no mtllib line of a file hands it on.
inline constexpr const char* INLINE_MATERIALS = "#inline";

// Hands tinyobjloader the .mtl files the OBJ file names; remembers the ones that are missing.
// A name is the whole rest of an mtllib line: when no file has that name, its parts apart by
// spaces are tried in turn, up to the first that holds materials.
class SideMaterialReader : public tinyobj::MaterialReader {
public:
    explicit SideMaterialReader(const SideFileReader& sideFiles) : sideFiles_(sideFiles) {}

    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* names, std::string* warn, std::string* err) override;

    std::vector<std::string> missing;
    std::string inlineMaterials;  // read as INLINE_MATERIALS

private:
    // Parses one material file's text; false when it holds no material.
    static bool Parse(std::span<const std::uint8_t> bytes, std::vector<tinyobj::material_t>* materials,
                      std::map<std::string, int>* names, std::string* warn, std::string* err);

    const SideFileReader& sideFiles_;
};

// A material as 3D Studio has it: colours as they are, Ns (0 .. 1000) as a fraction,
// transparency 1 - d, shading from illum, the diffuse map's file name without its folders.
ImportedMaterial ConvertMaterial(const tinyobj::material_t& m);

}  // namespace trivert
