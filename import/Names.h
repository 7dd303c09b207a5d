// Names from other formats made what the 3D Studio loader makes of a name: every byte
// outside "0" .. "z" becomes "_", an object name does not begin with a digit, and the text
// fits the store's field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trivert {

// Longest object name (the 20-byte Name field and its terminator) and material name (the
// 3D Studio loader reads at most 16 bytes of a material name).
inline constexpr std::size_t MAX_OBJECT_NAME = 19;
inline constexpr std::size_t MAX_MATERIAL_NAME = 16;

// An object name: cut to MAX_OBJECT_NAME bytes, sanitised, a leading digit becomes "N".
std::string ObjectName(std::string_view raw);

// The name of part `part` (1-based) of an object split into several: the first part keeps
// the name, part k gets "_k" appended, the name cut so that the whole still fits.
std::string PartName(std::string_view objectName, int part);

// A material name, for the material record and for the objects that use it alike: cut to
// MAX_MATERIAL_NAME bytes and sanitised; a leading digit stays.
std::string MaterialName(std::string_view raw);

}  // namespace trivert
