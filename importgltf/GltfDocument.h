// A glTF 2.0 file as plain data: the parts of its JSON that the reader uses, and the bytes of
// its buffers. A .glb's binary chunk and a .gltf's external buffers are not copied: the
// document points into the bytes it was read from (which the caller keeps alive while the
// document is used) and into the side files it holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/FileBytes.h"
#include "importgltf/MeshoptDecode.h"
#include "os/Memory.h"

namespace trivert::gltf {

inline constexpr int MODE_POINTS = 0;
inline constexpr int MODE_LINES = 1;
inline constexpr int MODE_LINE_LOOP = 2;
inline constexpr int MODE_LINE_STRIP = 3;
inline constexpr int MODE_TRIANGLES = 4;
inline constexpr int MODE_TRIANGLE_STRIP = 5;
inline constexpr int MODE_TRIANGLE_FAN = 6;

inline constexpr int BYTE = 5120;
inline constexpr int UNSIGNED_BYTE = 5121;
inline constexpr int SHORT = 5122;
inline constexpr int UNSIGNED_SHORT = 5123;
inline constexpr int UNSIGNED_INT = 5125;
inline constexpr int FLOAT = 5126;

struct Buffer {
    std::span<const std::uint8_t> bytes;  // byteLength bytes (none for a placeholder)
    std::vector<std::uint8_t> owned;      // a side file's bytes
};

struct BufferView {
    int buffer = -1;
    std::size_t byteOffset = 0;
    std::size_t byteLength = 0;
    std::size_t byteStride = 0;  // 0: tightly packed
    // EXT_meshopt_compression: the compressed bytes lie in `meshoptBuffer`; the view's own
    // bytes are decoded from them when an accessor first reads the view.
    bool meshopt = false;
    int meshoptBuffer = -1;
    std::size_t meshoptOffset = 0;
    std::size_t meshoptLength = 0;
    MeshoptView meshoptView;
    bool decoded = false;
    std::vector<std::uint8_t> decodedBytes;
};

struct SparseArray {
    int bufferView = -1;
    std::size_t byteOffset = 0;
    int componentType = 0;  // indices only
};

struct Accessor {
    int bufferView = -1;
    std::size_t byteOffset = 0;
    int componentType = 0;
    bool normalized = false;
    std::size_t count = 0;
    int components = 0;  // 1 SCALAR, 2 VEC2, 3 VEC3, 4 VEC4; 0 for the matrix types
    bool sparse = false;
    std::size_t sparseCount = 0;
    SparseArray sparseIndices;
    SparseArray sparseValues;
};

// KHR_draco_mesh_compression on a primitive: the view of the compressed bytes, and the Draco
// attribute ids of the positions and texture coordinates (-1: none).
struct DracoPart {
    int bufferView = -1;
    int position = -1;
    int texcoord = -1;
};

struct Primitive {
    int position = -1;           // the accessors of POSITION and TEXCOORD_n
    std::vector<int> texcoords;  // by set: TEXCOORD_0, TEXCOORD_1, ... (-1: absent)
    int indices = -1;
    int material = -1;
    int mode = MODE_TRIANGLES;
    bool draco = false;
    DracoPart dracoPart;
    int TexCoord(int set) const {
        return set >= 0 && static_cast<std::size_t>(set) < texcoords.size() ? texcoords[static_cast<std::size_t>(set)]
                                                                            : -1;
    }
};

struct Mesh {
    std::string name;
    std::vector<Primitive> primitives;
};

// A material's reference to a texture, with its KHR_texture_transform.
struct TextureRef {
    int index = -1;
    int texCoord = 0;
    bool transformed = false;
    std::array<double, 2> offset = {0.0, 0.0};
    double rotation = 0.0;
    std::array<double, 2> scale = {1.0, 1.0};
};

struct Material {
    std::string name;
    std::array<double, 4> baseColor = {1.0, 1.0, 1.0, 1.0};
    double roughness = 1.0;
    TextureRef baseColorTexture;
    bool specularGlossiness = false;  // KHR_materials_pbrSpecularGlossiness
    std::array<double, 4> diffuse = {1.0, 1.0, 1.0, 1.0};
    std::array<double, 3> specular = {1.0, 1.0, 1.0};
    double glossiness = 1.0;
    TextureRef diffuseTexture;
    bool unlit = false;  // KHR_materials_unlit
    std::string alphaMode = "OPAQUE";
    // The texture that gives the colour: the diffuse one with specular-glossiness.
    const TextureRef& ColourTexture() const { return specularGlossiness ? diffuseTexture : baseColorTexture; }
};

struct Texture {
    int source = -1;
};

struct Image {
    std::string name;
    std::string uri;  // a file of its own; empty when the image is in the file
    std::string mimeType;
    int bufferView = -1;
    std::string_view dataUri;                    // a data: URI, in the JSON text
    std::span<const std::uint8_t> dataUriBytes;  // its bytes, decoded in place
};

struct Node {
    std::string name;
    bool hasMatrix = false;
    std::array<double, 16> matrix{};
    std::array<double, 3> translation = {0.0, 0.0, 0.0};
    std::array<double, 4> rotation = {0.0, 0.0, 0.0, 1.0};
    std::array<double, 3> scale = {1.0, 1.0, 1.0};
    std::vector<int> children;
    int mesh = -1;
};

struct Scene {
    std::vector<int> nodes;
};

// Gives back a document's JSON text: its pages (`bytes` of them), or to the heap (0).
struct TextPages {
    std::size_t bytes = 0;
    void operator()(char* text) const noexcept {
        if (bytes == 0) delete[] text;
        else os::ReleasePages(text, bytes);
    }
};

struct Document {
    std::string version;  // asset.version
    std::vector<std::string> extensionsUsed;
    std::vector<std::string> extensionsRequired;
    std::vector<Buffer> buffers;
    std::vector<BufferView> bufferViews;
    std::vector<Accessor> accessors;
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    std::vector<Texture> textures;
    std::vector<Image> images;
    std::vector<Node> nodes;
    std::vector<Scene> scenes;
    int scene = -1;  // -1: the file names none
    // The JSON text, parsed in place: names and data: URIs point into it, and the bytes of a
    // data: URI are decoded over its own text. A large one's pages are all made present in
    // one call before it is copied in, rather than a page fault for each 4 KiB.
    std::unique_ptr<char, TextPages> text;
};

// Reads the document from a file's bytes (a .glb when they begin with "glTF", JSON
// otherwise), with its buffers: the .glb's binary chunk, data: URIs decoded, other files read
// through `sideFiles`. False, with the reason in `error`, when the file is damaged, is
// glTF 1.0, or needs what cannot be read.
bool ReadDocument(std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles, Document& doc,
                  std::string& error);

}  // namespace trivert::gltf
