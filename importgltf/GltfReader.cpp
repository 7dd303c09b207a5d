/*
 * Turns the bytes of a glTF file into the meshes of an ImportedScene. The document is parsed
 * first, then the starting nodes are picked and the materials converted, since meshes refer to
 * materials by name. A depth-first walk gives the mesh nodes their world matrices, and the
 * primitives of a node's mesh are gathered by material, read, cut into triangles and appended in
 * scene space. One PrimitiveTally runs through the whole walk and is turned into notes at the end.
 * A failure on the way stops the import and carries its reason up in `error`.
 */
#include "importgltf/GltfReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <new>
#include <vector>

#include "import/LeftOut.h"
#include "importgltf/Accessors.h"
#include "importgltf/DracoDecode.h"
#include "importgltf/GltfDocument.h"
#include "importgltf/GltfMaterials.h"

namespace trivert {

namespace {

// Column-major 4 x 4 matrix, as glTF writes them.
using Matrix = std::array<double, 16>;

// The parent transform handed to the root nodes, so that a root's world matrix is its local one.
constexpr Matrix IDENTITY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The product a x b, which applies b to a point first and a second; a parent's matrix therefore
// goes on the left. Element (row, col) lies at col * 4 + row.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[static_cast<std::size_t>(k * 4 + row)] * b[static_cast<std::size_t>(col * 4 + k)];
            m[static_cast<std::size_t>(col * 4 + row)] = sum;
        }
    return m;
}

// The node's own transform: its matrix, or translation x rotation x scale.
Matrix LocalMatrix(const gltf::Node& node) {
    // A matrix takes precedence: translation, rotation and scale are not looked at when the node
    // has one.
    if (node.hasMatrix) return node.matrix;
    const auto& [tx, ty, tz] = node.translation;
    const auto& [x, y, z, w] = node.rotation;
    const auto& [sx, sy, sz] = node.scale;
    // Each group of four is a column: a rotated axis times that axis's scale, then the
    // translation. The rotation is taken as a unit quaternion and not normalised here. With
    // rotation (0, 0, 0.7071, 0.7071) and scale 1 the first column comes to about (0, 1, 0), so +X
    // turns to +Y.
    return Matrix{(1 - 2 * (y * y + z * z)) * sx,
                  2 * (x * y + z * w) * sx,
                  2 * (x * z - y * w) * sx,
                  0,
                  2 * (x * y - z * w) * sy,
                  (1 - 2 * (x * x + z * z)) * sy,
                  2 * (y * z + x * w) * sy,
                  0,
                  2 * (x * z + y * w) * sz,
                  2 * (y * z - x * w) * sz,
                  (1 - 2 * (x * x + y * y)) * sz,
                  0,
                  tx,
                  ty,
                  tz,
                  1};
}

// Determinant of the upper left 3 x 3 part. Its sign tells whether the transform mirrors; the
// translation has no say in that.
double Determinant3(const Matrix& m) {
    return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
           m[8] * (m[1] * m[6] - m[5] * m[2]);
}

// A point of the scene in the store's axes: glTF's +Y (up) becomes +Z, its +Z (towards the
// viewer) becomes -Y.
Vec3 ScenePoint(const Matrix& m, const float* p) {
    // The bottom row of the matrix is not used: node transforms are taken as affine, so there is
    // no division by w.
    const double x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const double y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const double z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
    // With the identity matrix, (1, 2, 3) becomes (1, -3, 2). This change of axes is a pure
    // rotation, so it does not alter the winding of the faces.
    return Vec3{static_cast<float>(x), static_cast<float>(-z), static_cast<float>(y)};
}

// The nodes the scene starts from: those of the scene the file names (or of its first),
// else every node that is nobody's child. False when there are none to start from.
bool SceneRoots(const gltf::Document& doc, std::vector<int>& roots, std::string& error) {
    const std::size_t scenes = doc.scenes.size();
    // A negative index means that the file names no scene. An index past the end is an error even
    // when there are no scenes at all.
    if (doc.scene >= 0 && static_cast<std::size_t>(doc.scene) >= scenes) {
        error = "\"scene\" names scene " + std::to_string(doc.scene) + ", and the file has " +
                (scenes == 0 ? std::string("no scenes") : "only " + std::to_string(scenes));
        return false;
    }
    if (scenes > 0) {
        roots = doc.scenes[static_cast<std::size_t>(std::max(doc.scene, 0))].nodes;
    } else {
        // Without scenes, marks the nodes that appear in some child list. A negative child index
        // turns into a huge value in the cast, so the one comparison rejects both ends of the
        // range.
        std::vector<bool> child(doc.nodes.size(), false);
        for (const gltf::Node& node : doc.nodes)
            for (int c : node.children)
                if (static_cast<std::size_t>(c) < child.size()) child[static_cast<std::size_t>(c)] = true;
        for (std::size_t n = 0; n < child.size(); ++n)
            if (!child[n]) roots.push_back(static_cast<int>(n));
    }
    // Roots can also be empty when there are nodes, for instance when two nodes name each other as
    // children.
    if (doc.nodes.empty() || roots.empty()) {
        error = "the scene has no nodes";
        return false;
    }
    return true;
}

