/*
 * Sorts the polygons by group and material into one list per mesh, then fills the meshes: polygons
 * are checked and triangulated, and corners with the same position and texcoord share a vertex.
 * BuildMeshes creates the empty meshes in step with the lists, so list m belongs to scene mesh
 * first + m. One MeshBuilder serves them all, reusing its weld and scratch vectors while badFaces
 * adds up.
 */
#include "importobj/ObjMeshes.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "import/VertexWeld.h"
#include "importobj/Polygons.h"

namespace trivert {

namespace {

// Builds the meshes from the polygons, triangulated; counts the polygons with a corner that
// names no position.
class MeshBuilder {
public:
    explicit MeshBuilder(const ObjText& text) : text_(text), weld_(text.positions.size() / 3) {}

    // One mesh from the polygons listed.
    void Build(const std::vector<std::size_t>& polygons, ImportedMesh& out);
    std::size_t badFaces = 0;

private:
    void AddCorner(const ObjText::Corner& corner, ImportedMesh& out, std::uint32_t& index, bool& textured);

    const ObjText& text_;
    VertexWeld weld_;
    std::vector<Vec3> points_;
    std::vector<std::array<int, 3>> triangles_;
};

// Room for the mesh of the polygons: a triangle for each corner past two, and at most a
// vertex for each corner.
void Reserve(const ObjText& text, const std::vector<std::size_t>& polygons, ImportedMesh& out) {
    std::size_t corners = 0;
    for (std::size_t p : polygons) corners += static_cast<std::size_t>(text.polygons[p].count);
    // A quad and a triangle have 7 corners and need 7 - 4 = 3 triangles. The test keeps the
    // unsigned difference from wrapping when polygons of fewer than three corners are listed.
    out.triangles.reserve(corners > 2 * polygons.size() ? corners - 2 * polygons.size() : 0);
    out.positions.reserve(corners);
    out.uvs.reserve(corners);
}

void MeshBuilder::Build(const std::vector<std::size_t>& polygons, ImportedMesh& out) {
    // Has to come before the mesh's first Find, since vertex indices start again at 0 in every
    // mesh.
    weld_.NextMesh();
    Reserve(text_, polygons, out);
    bool textured = false;
    const std::size_t positions = text_.positions.size() / 3;
    for (std::size_t p : polygons) {
        const ObjText::Polygon& polygon = text_.polygons[p];
        const ObjText::Corner* corners = &text_.corners[polygon.first];
        const bool valid = std::all_of(corners, corners + polygon.count, [positions](const ObjText::Corner& c) {
            return c.v >= 0 && static_cast<std::size_t>(c.v) < positions;
        });
        // One corner without a position drops the whole polygon and counts it as bad; one with
        // fewer than three valid corners is dropped uncounted.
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
            // The triangle's numbers are places within this polygon, so they go through `corners`
            // to reach the file's indices.
            for (std::size_t k = 0; k < 3; ++k) AddCorner(corners[t[k]], out, triangle[k], textured);
            out.triangles.push_back(triangle);
        }
    }
    if (!textured) out.uvs.clear();
}

void MeshBuilder::AddCorner(const ObjText::Corner& corner, ImportedMesh& out, std::uint32_t& index, bool& textured) {
    const std::size_t texcoords = text_.texcoords.size() / 2;
    // A texcoord index out of range counts as none: the corner loses its texture coordinates but
    // the polygon stays.
    const int vt =
        corner.vt >= 0 && static_cast<std::size_t>(corner.vt) < texcoords ? corner.vt : VertexWeld::NO_TEXCOORD;
    bool fresh = false;
    // The current size is the index a fresh vertex will have, so its position must be pushed
    // before the next Find.
    index =
        weld_.Find(static_cast<std::uint32_t>(corner.v), vt, static_cast<std::uint32_t>(out.positions.size()), fresh);
    if (!fresh) return;
    const float* p = &text_.positions[3 * static_cast<std::size_t>(corner.v)];
    // (1, 2, 3) becomes (1, -3, 2), a rotation and not a mirroring, so the triangles keep their
    // winding.
    out.positions.push_back(Vec3{p[0], -p[2], p[1]});  // Y up to Z up
    // The texture coordinates are written from the first vertex that has one on (those
    // before it get 0, 0): a mesh without any writes none.
    if (vt >= 0) {
        // If the fourth vertex is the first with coordinates, uvs grows to 3 and the push makes it
        // 4, level with positions.
        if (!textured) out.uvs.resize(out.positions.size() - 1);
        const float* t = &text_.texcoords[2 * static_cast<std::size_t>(vt)];
        out.uvs.push_back(TexCoord{t[0], t[1]});
        textured = true;
    } else if (textured) {
        out.uvs.push_back(TexCoord{0.0f, 0.0f});
    }
}

}  // namespace

std::size_t BuildMeshes(const ObjText& text, std::string_view stem, ImportedScene& scene) {
    std::map<std::pair<int, int>, std::size_t> meshOf;
    std::vector<std::vector<std::size_t>> polygonsOf;
    const std::size_t first = scene.meshes.size();
    for (std::size_t p = 0; p < text.polygons.size(); ++p) {
        const ObjText::Polygon& polygon = text.polygons[p];
        // Material numbers outside the list all become -1, so such polygons of a group share one
        // mesh without a material.
        const bool known = polygon.material >= 0 && static_cast<std::size_t>(polygon.material) < text.materials.size();
        const int material = known ? polygon.material : -1;
        const auto [it, inserted] = meshOf.try_emplace({polygon.group, material}, polygonsOf.size());
        if (inserted) {
            polygonsOf.emplace_back();
            ImportedMesh mesh;
            const std::string& name = text.groups[static_cast<std::size_t>(polygon.group)];
            mesh.name = name.empty() ? std::string(stem) : name;
            if (material >= 0) mesh.material = text.materials[static_cast<std::size_t>(material)].name;
            scene.meshes.push_back(std::move(mesh));
        }
        polygonsOf[it->second].push_back(p);
    }
    MeshBuilder builder(text);
    for (std::size_t m = 0; m < polygonsOf.size(); ++m) builder.Build(polygonsOf[m], scene.meshes[first + m]);
    // Only after all meshes are built, since erasing sooner would shift the places first + m
    // stands for. It goes over the whole scene, including meshes that were there before.
    std::erase_if(scene.meshes, [](const ImportedMesh& mesh) { return mesh.triangles.empty(); });
    return builder.badFaces;
}

}  // namespace trivert
