#include "cli/CliTexture.h"

#include <stb_image.h>

#include <memory>

namespace trivert {

bool DecodeImageFile(const std::filesystem::path& file, PreviewTexture& out) {
    int width = 0, height = 0, channels = 0;
    // Four channels whatever the file holds: RGBA bytes, rows from the top.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(file.c_str(), &width, &height, &channels, 4),
                                                     stbi_image_free);
    if (!pixels) return false;
    PreviewTexture texture = PreviewTexture::FromRgba(pixels.get(), width, height);
    if (texture.Empty()) return false;
    out = std::move(texture);
    return true;
}

}  // namespace trivert
