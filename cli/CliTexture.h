// Image decoding for trivert-cli's textured renders, with stb_image (PNG, JPEG, BMP, GIF,
// TGA and a few more), so that the command-line tool needs no window system library.
#pragma once

#include <filesystem>

#include "preview/PreviewTexture.h"

namespace trivert {

// Decodes `file` into `out`; false (and `out` left as it was) when it cannot be read.
bool DecodeImageFile(const std::filesystem::path& file, PreviewTexture& out);

}  // namespace trivert
