#include "importobj/ObjReader.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>
#include <map>
#include <new>
#include <stdexcept>
#include <streambuf>
#include <unordered_map>
#include <vector>

#include "import/Names.h"
#include "importobj/Polygons.h"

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
        // tinyobjloader adds a nameless material for a file without "newmtl"; such a file
        // counts as not read (the parser hands on the list only when it holds some).
        if (materials->size() == first + 1 && materials->back().name.empty()) {
            materials->pop_back();
            names->erase(std::string());
        }
        if (materials->size() == first) return false;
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

// What tinyobjloader's callbacks hand over while it reads the file line by line: the
// positions and texture coordinates, and each polygon with its corners (as 0-based indices,
// -1 for none), group and material.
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
    std::vector<float> positions;
    std::vector<float> texcoords;
    std::vector<Corner> corners;
    std::vector<Polygon> polygons;
    std::vector<std::string> groups{std::string()};  // one per g or o statement
    std::vector<tinyobj::material_t> materials;
    int material = -1;
};

// An OBJ index (1-based, negative counting back from the last one, 0 for none) as a 0-based
// one, -1 for none.
int ZeroBased(int index, std::size_t count) {
    if (index > 0) return index - 1;
    if (index < 0 && static_cast<std::size_t>(-static_cast<long long>(index)) <= count)
        return static_cast<int>(count) + index;
    return -1;
}

ObjText& TextOf(void* user) { return *static_cast<ObjText*>(user); }

