// Loading the image a material names into a texture for the preview, from where
// scene/TextureSources.h finds it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "preview/PreviewTexture.h"
#include "scene/SceneStore.h"
#include "scene/TextureSources.h"

namespace trivert {

// Decodes an image file into a texture; false when it cannot be read.
using TextureDecoder = std::function<bool(const std::filesystem::path& file, PreviewTexture& out)>;
// Decodes the bytes of an image file (PNG, JPEG, ...) into a texture; false when they
// cannot be read.
using ImageBytesDecoder = std::function<bool(std::span<const std::uint8_t> bytes, PreviewTexture& out)>;

struct ObjectTexture {
    PreviewTexture texture;
    bool fromFile = false;  // else the checker stands in
    std::string status;     // "CWALL02.JPG: found as CWALL02.jpg", "TEST.GIF: not found — checker"
};

// The texture of object `object`: its material's image, embedded in the loaded file and
// decoded with `decodeBytes`, or found beside it and decoded with `decode`; or the checker
// with the reason it stands in.
ObjectTexture LoadObjectTexture(const SceneStore& store, int object, const TextureDecoder& decode,
                                const ImageBytesDecoder& decodeBytes = {});

// The status line for a lookup; `decoded` says whether a file found could be read.
std::string TextureStatusText(const TextureLocation& location, bool decoded);

}  // namespace trivert