// A node with a transform. On the stack of MeshNodes `world` is still the parent's world matrix;
// in the list it returns, `world` includes the node's own transform.
struct NodeInstance {
    int node;
    Matrix world;
};

// The mesh nodes of the scene to show, depth first, each node once (a file that names a
// node twice or in a cycle gets no second visit).
std::vector<NodeInstance> MeshNodes(const gltf::Document& doc, const std::vector<int>& roots) {
    const auto nodeCount = doc.nodes.size();
    std::vector<bool> visited(nodeCount, false);
    std::vector<NodeInstance> result;
    std::vector<NodeInstance> stack;
    // Pushed in reverse because the stack hands out the last entry first; the first root is thus
    // visited first.
    for (auto r = roots.rbegin(); r != roots.rend(); ++r) stack.push_back({*r, IDENTITY});
    while (!stack.empty()) {
        const NodeInstance parent = stack.back();
        stack.pop_back();
        // The check is made on popping, not on pushing, as a node can be waiting on the stack
        // several times. A node under two parents keeps the transform of the parent through which
        // it is reached first.
        if (parent.node < 0 || static_cast<std::size_t>(parent.node) >= nodeCount ||
            visited[static_cast<std::size_t>(parent.node)])
            continue;
        visited[static_cast<std::size_t>(parent.node)] = true;
        const gltf::Node& node = doc.nodes[static_cast<std::size_t>(parent.node)];
        const Matrix world = Multiply(parent.world, LocalMatrix(node));
        // The range check here is what lets InstanceName and AddNodeMeshes index doc.meshes with
        // node.mesh unchecked. Nodes without a mesh still pass their transform on to their
        // children.
        if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) < doc.meshes.size())
            result.push_back({parent.node, world});
        for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.push_back({*c, world});
    }
    return result;
}

// What the primitives left out, counted over the whole file.
struct PrimitiveTally {
    std::size_t points = 0;
    std::size_t segments = 0;
    // Triangles with a corner beyond the primitive's vertices.
    std::size_t badFaces = 0;
    std::size_t withoutPositions = 0;
};

// The triangles of a primitive by its mode, as indices into its vertices; points and lines
// are only counted.
std::vector<std::array<std::uint32_t, 3>> Triangles(int mode, const std::vector<std::uint32_t>& index,
                                                    PrimitiveTally& tally) {
    std::vector<std::array<std::uint32_t, 3>> t;
    const std::size_t n = index.size();
    switch (mode) {
        case gltf::MODE_TRIANGLES:
            t.reserve(n / 3);
            // Left-over indices at the end are ignored: 7 indices give 2 triangles.
            for (std::size_t i = 0; i + 2 < n; i += 3) t.push_back({index[i], index[i + 1], index[i + 2]});
            break;
        case gltf::MODE_TRIANGLE_STRIP:
            for (std::size_t i = 0; i + 2 < n; ++i) {
                // Each odd triangle of a strip has its last two corners swapped so that all face
                // the same way: indices 0 1 2 3 give (0, 1, 2) and (1, 3, 2).
                if (i % 2 == 0) t.push_back({index[i], index[i + 1], index[i + 2]});
                else t.push_back({index[i], index[i + 2], index[i + 1]});
            }
            break;
        case gltf::MODE_TRIANGLE_FAN:
            // All triangles share the first index: 0 1 2 3 gives (1, 2, 0) and (2, 3, 0).
            for (std::size_t i = 1; i + 1 < n; ++i) t.push_back({index[i], index[i + 1], index[0]});
            break;
        case gltf::MODE_POINTS: tally.points += n; break;
        case gltf::MODE_LINES: tally.segments += n / 2; break;
        // A loop has a closing segment that a strip lacks: 4 indices make 4 segments here and 3 in
        // a strip. A single index makes none in either.
        case gltf::MODE_LINE_LOOP: tally.segments += n > 1 ? n : 0; break;
        case gltf::MODE_LINE_STRIP: tally.segments += n > 1 ? n - 1 : 0; break;
        default: break;
    }
    return t;
}

