// What the parser reads out of an OBJ file, kept as the file gives it: the positions and
// texture coordinates, each polygon with its corners (as 0-based indices, -1 for none),
// group and material, and the materials of the .mtl files it names.
#pragma once

#include <tiny_obj_loader.h>

#include <cstddef>
#include <string>
#include <vector>

#include "importobj/PageAllocator.h"

namespace trivert {

struct ObjText {
    struct Corner {
        int v;
        int vt;
    };
    struct Polygon {
        std::size_t first;  // in corners
        int count;
        int group;
        int material;
    };
    PageVector<float> positions;
    PageVector<float> texcoords;
    PageVector<Corner> corners;
    PageVector<Polygon> polygons;
    std::vector<std::string> groups{std::string()};  // one per g or o statement
    std::vector<tinyobj::material_t> materials;
    int material = -1;
};

}  // namespace trivert
