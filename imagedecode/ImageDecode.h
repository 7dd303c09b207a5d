// Image decoding with stb_image (PNG, JPEG, BMP, GIF, TGA and a few more): all of
// trivert-cli's textured renders, so that it needs no window system library, and the
// desktop preview's images that Qt's readers refuse.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "preview/PreviewTexture.h"

namespace trivert {

// Decodes the bytes of an image file (read from disk, or an image a glTF file holds inside
// itself) into `out`; false (and `out` left as it was) when it is no image the decoder knows
// or holds too many texels.
bool DecodeImageBytes(std::span<const std::uint8_t> bytes, PreviewTexture& out);

// Decodes `file` into `out`; false (and `out` left as it was) when it cannot be read.
bool DecodeImageFile(const std::filesystem::path& file, PreviewTexture& out);

}  // namespace trivert