// A primitive's vertices and corners as its accessors (or its Draco data) give them.
struct PrimitiveData {
    std::vector<float> positions;  // three per vertex
    std::vector<float> uvs;        // two per vertex, or none
    std::vector<std::uint32_t> indices;
    int mode = gltf::MODE_TRIANGLES;
};

// Fetches the compressed bytes of the primitive's buffer view, decodes them and moves the arrays
// into `data`, which is left untouched on failure.
bool ReadDraco(gltf::Document& doc, const gltf::Primitive& primitive, PrimitiveData& data, std::string& why) {
    std::span<const std::uint8_t> compressed;
    if (!ReadViewBytes(doc, primitive.dracoPart.bufferView, compressed, why)) return false;
    DracoPrimitive decoded;
    if (!DecodeDracoPrimitive(compressed, primitive.dracoPart.position, primitive.dracoPart.texcoord, decoded, why))
        return false;
    data.positions = std::move(decoded.positions);
    data.uvs = std::move(decoded.uvs);
    data.indices = std::move(decoded.indices);
    // The decoded indices are taken as a plain triangle list, whatever mode the primitive itself
    // states.
    data.mode = gltf::MODE_TRIANGLES;
    return true;
}

// True when the accessor exists and points at a buffer view. ReadPrimitiveData uses it to tell
// whether positions can be read without decoding Draco data.
bool AccessorHasData(const gltf::Document& doc, int accessor) {
    return accessor >= 0 && static_cast<std::size_t>(accessor) < doc.accessors.size() &&
           doc.accessors[static_cast<std::size_t>(accessor)].bufferView >= 0;
}

// Reads the primitive's data; `texcoordSet` is the set of texture coordinates its material's
// texture uses (TEXCOORD_0 when the primitive has no such set).
bool ReadPrimitiveData(gltf::Document& doc, const gltf::Primitive& primitive, int texcoordSet, PrimitiveData& data,
                       std::string& why) {
    // Without a decoder, a primitive whose accessors hold the geometry uncompressed as well is
    // read from those.
    if (primitive.draco && (DracoAvailable() || !AccessorHasData(doc, primitive.position)))
        return ReadDraco(doc, primitive, data, why);
    if (!ReadFloatAccessor(doc, primitive.position, 3, data.positions, why)) return false;
    const std::size_t count = data.positions.size() / 3;
    data.mode = primitive.mode;
    if (primitive.indices >= 0) {
        if (!ReadIndexAccessor(doc, primitive.indices, data.indices, why)) return false;
    } else {
        // Without indices the vertices are used in the order they are stored, so Triangles can
        // work on an index list in both cases.
        data.indices.resize(count);
        for (std::size_t i = 0; i < count; ++i) data.indices[i] = static_cast<std::uint32_t>(i);
    }
    const int texcoord = primitive.TexCoord(texcoordSet) >= 0 ? primitive.TexCoord(texcoordSet) : primitive.TexCoord(0);
    // The count must match POSITION because both are looked up with the same index. An empty `why`
    // afterwards means that the read itself worked and the counts differ; this relies on `why`
    // being empty on entry.
    if (texcoord >= 0 && (!ReadFloatAccessor(doc, texcoord, 2, data.uvs, why) || data.uvs.size() / 2 != count)) {
        if (why.empty()) why = "TEXCOORD_0 and POSITION differ in count";
        return false;
    }
    return true;
}

// KHR_texture_transform: scale, then rotation, then offset.
void TransformTexCoords(const gltf::TextureRef& ref, std::vector<float>& uvs) {
    if (!ref.transformed) return;
    const double c = std::cos(ref.rotation), s = std::sin(ref.rotation);
    for (std::size_t k = 0; k + 1 < uvs.size(); k += 2) {
        // Both scaled values are taken before either is written back, as each result needs the old
        // u and v.
        const double u = uvs[k] * ref.scale[0], v = uvs[k + 1] * ref.scale[1];
        // With a rotation of 90 degrees, scale 1 and no offset, (1, 0) becomes (0, -1). This is
        // done in glTF's own texture axes, so it has to come before AppendPrimitive flips v.
        uvs[k] = static_cast<float>(c * u + s * v + ref.offset[0]);
        uvs[k + 1] = static_cast<float>(-s * u + c * v + ref.offset[1]);
    }
}

