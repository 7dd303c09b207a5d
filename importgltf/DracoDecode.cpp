#include "importgltf/DracoDecode.h"

#ifdef TRIVERT_HAVE_DRACO
#include <algorithm>
#include <cstddef>
#include <memory>

#include <draco/compression/decode.h>
#include <draco/core/varint_decoding.h>
#include <draco/mesh/mesh.h>
#include <draco/metadata/geometry_metadata.h>
#include <draco/metadata/metadata_decoder.h>
#endif

namespace trivert {

#ifdef TRIVERT_HAVE_DRACO

namespace {

// Most points or faces one primitive may declare, the cap the accessors keep too: more
// cannot reach the store (100 objects of 65,535 faces).
constexpr std::size_t MAX_DRACO_ELEMENTS = std::size_t{1} << 25;

// Faces and points a mesh may declare for every byte of its data. Real meshes take a byte or
// more per triangle; the limit only stops a few bytes from making the library allocate and
// fill tables for millions of faces (seconds and gigabytes) before it finds the data missing.
constexpr std::uint64_t MAX_ELEMENTS_PER_BYTE = 64;

// Reads a count as the bitstream stores it: a varint from version 2.0 on (2.2 for the
// sequential coder's counts), a 32-bit value before.
bool ReadCount(draco::DecoderBuffer& buffer, bool varint, std::uint32_t& count) {
    return varint ? draco::DecodeVarint(&count, &buffer) : buffer.Decode(&count);
}

// The faces and points the header of a Draco mesh declares, read before the library decodes
// anything. False when the header cannot be read.
bool DeclaredCounts(std::span<const std::uint8_t> compressed, std::uint32_t& faces, std::uint32_t& points) {
    draco::DecoderBuffer buffer;
    buffer.Init(reinterpret_cast<const char*>(compressed.data()), compressed.size());
    char magic[5];
    std::uint8_t major = 0, minor = 0, type = 0, method = 0;
    std::uint16_t flags = 0;
    if (!buffer.Decode(magic, 5) || !buffer.Decode(&major) || !buffer.Decode(&minor) || !buffer.Decode(&type) ||
        !buffer.Decode(&method) || !buffer.Decode(&flags))
        return false;
    const std::uint16_t version = DRACO_BITSTREAM_VERSION(major, minor);
    buffer.set_bitstream_version(version);
    if ((flags & METADATA_FLAG_MASK) != 0) {
        draco::GeometryMetadata metadata;
        if (!draco::MetadataDecoder().DecodeGeometryMetadata(&buffer, &metadata)) return false;
    }
    if (method == draco::MESH_SEQUENTIAL_ENCODING) {
        const bool varint = version >= DRACO_BITSTREAM_VERSION(2, 2);
        return ReadCount(buffer, varint, faces) && ReadCount(buffer, varint, points);
    }
    // Edgebreaker: the traversal's kind, (before 2.2) the vertices added, then the counts.
    const bool varint = version >= DRACO_BITSTREAM_VERSION(2, 0);
    std::uint8_t traversal = 0;
    std::uint32_t added = 0;
    if (!buffer.Decode(&traversal)) return false;
    if (version < DRACO_BITSTREAM_VERSION(2, 2) && !ReadCount(buffer, varint, added)) return false;
    return ReadCount(buffer, varint, points) && ReadCount(buffer, varint, faces);
}

// Empty text when the counts the header declares fit the data and the cap.
std::string CountProblem(std::span<const std::uint8_t> compressed) {
    std::uint32_t faces = 0, points = 0;
    if (!DeclaredCounts(compressed, faces, points)) return "the Draco data cannot be read: no complete header";
    const std::uint64_t most = std::min<std::uint64_t>(MAX_DRACO_ELEMENTS, compressed.size() * MAX_ELEMENTS_PER_BYTE);
    if (faces <= most && points <= most) return {};
    return "the Draco data declares " + std::to_string(faces) + " faces and " + std::to_string(points) + " points in " +
           std::to_string(compressed.size()) + " bytes";
}

// The mesh in `compressed`, or null with the reason in `why`.
std::unique_ptr<draco::Mesh> DecodeMesh(std::span<const std::uint8_t> compressed, std::string& why) {
    draco::DecoderBuffer buffer;
    buffer.Init(reinterpret_cast<const char*>(compressed.data()), compressed.size());
    auto type = draco::Decoder::GetEncodedGeometryType(&buffer);
    if (!type.ok()) {
        why = "the Draco data cannot be read: " + type.status().error_msg_string();
        return nullptr;
    }
    if (type.value() != draco::TRIANGULAR_MESH) {
        why = "the Draco data is a point cloud, not a triangle mesh";
        return nullptr;
    }
    why = CountProblem(compressed);
    if (!why.empty()) return nullptr;
    draco::Decoder decoder;
    auto mesh = decoder.DecodeMeshFromBuffer(&buffer);
    if (!mesh.ok() || !mesh.value()) {
        why = "the Draco data cannot be read: " + mesh.status().error_msg_string();
        return nullptr;
    }
    return std::move(mesh).value();
}

// The attribute `id` names, with `components` values per point; null with the reason in `why`.
const draco::PointAttribute* FindAttribute(const draco::Mesh& mesh, int id, int components, const char* what,
                                           std::string& why) {
    const draco::PointAttribute* attribute = id < 0 ? nullptr : mesh.GetAttributeByUniqueId(std::uint32_t(id));
    if (!attribute) {
        why = std::string("the Draco data has no attribute ") + std::to_string(id) + " for " + what;
        return nullptr;
    }
    if (attribute->num_components() != components) {
        why = std::string("the Draco attribute for ") + what + " has " + std::to_string(attribute->num_components()) +
              " components instead of " + std::to_string(components);
        return nullptr;
    }
    return attribute;
}

// Every point's value of `attribute` as floats, `components` per point.
bool ReadAttribute(const draco::Mesh& mesh, const draco::PointAttribute& attribute, int components,
                   std::vector<float>& out, std::string& why) {
    const std::size_t points = mesh.num_points();
    out.assign(points * std::size_t(components), 0.0f);
    for (std::size_t point = 0; point < points; ++point) {
        const draco::PointIndex index(static_cast<std::uint32_t>(point));
        if (!attribute.is_mapping_identity() && point >= attribute.indices_map_size()) {
            why = "a Draco attribute does not cover every point";
            return false;
        }
        const draco::AttributeValueIndex value = attribute.mapped_index(index);
        if (value.value() >= attribute.size() ||
            !attribute.ConvertValue<float>(value, std::int8_t(components), &out[point * std::size_t(components)])) {
            why = "a Draco attribute value cannot be read as numbers";
            return false;
        }
    }
    return true;
}

// The faces as three point indices each.
bool ReadFaces(const draco::Mesh& mesh, std::vector<std::uint32_t>& out, std::string& why) {
    const std::size_t faces = mesh.num_faces();
    out.clear();
    out.reserve(faces * 3);
    for (std::size_t face = 0; face < faces; ++face) {
        for (const draco::PointIndex& corner : mesh.face(draco::FaceIndex(static_cast<std::uint32_t>(face)))) {
            if (corner.value() >= mesh.num_points()) {
                why = "a Draco face names a point the mesh does not have";
                return false;
            }
            out.push_back(corner.value());
        }
    }
    return true;
}

}  // namespace

bool DracoAvailable() {
    return true;
}

bool DecodeDracoPrimitive(std::span<const std::uint8_t> compressed, int positionId, int texcoordId, DracoPrimitive& out,
                          std::string& why) {
    out = {};
    const std::unique_ptr<draco::Mesh> mesh = DecodeMesh(compressed, why);
    if (!mesh) return false;
    if (mesh->num_points() > MAX_DRACO_ELEMENTS || mesh->num_faces() > MAX_DRACO_ELEMENTS) {
        why = "the Draco mesh declares " + std::to_string(mesh->num_points()) + " points and " +
              std::to_string(mesh->num_faces()) + " faces, more than a primitive may have";
        return false;
    }
    const draco::PointAttribute* positions = FindAttribute(*mesh, positionId, 3, "POSITION", why);
    if (!positions || !ReadAttribute(*mesh, *positions, 3, out.positions, why)) return false;
    if (texcoordId != -1) {
        const draco::PointAttribute* uvs = FindAttribute(*mesh, texcoordId, 2, "TEXCOORD_0", why);
        if (!uvs || !ReadAttribute(*mesh, *uvs, 2, out.uvs, why)) return false;
    }
    return ReadFaces(*mesh, out.indices, why);
}

#else  // no Draco library in this build

bool DracoAvailable() {
    return false;
}

bool DecodeDracoPrimitive(std::span<const std::uint8_t>, int, int, DracoPrimitive& out, std::string& why) {
    out = {};
    why = "this build cannot read KHR_draco_mesh_compression";
    return false;
}

#endif

}  // namespace trivert
