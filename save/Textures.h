// The pictures that travel with a saved model: for every material of the objects a save
// writes (rows with Add set), the image its texture name refers to, written into a folder
// under exactly that name, so that a program reading the include file or the .zeb finds it
// there. The image is the one the preview shows (scene/TextureSources.h): embedded in the
// loaded file, copied byte for byte, or the file found beside it, copied byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scene/SceneStore.h"
#include "scene/TextureSources.h"

namespace trivert {

// What became of one picture.
enum class TextureOutcome {
    Pending,    // looked up, not written (yet)
    Written,    // in the folder under its name
    BadName,    // a name that cannot be a file name in the folder as it stands; skipped
    Missing,    // found neither in the loaded file nor beside it; skipped
    CantWrite,  // found, but reading it or writing the copy failed
};

struct TexturePicture {
    std::string name;                    // the texture name, as the materials give it
    std::vector<std::string> materials;  // the materials of written objects that name it
    TextureLocation location;            // where it was found (how == Embedded: in the loaded file)
    bool nameWritable = true;            // WritableTextureName(name)
    TextureOutcome outcome = TextureOutcome::Pending;
    std::filesystem::path written;  // the copy's path once Written
    std::uint64_t bytes = 0;        // the picture's size, once found
    int systemError = 0;            // why CantWrite, when the system said
};

// Whether `name` can be written as a file name inside a folder on every system the program
// runs on: not empty, no folder separator (/ or \), not "." or "..", no character below 32
// nor any of < > : " | ? *, not ending in a dot or a space, and not a device name of
// Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension).
bool WritableTextureName(std::string_view name);

// Where the picture named `name` is: embedded in the loaded file, or beside it; `bytes` gets
// its size when found.
TextureLocation LocateTexture(const SceneStore& store, const std::string& name, std::uint64_t& bytes);

// The pictures of the materials of the written objects, one per distinct texture name, in
// the order of the material table; looked up, nothing written. Materials without a texture
// name have no picture.
std::vector<TexturePicture> FindSavedTextures(const SceneStore& store);

// Writes each picture found and with a writable name into `folder` (made when missing) as
// the saves replace files (os/FileReplacement.h), and sets each outcome. Returns false when
// a picture that was found could not be written (CantWrite); missing pictures and bad names
// are skipped without failing.
bool WriteTextures(const SceneStore& store, std::vector<TexturePicture>& pictures, const std::filesystem::path& folder);

// One line for a picture that was not written: "texture 'x.png' (material M): not found
// beside the scene or in it; skipped". Empty for a written or pending picture.
std::string TextureProblemText(const TexturePicture& picture);

// "exact", "other case", "other extension", "embedded", "missing": how the picture was found.
const char* TextureFindName(TextureFind how);

}  // namespace trivert