// Makes room for `needed` elements at once, still growing geometrically when a mesh gathers
// many primitives.
template <typename T>
void Grow(std::vector<T>& v, std::size_t needed) {
    // With a capacity of 100 and 110 needed, 200 are reserved. Reserving exactly 110 would make
    // each further primitive move the whole array again.
    if (v.capacity() < needed) v.reserve(std::max(needed, 2 * v.capacity()));
}

// Appends the primitive's vertices and triangles, in scene space, to `out`.
void AppendPrimitive(const PrimitiveData& data, const std::vector<std::array<std::uint32_t, 3>>& triangles,
                     const Matrix& world, ImportedMesh& out, PrimitiveTally& tally) {
    const std::size_t count = data.positions.size() / 3;
    const std::vector<float>& uv = data.uvs;
    // Vertices already in the mesh; this primitive's indices are shifted by that many.
    const std::size_t base = out.positions.size();
    Grow(out.positions, base + count);
    Grow(out.triangles, out.triangles.size() + triangles.size());
    if (!uv.empty() || !out.uvs.empty()) Grow(out.uvs, base + count);
    // The mesh's uvs are either empty or as many as its positions. If the first 8 vertices came
    // without any, they get 8 zero pairs here, before the new ones are added; the branch further
    // down pads the opposite case.
    if (!uv.empty() && out.uvs.empty()) out.uvs.resize(base, TexCoord{0.0f, 0.0f});
    for (std::size_t v = 0; v < count; ++v) out.positions.push_back(ScenePoint(world, &data.positions[3 * v]));
    if (!uv.empty()) {
        // glTF's v runs down from the top of the image, the store's runs up: 0.25 becomes 0.75.
        for (std::size_t v = 0; v < count; ++v) out.uvs.push_back(TexCoord{uv[2 * v], 1.0f - uv[2 * v + 1]});
    } else if (!out.uvs.empty()) {
        out.uvs.resize(out.positions.size(), TexCoord{0.0f, 0.0f});
    }
    // A mirroring transform turns the faces inside out; swapping two corners turns them back.
    const bool mirrored = Determinant3(world) < 0.0;
    for (auto t : triangles) {
        // Checked against this primitive's own count before `base` is added; a later check could
        // let a bad index land on another primitive's vertex. The face is dropped and counted, and
        // the rest of the primitive is kept.
        if (t[0] >= count || t[1] >= count || t[2] >= count) {
            ++tally.badFaces;
            continue;
        }
        if (mirrored) std::swap(t[1], t[2]);
        out.triangles.push_back({static_cast<std::uint32_t>(base + t[0]), static_cast<std::uint32_t>(base + t[1]),
                                 static_cast<std::uint32_t>(base + t[2])});
    }
}

// Appends one primitive, in scene space, to the mesh of its material.
bool AddPrimitive(gltf::Document& doc, const gltf::Primitive& primitive, const Matrix& world, ImportedMesh& out,
                  PrimitiveTally& tally, std::string& why) {
    // Nothing can be drawn from such a primitive, so it is counted and skipped without failing the
    // whole file.
    if (primitive.position < 0 && !primitive.draco) {
        ++tally.withoutPositions;
        return true;
    }
    // Static, so that the reference below has an object to bind to when the primitive has no valid
    // material.
    static const gltf::TextureRef NO_TEXTURE;
    const gltf::TextureRef& texture =
        primitive.material >= 0 && static_cast<std::size_t>(primitive.material) < doc.materials.size()
            ? doc.materials[static_cast<std::size_t>(primitive.material)].ColourTexture()
            : NO_TEXTURE;
    PrimitiveData data;
    if (!ReadPrimitiveData(doc, primitive, texture.texCoord, data, why)) return false;
    // Texture coordinates that do not pair up with the vertices are dropped, and the geometry is
    // kept. On the accessor path a mismatch has already failed, so this matters for decoded Draco
    // data.
    if (data.uvs.size() / 2 != data.positions.size() / 3) data.uvs.clear();
    const std::vector<std::array<std::uint32_t, 3>> triangles = Triangles(data.mode, data.indices, tally);
    // Returning before the append keeps the vertices of points and lines out of the mesh;
    // Triangles has already counted them.
    if (triangles.empty()) return true;
    TransformTexCoords(texture, data.uvs);
    AppendPrimitive(data, triangles, world, out, tally);
    return true;
}

