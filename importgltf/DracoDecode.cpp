#include "importgltf/DracoDecode.h"

#ifdef TRIVERT_HAVE_DRACO
#include <cstddef>
#include <memory>

#include <draco/compression/decode.h>
#include <draco/mesh/mesh.h>
#endif

namespace trivert {

#ifdef TRIVERT_HAVE_DRACO

namespace {

// Most points or faces one primitive may declare, the cap the accessors keep too: more
// cannot reach the store (100 objects of 65,535 faces).
constexpr std::size_t MAX_DRACO_ELEMENTS = std::size_t{1} << 25;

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
