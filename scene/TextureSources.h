// Where the image a material names is: inside the loaded file (a glTF image), or a file
// beside it. 3DS files come from systems whose file names have no case and often carry an
// extension the image no longer has, so a file is matched without regard to case, and other
// usual image extensions are tried when it is missing. The preview draws what is found here,
// and the saves copy it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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

}  // namespace trivert
