#include "importobj/ObjReader.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "import/LeftOut.h"
#include "importobj/MemoryStream.h"
#include "importobj/MtlReader.h"
#include "importobj/ObjCallbacks.h"
#include "importobj/ObjDetect.h"
#include "importobj/ObjLineScanner.h"
#include "importobj/ObjMeshes.h"

namespace trivert {

namespace {

// What the store cannot hold, and missing material files.
void NoteLeftOut(const StatementCounts& counts, std::size_t badFaces, const SideMaterialReader& mtl,
                 ImportedScene& scene) {
    NoteDropped({counts.points, counts.segments, badFaces}, scene.leftOut);
    for (const std::string& name : mtl.missing) scene.leftOut.push_back("the materials of " + name + ", which was not found");
}

}  // namespace

bool ReadObjScene(std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles, std::string_view stem,
                  ImportedScene& scene, std::string& error) {
    if (!LooksLikeObj(bytes.first(std::min<std::size_t>(bytes.size(), 65536)))) {
        error = "not Wavefront OBJ text: no OBJ statement before the first 64 KB end";
        return false;
    }
    const StatementCounts counts = CountStatements(bytes);
    ObjText text;
    std::string warnings;
    MemoryStream stream(bytes);
    SideMaterialReader mtl(sideFiles);
    try {
        text.positions.reserve(3 * counts.positions);
        text.texcoords.reserve(2 * counts.texcoords);
        text.polygons.reserve(counts.faces);
        text.corners.reserve(3 * counts.faces);
        if (!tinyobj::LoadObjWithCallback(stream, ObjTextCallbacks(), &text, &mtl, &warnings, &error)) return false;
        for (const tinyobj::material_t& m : text.materials) scene.materials.push_back(ConvertMaterial(m));
        const std::size_t badFaces = BuildMeshes(text, stem, scene);
        NoteLeftOut(counts, badFaces, mtl, scene);
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read the file";
        return false;
    } catch (const std::exception& e) {
        error = std::string("tinyobjloader: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace trivert
