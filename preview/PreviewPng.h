// Writes a rendered preview as a PNG picture (8-bit RGB, through stb_image_write), so
// that scripts can save the view of an object without a window system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preview/Preview.h"

namespace trivert {

// The PNG file bytes for `image`; empty for an image without pixels.
std::vector<std::uint8_t> EncodePreviewPng(const PreviewImage& image);

// Writes the PNG to `path`; false for an image without pixels or when the file cannot be
// written completely.
bool WritePreviewPng(const PreviewImage& image, const std::string& path);

}  // namespace trivert