// The node's name, else its mesh's, else one made from the mesh's index, such as "Mesh3". The node
// must have a valid mesh index.
std::string InstanceName(const gltf::Document& doc, const gltf::Node& node) {
    if (!node.name.empty()) return node.name;
    const gltf::Mesh& mesh = doc.meshes[static_cast<std::size_t>(node.mesh)];
    return mesh.name.empty() ? "Mesh" + std::to_string(node.mesh) : mesh.name;
}

// The meshes of one node: one per material its mesh uses, in the order of first use.
bool AddNodeMeshes(gltf::Document& doc, const NodeInstance& instance, const std::vector<std::string>& materialNames,
                   ImportedScene& scene, PrimitiveTally& tally, std::string& why) {
    const gltf::Node& node = doc.nodes[static_cast<std::size_t>(instance.node)];
    const gltf::Mesh& mesh = doc.meshes[static_cast<std::size_t>(node.mesh)];
    // The map sorts by material number, so the order of first use is kept beside it: primitives
    // with materials 2, 0, 2 give the mesh of 2, then that of 0.
    std::vector<int> order;
    std::map<int, ImportedMesh> byMaterial;
    for (const gltf::Primitive& primitive : mesh.primitives) {
        // Primitives with no material, or with one out of range, are gathered together under -1
        // and their mesh gets no material name.
        const int material =
            primitive.material >= 0 && static_cast<std::size_t>(primitive.material) < materialNames.size()
                ? primitive.material
                : -1;
        auto [it, inserted] = byMaterial.try_emplace(material);
        if (inserted) {
            order.push_back(material);
            it->second.name = InstanceName(doc, node);
            if (material >= 0) it->second.material = materialNames[static_cast<std::size_t>(material)];
        }
        if (!AddPrimitive(doc, primitive, instance.world, it->second, tally, why)) {
            why = "mesh " + std::to_string(node.mesh) + ": " + why;
            return false;
        }
    }
    for (int material : order) {
        // A material whose primitives gave no triangles leaves no mesh. Each material is in
        // `order` once, so no mesh is moved from twice.
        if (!byMaterial[material].triangles.empty()) scene.meshes.push_back(std::move(byMaterial[material]));
    }
    return true;
}

// Run once after the last node, so that each kind of loss is reported as a total and not per
// primitive.
void NoteTally(const PrimitiveTally& tally, ImportedScene& scene) {
    NoteDropped({tally.points, tally.segments, tally.badFaces}, scene.leftOut);
    if (tally.withoutPositions > 0)
        scene.leftOut.push_back(
            Counted(tally.withoutPositions, "primitive without positions", "primitives without positions"));
}

}  // namespace

// The length is tested first, so shorter input gives false without being read past its end.
bool IsBinaryGltf(std::span<const std::uint8_t> head) {
    return head.size() >= 4 && head[0] == 'g' && head[1] == 'l' && head[2] == 'T' && head[3] == 'F';
}

bool LooksLikeJson(std::span<const std::uint8_t> head) {
    // Starts after a UTF-8 byte order mark if there is one, then skips the four white space
    // characters JSON allows.
    std::size_t i = head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
    // Empty or all-blank input ends here as false. Just the opening brace is looked at; whether
    // the text parses is not tested.
    return i < head.size() && head[i] == '{';
}

// On failure the scene can already hold materials, images and some meshes, as these are written
// into it while reading goes on.
bool ReadGltfScene(std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles, ImportedScene& scene,
                   std::string& error, std::shared_ptr<const void> bytesOwner) {
    try {
        gltf::Document doc;
        std::vector<int> roots;
        if (!gltf::ReadDocument(bytes, sideFiles, doc, error) || !SceneRoots(doc, roots, error)) return false;
        GltfMaterials converted = ConvertMaterials(doc);
        scene.materials = std::move(converted.materials);
        scene.images = std::move(converted.images);
        // Must come before `doc` goes out of scope at the end of the try block: until then the
        // images are views that may point into it.
        KeepImages(scene.images, bytes, std::move(bytesOwner));
        // Materials are converted one for one in file order, so a primitive's material index also
        // finds its name here.
        std::vector<std::string> names;
        for (const ImportedMaterial& m : scene.materials) names.push_back(m.name);

        PrimitiveTally tally;
        for (const NodeInstance& instance : MeshNodes(doc, roots)) {
            if (!AddNodeMeshes(doc, instance, names, scene, tally, error)) return false;
        }
        NoteTally(tally, scene);
    } catch (const std::bad_alloc&) {
        // Array sizes follow what the file holds, so a large one can exhaust memory at many
        // points; one handler here turns that into an ordinary failure.
        error = "not enough memory to read the file";
        return false;
    }
    return true;
}

}  // namespace trivert
