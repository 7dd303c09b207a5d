// Finding the image a material names. An image that the loaded file holds inside itself
// (glTF) is taken from the store. Otherwise it is a file beside the loaded one: 3DS files come
// from systems whose file names have no case and often carry an extension the image no longer
// has, so the name is matched without regard to case, and other usual image extensions are
// tried when it is missing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "preview/PreviewTexture.h"
#include "scene/SceneStore.h"

namespace trivert {

enum class TextureFind {
    Exact,           // the name as written
    OtherCase,       // the name in other letter case
    OtherExtension,  // the same stem with another image extension
    Missing,         // nothing fitting in the folder
    NoName,          // the material names no image (or the object has no material)
    Embedded,        // an image the loaded file holds inside itself
};

struct TextureLocation {
    TextureFind how = TextureFind::NoName;
    std::string name;            // the name as the material gives it
    std::filesystem::path path;  // the file found; empty unless found
};

// Looks `name` up in `folder`. Only the last component of the name counts (a name may
// carry the folders of the machine it was made on, with / or \). Order: the exact name,
// then the name in any case, then the stem in any case with .png, .jpg, .jpeg, .bmp,
// .gif, .tga (in that order); among several files of one kind the first by name wins.
TextureLocation FindTextureFile(const std::filesystem::path& folder, std::string_view name);

// The MatFile of the material object `object` uses, or "" when it has none.
std::string ObjectTextureName(const SceneStore& store, int object);

// The folder of the loaded file ("." for a bare file name).
std::filesystem::path LoadedFileFolder(const SceneStore& store);

// The image of that name that the loaded file holds inside itself, or null.
const EmbeddedImage* FindEmbeddedImage(const SceneStore& store, std::string_view name);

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
