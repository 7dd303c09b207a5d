#include "importobj/MtlReader.h"

#include <algorithm>

#include "importobj/MemoryStream.h"
#include "importobj/ObjLineScanner.h"
#include "os/Path.h"

namespace trivert {

namespace {

float Clamped01(double value) {
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

}  // namespace

bool SideMaterialReader::operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                                    std::map<std::string, int>* names, std::string* warn, std::string* err) {
    if (name == INLINE_MATERIALS) {
        const auto* text = reinterpret_cast<const std::uint8_t*>(inlineMaterials.data());
        return Parse({text, inlineMaterials.size()}, materials, names, warn, err);
    }
    std::vector<std::uint8_t> bytes;
    if (sideFiles_(name, bytes)) return Parse(bytes, materials, names, warn, err);
    std::vector<std::string> parts;
    SplitMtllibNames(name, parts);
    if (parts.size() == 1 && parts[0] == name) {
        missing.push_back(name);
        return false;
    }
    for (const std::string& part : parts) {
        if (!sideFiles_(part, bytes)) {
            missing.push_back(part);
        } else if (Parse(bytes, materials, names, warn, err)) {
            return true;
        }
    }
    return false;
}

bool SideMaterialReader::Parse(std::span<const std::uint8_t> bytes, std::vector<tinyobj::material_t>* materials,
                               std::map<std::string, int>* names, std::string* warn, std::string* err) {
    const std::size_t first = materials->size();
    const std::string text = PrepareMtlText(bytes);
    MemoryStream stream({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    tinyobj::LoadMtl(names, materials, &stream, warn, err);
    // tinyobjloader adds a nameless material for a file without "newmtl"; such a file
    // counts as not read (the parser hands on the list only when it holds some).
    if (materials->size() == first + 1 && materials->back().name.empty()) {
        materials->pop_back();
        names->erase(std::string());
    }
    if (materials->size() == first) return false;
    // Names with spaces ("usemtl 2 - Default") are also known by their first word, unless
    // another material is: some exporters write only that word after usemtl.
    for (std::size_t m = first; m < materials->size(); ++m) {
        const std::string& name = (*materials)[m].name;
        const std::size_t space = name.find_first_of(" \t");
        if (space != std::string::npos && space > 0) names->try_emplace(name.substr(0, space), static_cast<int>(m));
    }
    return true;
}

ImportedMaterial ConvertMaterial(const tinyobj::material_t& m) {
    ImportedMaterial out;
    out.name = m.name;
    for (int k = 0; k < 3; ++k) {
        out.ambient[k] = m.ambient[k];
        out.diffuse[k] = m.diffuse[k];
        out.specular[k] = m.specular[k];
    }
    // Ns runs from 0 to 1000; 3D Studio's shininess is a fraction.
    out.shininess = Clamped01(m.shininess / 1000.0);
    out.transparency = Clamped01(1.0 - m.dissolve);
    out.shading = m.illum <= 0 ? 1 : (m.illum == 1 ? 2 : 3);
    out.alphaMap = m.alpha_texname.empty() ? 0 : 1;
    out.textureFile = std::string(os::LastPathComponent(m.diffuse_texname));
    return out;
}

}  // namespace trivert
