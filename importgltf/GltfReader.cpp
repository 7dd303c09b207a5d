#include "importgltf/GltfReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <new>
#include <vector>

#include "import/LeftOut.h"
#include "importgltf/Accessors.h"
#include "importgltf/GltfMaterials.h"

namespace trivert {

namespace {

// Column-major 4 x 4 matrix, as glTF writes them.
using Matrix = std::array<double, 16>;

constexpr Matrix IDENTITY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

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
Matrix LocalMatrix(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        Matrix m{};
        std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
        return m;
    }
    const double tx = node.translation.size() == 3 ? node.translation[0] : 0.0;
    const double ty = node.translation.size() == 3 ? node.translation[1] : 0.0;
    const double tz = node.translation.size() == 3 ? node.translation[2] : 0.0;
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
    if (node.rotation.size() == 4) {
        x = node.rotation[0], y = node.rotation[1], z = node.rotation[2], w = node.rotation[3];
    }
    const double sx = node.scale.size() == 3 ? node.scale[0] : 1.0;
    const double sy = node.scale.size() == 3 ? node.scale[1] : 1.0;
    const double sz = node.scale.size() == 3 ? node.scale[2] : 1.0;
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

double Determinant3(const Matrix& m) {
    return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
           m[8] * (m[1] * m[6] - m[5] * m[2]);
}

// A point of the scene in the store's axes: glTF's +Y (up) becomes +Z, its +Z (towards the
// viewer) becomes -Y.
Vec3 ScenePoint(const Matrix& m, const float* p) {
    const double x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const double y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const double z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
    return Vec3{static_cast<float>(x), static_cast<float>(-z), static_cast<float>(y)};
}

struct NodeInstance {
    int node;
    Matrix world;
};

// The mesh nodes of the scene to show, depth first, each node once (a file that names a
// node twice or in a cycle gets no second visit).
std::vector<NodeInstance> MeshNodes(const tinygltf::Model& model) {
    const auto nodeCount = model.nodes.size();
    std::vector<int> roots;
    const int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (sceneIndex < static_cast<int>(model.scenes.size())) {
        roots = model.scenes[static_cast<std::size_t>(sceneIndex)].nodes;
    } else {
        // No scene: every node that is nobody's child.
        std::vector<bool> child(nodeCount, false);
        for (const tinygltf::Node& node : model.nodes)
            for (int c : node.children)
                if (c >= 0 && static_cast<std::size_t>(c) < nodeCount) child[static_cast<std::size_t>(c)] = true;
        for (std::size_t n = 0; n < nodeCount; ++n)
            if (!child[n]) roots.push_back(static_cast<int>(n));
    }
    std::vector<bool> visited(nodeCount, false);
    std::vector<NodeInstance> result;
    std::vector<NodeInstance> stack;
    for (auto r = roots.rbegin(); r != roots.rend(); ++r) stack.push_back({*r, IDENTITY});
    while (!stack.empty()) {
        const NodeInstance parent = stack.back();
        stack.pop_back();
        if (parent.node < 0 || static_cast<std::size_t>(parent.node) >= nodeCount ||
            visited[static_cast<std::size_t>(parent.node)])
            continue;
        visited[static_cast<std::size_t>(parent.node)] = true;
        const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(parent.node)];
        const Matrix world = Multiply(parent.world, LocalMatrix(node));
        if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) < model.meshes.size())
            result.push_back({parent.node, world});
        for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.push_back({*c, world});
    }
    return result;
}

// What the primitives left out, counted over the whole file.
struct PrimitiveTally {
    std::size_t points = 0;
    std::size_t segments = 0;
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
        case TINYGLTF_MODE_TRIANGLES:
            t.reserve(n / 3);
            for (std::size_t i = 0; i + 2 < n; i += 3) t.push_back({index[i], index[i + 1], index[i + 2]});
            break;
        case TINYGLTF_MODE_TRIANGLE_STRIP:
            for (std::size_t i = 0; i + 2 < n; ++i) {
                if (i % 2 == 0) t.push_back({index[i], index[i + 1], index[i + 2]});
                else t.push_back({index[i], index[i + 2], index[i + 1]});
            }
            break;
        case TINYGLTF_MODE_TRIANGLE_FAN:
            for (std::size_t i = 1; i + 1 < n; ++i) t.push_back({index[i], index[i + 1], index[0]});
            break;
        case TINYGLTF_MODE_POINTS: tally.points += n; break;
        case TINYGLTF_MODE_LINE: tally.segments += n / 2; break;
        case TINYGLTF_MODE_LINE_LOOP: tally.segments += n > 1 ? n : 0; break;
        case TINYGLTF_MODE_LINE_STRIP: tally.segments += n > 1 ? n - 1 : 0; break;
        default: break;
    }
    return t;
}

