// Telling OBJ text from other files by its first statement.
#pragma once

#include <cstdint>
#include <span>

namespace trivert {

// True when the bytes begin as OBJ text does: no zero byte, and the first line that is
// neither empty nor a comment starts with an OBJ statement.
bool LooksLikeObj(std::span<const std::uint8_t> head);

}  // namespace trivert
