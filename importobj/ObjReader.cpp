#include "importobj/ObjReader.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <istream>
#include <map>
#include <streambuf>
#include <unordered_map>
#include <vector>

#include "import/Names.h"

namespace trivert {

namespace {

// Bytes in memory as an input stream, without a copy.
class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(std::span<const std::uint8_t> bytes) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }
};

class MemoryStream : public std::istream {
public:
    explicit MemoryStream(std::span<const std::uint8_t> bytes) : std::istream(nullptr), buffer_(bytes) {
        rdbuf(&buffer_);
    }

private:
    MemoryBuffer buffer_;
};

// Hands tinyobjloader the .mtl files the OBJ file names, read beside it; remembers the
// ones that are missing.
class SideMaterialReader : public tinyobj::MaterialReader {
public:
    explicit SideMaterialReader(const SideFileReader& sideFiles) : sideFiles_(sideFiles) {}

    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* names, std::string* warn, std::string* err) override {
        std::vector<std::uint8_t> bytes;
        if (!sideFiles_(name, bytes)) {
            missing.push_back(name);
            return false;
        }
        const std::size_t first = materials->size();
        MemoryStream stream(bytes);
        tinyobj::LoadMtl(names, materials, &stream, warn, err);
        // tinyobjloader takes a whole "newmtl" line as the name but only the first word of a
        // "usemtl" line; exporters write names with spaces ("usemtl 2 - Default"), so such a
        // name is also known by its first word, unless another material is.
        for (std::size_t m = first; m < materials->size(); ++m) {
            const std::string& name = (*materials)[m].name;
            const std::size_t space = name.find_first_of(" \t");
            if (space != std::string::npos && space > 0) names->try_emplace(name.substr(0, space), static_cast<int>(m));
        }
        return true;
    }

    std::vector<std::string> missing;

private:
    const SideFileReader& sideFiles_;
};

// The statements an OBJ file is made of; its first one is expected among them.
constexpr std::string_view kStatements[] = {
    "v", "vt", "vn", "vp", "f", "fo", "l", "p", "o", "g", "s", "mg", "mtllib", "usemtl", "maplib", "usemap",
    "cstype", "deg", "bmat", "step", "curv", "curv2", "surf", "parm", "trim", "hole", "scrv", "sp", "end",
    "con", "call", "csh", "lod", "bevel", "c_interp", "d_interp", "ctech", "stech", "shadow_obj", "trace_obj", "t"};

float Clamped01(double value) { return static_cast<float>(std::clamp(value, 0.0, 1.0)); }

ImportedMaterial ConvertMaterial(const tinyobj::material_t& m) {
    ImportedMaterial out;
    out.Name = m.name;
    for (int k = 0; k < 3; ++k) {
        out.Ambient[k] = m.ambient[k];
        out.Diffuse[k] = m.diffuse[k];
        out.Specular[k] = m.specular[k];
    }
    // Ns runs from 0 to 1000; 3D Studio's shininess is a fraction.
    out.Shininess = Clamped01(m.shininess / 1000.0);
    out.Transparency = Clamped01(1.0 - m.dissolve);
    out.Shading = m.illum <= 0 ? 1 : (m.illum == 1 ? 2 : 3);
    out.AlphaMap = m.alpha_texname.empty() ? 0 : 1;
    out.TextureFile = std::string(LastPathComponent(m.diffuse_texname));
    return out;
}

// The mesh vertex of each (position, texture coordinate) pair met in one mesh, in order of
// first use. A position mostly comes with one texture coordinate; the others are looked up.
class CornerKeys {
public:
    explicit CornerKeys(std::size_t positions) : stamp_(positions, 0), local_(positions, 0), texcoord_(positions, -1) {}

    void NextMesh() {
        ++current_;
        others_.clear();
    }

    // The mesh vertex of the pair, and whether it is new (`next` is then its index).
    std::uint32_t Find(int v, int vt, std::uint32_t next, bool& fresh) {
        fresh = false;
        const auto p = static_cast<std::size_t>(v);
        if (stamp_[p] != current_) {
            stamp_[p] = current_;
            texcoord_[p] = vt;
            local_[p] = next;
            fresh = true;
            return next;
        }
        if (texcoord_[p] == vt) return local_[p];
        const std::uint64_t key = (static_cast<std::uint64_t>(p) << 32) | static_cast<std::uint32_t>(vt + 1);
        const auto [it, inserted] = others_.try_emplace(key, next);
        fresh = inserted;
        return it->second;
    }

private:
    std::vector<std::uint32_t> stamp_;
    std::vector<std::uint32_t> local_;
    std::vector<int> texcoord_;
    std::unordered_map<std::uint64_t, std::uint32_t> others_;
    std::uint32_t current_ = 0;
};

// Builds the meshes of one shape: one per material, in the order the materials are first
// used; faces whose corners name no position are counted in `badFaces`.
class ShapeConverter {
public:
    ShapeConverter(const tinyobj::attrib_t& attrib, ImportedScene& scene)
        : attrib_(attrib), scene_(scene), keys_(attrib.vertices.size() / 3) {}

    void Convert(const tinyobj::shape_t& shape, const std::string& name, const std::vector<tinyobj::material_t>& materials);
    std::size_t badFaces = 0;

private:
    void ConvertFaces(const tinyobj::mesh_t& mesh, const std::vector<std::size_t>& faces, ImportedMesh& out);
    bool AddCorner(const tinyobj::index_t& corner, ImportedMesh& out, std::uint32_t& index, bool& textured);

    const tinyobj::attrib_t& attrib_;
    ImportedScene& scene_;
    CornerKeys keys_;
};