// Appends one primitive, in scene space, to the mesh of its material.
bool AddPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive, const Matrix& world,
                  ImportedMesh& out, PrimitiveTally& tally, std::string& why) {
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) {
        ++tally.withoutPositions;
        return true;
    }
    std::vector<float> p;
    if (!ReadFloatAccessor(model, position->second, 3, p, why)) return false;
    const std::size_t count = p.size() / 3;
    std::vector<std::uint32_t> index;
    if (primitive.indices >= 0) {
        if (!ReadIndexAccessor(model, primitive.indices, index, why)) return false;
    } else {
        index.resize(count);
        for (std::size_t i = 0; i < count; ++i) index[i] = static_cast<std::uint32_t>(i);
    }
    std::vector<std::array<std::uint32_t, 3>> triangles = Triangles(primitive.mode, index, tally);
    if (triangles.empty()) return true;

    std::vector<float> uv;
    const auto texcoord = primitive.attributes.find("TEXCOORD_0");
    if (texcoord != primitive.attributes.end() &&
        (!ReadFloatAccessor(model, texcoord->second, 2, uv, why) || uv.size() / 2 != count)) {
        if (why.empty()) why = "TEXCOORD_0 and POSITION differ in count";
        return false;
    }
    const std::size_t base = out.positions.size();
    if (!uv.empty() && out.uvs.empty()) out.uvs.resize(base, TexCoord{0.0f, 0.0f});
    for (std::size_t v = 0; v < count; ++v) out.positions.push_back(ScenePoint(world, &p[3 * v]));
    if (!uv.empty()) {
        for (std::size_t v = 0; v < count; ++v) out.uvs.push_back(TexCoord{uv[2 * v], 1.0f - uv[2 * v + 1]});
    } else if (!out.uvs.empty()) {
        out.uvs.resize(out.positions.size(), TexCoord{0.0f, 0.0f});
    }
    // A mirroring transform turns the faces inside out; swapping two corners turns them back.
    const bool mirrored = Determinant3(world) < 0.0;
    for (auto& t : triangles) {
        if (t[0] >= count || t[1] >= count || t[2] >= count) {
            ++tally.badFaces;
            continue;
        }
        if (mirrored) std::swap(t[1], t[2]);
        out.triangles.push_back({static_cast<std::uint32_t>(base + t[0]), static_cast<std::uint32_t>(base + t[1]),
                                 static_cast<std::uint32_t>(base + t[2])});
    }
    return true;
}

std::string InstanceName(const tinygltf::Model& model, const tinygltf::Node& node) {
    if (!node.name.empty()) return node.name;
    const tinygltf::Mesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
    return mesh.name.empty() ? "Mesh" + std::to_string(node.mesh) : mesh.name;
}

// The meshes of one node: one per material its mesh uses, in the order of first use.
bool AddNodeMeshes(const tinygltf::Model& model, const NodeInstance& instance,
                   const std::vector<std::string>& materialNames, ImportedScene& scene, PrimitiveTally& tally,
                   std::string& why) {
    const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(instance.node)];
    const tinygltf::Mesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
    std::vector<int> order;
    std::map<int, ImportedMesh> byMaterial;
    for (const tinygltf::Primitive& primitive : mesh.primitives) {
        const int material =
            primitive.material >= 0 && static_cast<std::size_t>(primitive.material) < materialNames.size()
                ? primitive.material
                : -1;
        auto [it, inserted] = byMaterial.try_emplace(material);
        if (inserted) {
            order.push_back(material);
            it->second.name = InstanceName(model, node);
            if (material >= 0) it->second.material = materialNames[static_cast<std::size_t>(material)];
        }
        if (!AddPrimitive(model, primitive, instance.world, it->second, tally, why)) {
            why = "mesh " + std::to_string(node.mesh) + ": " + why;
            return false;
        }
    }
    for (int material : order) {
        if (!byMaterial[material].triangles.empty()) scene.meshes.push_back(std::move(byMaterial[material]));
    }
    return true;
}