tinyobj::callback_t Callbacks() {
    tinyobj::callback_t cb;
    cb.vertex_cb = [](void* user, float x, float y, float z, float) {
        TextOf(user).positions.insert(TextOf(user).positions.end(), {x, y, z});
    };
    cb.texcoord_cb = [](void* user, float u, float v, float) {
        TextOf(user).texcoords.insert(TextOf(user).texcoords.end(), {u, v});
    };
    cb.index_cb = [](void* user, tinyobj::index_t* corners, int count) {
        ObjText& text = TextOf(user);
        text.polygons.push_back({text.corners.size(), count, static_cast<int>(text.groups.size()) - 1, text.material});
        for (int k = 0; k < count; ++k) {
            text.corners.push_back({ZeroBased(corners[k].vertex_index, text.positions.size() / 3),
                                    ZeroBased(corners[k].texcoord_index, text.texcoords.size() / 2)});
        }
    };
    cb.usemtl_cb = [](void* user, const char*, int material) { TextOf(user).material = material; };
    cb.mtllib_cb = [](void* user, const tinyobj::material_t* materials, int count) {
        TextOf(user).materials.assign(materials, materials + count);
    };
    cb.group_cb = [](void* user, const char** names, int count) {
        std::string name;
        for (int k = 0; k < count; ++k) name.append(k ? " " : "").append(names[k]);
        TextOf(user).groups.push_back(name);
    };
    cb.object_cb = [](void* user, const char* name) { TextOf(user).groups.push_back(name); };
    return cb;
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

// Builds the meshes from the polygons, triangulated; counts the polygons with a corner that
// names no position.
class MeshBuilder {
public:
    explicit MeshBuilder(const ObjText& text) : text_(text), keys_(text.positions.size() / 3) {}

    // One mesh from the polygons listed.
    void Build(const std::vector<std::size_t>& polygons, ImportedMesh& out);
    std::size_t badFaces = 0;

private:
    void AddCorner(const ObjText::Corner& corner, ImportedMesh& out, std::uint32_t& index, bool& textured);

    const ObjText& text_;
    CornerKeys keys_;
    std::vector<Vec3> points_;
    std::vector<std::array<int, 3>> triangles_;
};

void MeshBuilder::Build(const std::vector<std::size_t>& polygons, ImportedMesh& out) {
    keys_.NextMesh();
    bool textured = false;
    const std::size_t positions = text_.positions.size() / 3;
    for (std::size_t p : polygons) {
        const ObjText::Polygon& polygon = text_.polygons[p];
        const ObjText::Corner* corners = &text_.corners[polygon.first];
        const bool valid = std::all_of(corners, corners + polygon.count, [positions](const ObjText::Corner& c) {
            return c.v >= 0 && static_cast<std::size_t>(c.v) < positions;
        });
        if (!valid || polygon.count < 3) {
            badFaces += valid ? 0 : 1;
            continue;
        }
        points_.clear();
        for (int k = 0; k < polygon.count; ++k) {
            const float* v = &text_.positions[3 * static_cast<std::size_t>(corners[k].v)];
            points_.push_back(Vec3{v[0], v[1], v[2]});
        }
        triangles_.clear();
        TriangulatePolygon(points_.data(), polygon.count, triangles_);
        for (const auto& t : triangles_) {
            std::array<std::uint32_t, 3> triangle{};
            for (std::size_t k = 0; k < 3; ++k) AddCorner(corners[t[k]], out, triangle[k], textured);
            out.Triangles.push_back(triangle);
        }
    }
    if (!textured) out.UVs.clear();
}

void MeshBuilder::AddCorner(const ObjText::Corner& corner, ImportedMesh& out, std::uint32_t& index, bool& textured) {
    const std::size_t texcoords = text_.texcoords.size() / 2;
    const int vt = corner.vt >= 0 && static_cast<std::size_t>(corner.vt) < texcoords ? corner.vt : -1;
    bool fresh = false;
    index = keys_.Find(corner.v, vt, static_cast<std::uint32_t>(out.Positions.size()), fresh);
    if (!fresh) return;
    const float* p = &text_.positions[3 * static_cast<std::size_t>(corner.v)];
    out.Positions.push_back(Vec3{p[0], -p[2], p[1]});  // Y up to Z up
    if (vt >= 0) {
        const float* t = &text_.texcoords[2 * static_cast<std::size_t>(vt)];
        out.UVs.push_back(TexCoord{t[0], t[1]});
        textured = true;
    } else {
        out.UVs.push_back(TexCoord{0.0f, 0.0f});
    }
}

// The meshes of the file: one per group and material, in the order of first use (groups
// come one after another, so that is group by group).
std::size_t BuildMeshes(const ObjText& text, std::string_view stem, ImportedScene& scene) {
    std::map<std::pair<int, int>, std::size_t> meshOf;
    std::vector<std::vector<std::size_t>> polygonsOf;
    const std::size_t first = scene.Meshes.size();
    for (std::size_t p = 0; p < text.polygons.size(); ++p) {
        const ObjText::Polygon& polygon = text.polygons[p];
        const bool known = polygon.material >= 0 && static_cast<std::size_t>(polygon.material) < text.materials.size();
        const int material = known ? polygon.material : -1;
        const auto [it, inserted] = meshOf.try_emplace({polygon.group, material}, polygonsOf.size());
        if (inserted) {
            polygonsOf.emplace_back();
            ImportedMesh mesh;
            const std::string& name = text.groups[static_cast<std::size_t>(polygon.group)];
            mesh.Name = name.empty() ? std::string(stem) : name;
            if (material >= 0) mesh.Material = text.materials[static_cast<std::size_t>(material)].name;
            scene.Meshes.push_back(std::move(mesh));
        }
        polygonsOf[it->second].push_back(p);
    }
    MeshBuilder builder(text);
    for (std::size_t m = 0; m < polygonsOf.size(); ++m) builder.Build(polygonsOf[m], scene.Meshes[first + m]);
    std::erase_if(scene.Meshes, [](const ImportedMesh& mesh) { return mesh.Triangles.empty(); });
    return builder.badFaces;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The statements of the text counted ahead of the parse: how much room the lists need, and
// the points and line segments, which the parser passes over.
struct StatementCounts {
    std::size_t positions = 0;
    std::size_t texcoords = 0;
    std::size_t faces = 0;
    std::size_t points = 0;
    std::size_t segments = 0;
};

StatementCounts CountStatements(std::span<const std::uint8_t> bytes) {
    StatementCounts counts;
    const char* at = reinterpret_cast<const char*>(bytes.data());
    const char* const end = at + bytes.size();
    while (at < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (lineEnd == nullptr) lineEnd = end;
        while (at < lineEnd && Blank(*at)) ++at;
        if (lineEnd - at > 2) {
            counts.positions += at[0] == 'v' && Blank(at[1]);
            counts.texcoords += at[0] == 'v' && at[1] == 't' && Blank(at[2]);
            counts.faces += at[0] == 'f' && Blank(at[1]);
            if ((*at == 'p' || *at == 'l') && Blank(at[1])) {
                std::size_t words = 0;
                for (const char* c = at + 2; c < lineEnd; ++c) words += !Blank(*c) && Blank(c[-1]);
                if (*at == 'p') counts.points += words;
                else counts.segments += words > 1 ? words - 1 : 0;
            }
        }
        at = lineEnd + 1;
    }
    return counts;
}

// What the store cannot hold, and missing material files.
void NoteLeftOut(std::size_t points, std::size_t segments, std::size_t badFaces, const SideMaterialReader& mtl,
                 ImportedScene& scene) {
    if (points > 0) scene.LeftOut.push_back(Counted(points, "point", "points"));
    if (segments > 0) scene.LeftOut.push_back(Counted(segments, "line segment", "line segments"));
    if (badFaces > 0)
        scene.LeftOut.push_back(Counted(badFaces, "face whose corners name no vertex", "faces whose corners name no vertex"));
    for (const std::string& name : mtl.missing) scene.LeftOut.push_back("the materials of " + name + ", which was not found");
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
        if (!tinyobj::LoadObjWithCallback(stream, Callbacks(), &text, &mtl, &warnings, &error)) return false;
        for (const tinyobj::material_t& m : text.materials) scene.Materials.push_back(ConvertMaterial(m));
        const std::size_t badFaces = BuildMeshes(text, stem, scene);
        NoteLeftOut(counts.points, counts.segments, badFaces, mtl, scene);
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
