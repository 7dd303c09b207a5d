// The typed arrays of a glTF file (accessors over buffer views over buffers) read into plain
// vectors, every offset, stride and count checked against the bytes that really exist.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "importgltf/GltfDocument.h"

namespace trivert {

// Most elements one accessor may declare; more cannot reach the store anyway (100 objects
// of 65,535 faces), and an accessor without data would otherwise ask for any amount of zeros.
inline constexpr std::size_t MAX_ACCESSOR_ELEMENTS = std::size_t{1} << 25;

// Reads accessor `index` as `components` floats per element (3 for VEC3, 2 for VEC2):
// floats as they are, integers converted (normalised ones to 0 .. 1 or -1 .. 1), sparse
// substitutions applied, an accessor without a buffer view as zeros. False, with the
// reason in `why`, when the accessor is of another type or does not fit its data.
// A meshopt-compressed buffer view is decoded on its first use, and kept in `doc`.
bool ReadFloatAccessor(gltf::Document& doc, int index, int components, std::vector<float>& out, std::string& why);

// The bytes of buffer view `view` (a meshopt-compressed view decoded on its first use).
bool ReadViewBytes(gltf::Document& doc, int view, std::span<const std::uint8_t>& bytes, std::string& why);

// Reads accessor `index` as vertex indices (a SCALAR of unsigned 8-, 16- or 32-bit integers).
bool ReadIndexAccessor(gltf::Document& doc, int index, std::vector<std::uint32_t>& out, std::string& why);

}  // namespace trivert