void NoteTally(const PrimitiveTally& tally, ImportedScene& scene) {
    NoteDropped({tally.points, tally.segments, tally.badFaces}, scene.leftOut);
    if (tally.withoutPositions > 0)
        scene.leftOut.push_back(
            Counted(tally.withoutPositions, "primitive without positions", "primitives without positions"));
}

// tinygltf reaches the files a .gltf names through these, and so through the OS layer.
bool AnyFileExists(const std::string&, void*) {
    return true;
}
std::string SamePath(const std::string& path, void*) {
    return path;
}
bool ReadSideFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    const auto& reader = *static_cast<const SideFileReader*>(user);
    std::vector<std::uint8_t> bytes;
    if (!reader(path, bytes)) {
        if (err) *err += "cannot read " + path + "\n";
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}
bool WriteNoFile(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Keeps an embedded image's bytes as they are (the preview decodes them when it shows
// them). An image in a buffer view must lie inside one of the file's buffers.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                    const unsigned char* bytes, int size, void* user) {
    if (size < 0) return false;
    if (image->bufferView >= 0) {
        const auto& buffers = static_cast<const tinygltf::Model*>(user)->buffers;
        const bool inside = std::any_of(buffers.begin(), buffers.end(), [&](const tinygltf::Buffer& b) {
            const unsigned char* begin = b.data.data();
            return !b.data.empty() && bytes >= begin && bytes <= begin + b.data.size() &&
                   static_cast<std::size_t>(size) <= static_cast<std::size_t>(begin + b.data.size() - bytes);
        });
        if (!inside) {
            if (err) *err += "an image's buffer view runs past the end of its buffer\n";
            return false;
        }
    }
    image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

bool ParseModel(std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles, tinygltf::Model& model,
                std::string& error) {
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks(
        {&AnyFileExists, &SamePath, &ReadSideFile, &WriteNoFile, const_cast<SideFileReader*>(&sideFiles)});
    loader.SetImageLoader(&KeepImageBytes, &model);
    std::string warnings;
    if (bytes.size() > 0xFFFFFFFFu) {
        error = "the file is larger than 4 GB";
        return false;
    }
    const auto size = static_cast<unsigned int>(bytes.size());
    const bool ok = IsBinaryGltf(bytes)
                        ? loader.LoadBinaryFromMemory(&model, &error, &warnings, bytes.data(), size, "")
                        : loader.LoadASCIIFromString(&model, &error, &warnings,
                                                     reinterpret_cast<const char*>(bytes.data()), size, "");
    if (!ok && error.empty()) error = "tinygltf could not read the file";
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return ok;
}

// Geometry in a compressed form that tinygltf does not unpack cannot be read at all.
bool GeometryReadable(const tinygltf::Model& model, ImportedScene& scene, std::string& error) {
    for (const std::string& extension : model.extensionsRequired) {
        if (extension == "KHR_draco_mesh_compression" || extension == "EXT_meshopt_compression") {
            error = "the geometry is compressed with " + extension + ", which cannot be read";
            return false;
        }
        if (extension != "KHR_mesh_quantization")
            scene.leftOut.push_back("what the required extension " + extension + " adds");
    }
    return true;
}

}  // namespace

bool IsBinaryGltf(std::span<const std::uint8_t> head) {
    return head.size() >= 4 && head[0] == 'g' && head[1] == 'l' && head[2] == 'T' && head[3] == 'F';
}

bool LooksLikeJson(std::span<const std::uint8_t> head) {
    std::size_t i = head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
    return i < head.size() && head[i] == '{';
}

bool ReadGltfScene(std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles, ImportedScene& scene,
                   std::string& error) {
    try {
        tinygltf::Model model;
        if (!ParseModel(bytes, sideFiles, model, error) || !GeometryReadable(model, scene, error)) return false;
        const GltfMaterials converted = ConvertMaterials(model);
        scene.materials = converted.materials;
        scene.images = converted.images;
        std::vector<std::string> names;
        for (const ImportedMaterial& m : converted.materials) names.push_back(m.name);

        PrimitiveTally tally;
        for (const NodeInstance& instance : MeshNodes(model)) {
            if (!AddNodeMeshes(model, instance, names, scene, tally, error)) return false;
        }
        NoteTally(tally, scene);
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read the file";
        return false;
    } catch (const std::exception& e) {
        error = std::string("tinygltf: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace trivert