void ShapeConverter::Convert(const tinyobj::shape_t& shape, const std::string& name,
                             const std::vector<tinyobj::material_t>& materials) {
    const tinyobj::mesh_t& mesh = shape.mesh;
    // The faces of each material, in the order the materials are first used.
    std::vector<int> order;
    std::map<int, std::vector<std::size_t>> faces;
    const std::size_t count = std::min(mesh.num_face_vertices.size(), mesh.indices.size() / 3);
    for (std::size_t f = 0; f < count; ++f) {
        const int id = f < mesh.material_ids.size() ? mesh.material_ids[f] : -1;
        const int material = id >= 0 && static_cast<std::size_t>(id) < materials.size() ? id : -1;
        auto [it, inserted] = faces.try_emplace(material);
        if (inserted) order.push_back(material);
        it->second.push_back(f);
    }
    for (int material : order) {
        ImportedMesh out;
        out.Name = name;
        if (material >= 0) out.Material = materials[static_cast<std::size_t>(material)].name;
        ConvertFaces(mesh, faces[material], out);
        if (!out.Triangles.empty()) scene_.Meshes.push_back(std::move(out));
    }
}

void ShapeConverter::ConvertFaces(const tinyobj::mesh_t& mesh, const std::vector<std::size_t>& faces,
                                  ImportedMesh& out) {
    keys_.NextMesh();
    bool textured = false;
    const std::size_t positions = attrib_.vertices.size() / 3;
    for (std::size_t f : faces) {
        // After triangulation every face has three corners, at 3 f.
        if (mesh.num_face_vertices[f] != 3) continue;
        const tinyobj::index_t* corners = &mesh.indices[3 * f];
        const bool valid = std::all_of(corners, corners + 3, [positions](const tinyobj::index_t& c) {
            return c.vertex_index >= 0 && static_cast<std::size_t>(c.vertex_index) < positions;
        });
        if (!valid) {
            ++badFaces;
            continue;
        }
        std::array<std::uint32_t, 3> triangle{};
        for (int k = 0; k < 3; ++k) AddCorner(corners[k], out, triangle[static_cast<std::size_t>(k)], textured);
        out.Triangles.push_back(triangle);
    }
    if (!textured) out.UVs.clear();
}

bool ShapeConverter::AddCorner(const tinyobj::index_t& corner, ImportedMesh& out, std::uint32_t& index, bool& textured) {
    const std::size_t texcoords = attrib_.texcoords.size() / 2;
    const int vt = corner.texcoord_index >= 0 && static_cast<std::size_t>(corner.texcoord_index) < texcoords
                       ? corner.texcoord_index
                       : -1;
    bool fresh = false;
    index = keys_.Find(corner.vertex_index, vt, static_cast<std::uint32_t>(out.Positions.size()), fresh);
    if (!fresh) return false;
    const float* p = &attrib_.vertices[3 * static_cast<std::size_t>(corner.vertex_index)];
    out.Positions.push_back(Vec3{p[0], -p[2], p[1]});  // Y up to Z up
    if (vt >= 0) {
        const float* t = &attrib_.texcoords[2 * static_cast<std::size_t>(vt)];
        out.UVs.push_back(TexCoord{t[0], t[1]});
        textured = true;
    } else {
        out.UVs.push_back(TexCoord{0.0f, 0.0f});
    }
    return true;
}

// Points and line segments, which hold no faces, and missing material files.
void NoteLeftOut(const std::vector<tinyobj::shape_t>& shapes, const SideMaterialReader& mtl, std::size_t badFaces,
                 ImportedScene& scene) {
    std::size_t points = 0;
    std::size_t segments = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        points += shape.points.indices.size();
        for (int n : shape.lines.num_line_vertices) segments += n > 1 ? static_cast<std::size_t>(n - 1) : 0;
    }
    if (points > 0) scene.LeftOut.push_back(Counted(points, "point", "points"));
    if (segments > 0) scene.LeftOut.push_back(Counted(segments, "line segment", "line segments"));
    if (badFaces > 0) scene.LeftOut.push_back(Counted(badFaces, "face whose corners name no vertex", "faces whose corners name no vertex"));
    for (const std::string& name : mtl.missing) {
        scene.LeftOut.push_back("the materials of " + name + ", which was not found");
    }
}

}  // namespace

bool LooksLikeObj(std::span<const std::uint8_t> head) {
    std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    if (text.find('\0') != std::string_view::npos) return false;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string_view::npos || line[start] == '#') continue;
        line.remove_prefix(start);
        const std::string_view word = line.substr(0, line.find_first_of(" \t\r"));
        return std::find(std::begin(kStatements), std::end(kStatements), word) != std::end(kStatements);
    }
    return false;
}

bool ReadObjScene(std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles, std::string_view stem,
                  ImportedScene& scene, std::string& error) {
    if (!LooksLikeObj(bytes.first(std::min<std::size_t>(bytes.size(), 65536)))) {
        error = "not Wavefront OBJ text: no OBJ statement before the first 64 KB end";
        return false;
    }
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warnings;
    MemoryStream stream(bytes);
    SideMaterialReader mtl(sideFiles);
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warnings, &error, &stream, &mtl, true, false)) return false;

    for (const tinyobj::material_t& m : materials) scene.Materials.push_back(ConvertMaterial(m));
    ShapeConverter converter(attrib, scene);
    for (const tinyobj::shape_t& shape : shapes) {
        converter.Convert(shape, shape.name.empty() ? std::string(stem) : shape.name, materials);
    }
    NoteLeftOut(shapes, mtl, converter.badFaces, scene);
    return true;
}

}  // namespace trivert
