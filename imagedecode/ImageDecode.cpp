#include "imagedecode/ImageDecode.h"

#include <stb_image.h>

#include <climits>
#include <memory>
#include <vector>

#include "os/InputFile.h"
#include "os/Path.h"

namespace trivert {

namespace {

// The whole file, or false when it cannot be read (or is too large for the decoder).
bool ReadWholeFile(const std::filesystem::path& file, std::vector<stbi_uc>& bytes) {
    os::InputFile input;
    if (!input.Open(os::Utf8FromPath(file).c_str()) || input.Size() > INT_MAX) return false;
    bytes.resize(static_cast<std::size_t>(input.Size()));
    return input.ReadAt(bytes.data(), bytes.size(), 0) == bytes.size();
}

}  // namespace

bool DecodeImageBytes(std::span<const std::uint8_t> bytes, PreviewTexture& out) {
    if (bytes.size() > INT_MAX) return false;
    int width = 0, height = 0, channels = 0;
    // Four channels whatever the file holds: RGBA bytes, rows from the top.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4),
        stbi_image_free);
    if (!pixels) return false;
    PreviewTexture texture = PreviewTexture::FromRgba(pixels.get(), width, height);
    if (texture.Empty()) return false;
    out = std::move(texture);
    return true;
}

bool DecodeImageFile(const std::filesystem::path& file, PreviewTexture& out) {
    std::vector<stbi_uc> bytes;
    return ReadWholeFile(file, bytes) && DecodeImageBytes(bytes, out);
}

}  // namespace trivert
