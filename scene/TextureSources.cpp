/*
 * Turns the image name of a material into a place to read the image from. ObjectTextureName gives
 * the name and LoadedFileFolder a folder to search; FindTextureFile compares a name with one
 * sorted listing of a folder, from the strictest match to the loosest, while FindEmbeddedImage
 * looks only in the store. Nothing is cached, so each search reads the folder afresh.
 */
#include "scene/TextureSources.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "os/Path.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

namespace fs = std::filesystem;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes of UTF-8 letters outside ASCII can be.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The regular files of `folder` (or links to them), sorted by name; empty when it cannot
// be read.
std::vector<std::string> FolderFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // increment(error) ends the loop on a failure instead of throwing; the names read up to then
    // are kept.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code kindError;
        if (it->is_regular_file(kindError)) names.push_back(os::Utf8FromPath(it->path().filename()));
    }
    // A folder is listed in no specified order; sorting makes the winner among several matches
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

constexpr const char* IMAGE_EXTENSIONS[] = {".png", ".jpg", ".jpeg", ".bmp", ".gif", ".tga"};

}  // namespace

TextureLocation FindTextureFile(const fs::path& folder, std::string_view name) {
    TextureLocation found;
    found.name = std::string(name);
    const std::string_view file = os::LastPathComponent(name);
    // Returns with the initial NoName, not Missing.
    if (file.empty() || file == "." || file == "..") return found;
    found.how = TextureFind::Missing;

    const std::vector<std::string> files = FolderFiles(folder);
    if (std::find(files.begin(), files.end(), file) != files.end()) {
        found.how = TextureFind::Exact;
        found.path = folder / os::PathFromUtf8(file);
        return found;
    }
    const std::string lower = Lower(file);
    for (const std::string& candidate : files) {
        if (Lower(candidate) == lower) {
            found.how = TextureFind::OtherCase;
            found.path = folder / os::PathFromUtf8(candidate);
            return found;
        }
    }
    const std::string stem = Lower(os::Stem(file));
    // Extensions are the outer loop, so their order outranks the file names': for wood.tga, with
    // wood.bmp and Wood.png present, Wood.png is taken.
    for (const char* extension : IMAGE_EXTENSIONS) {
        for (const std::string& candidate : files) {
            if (Lower(candidate) == stem + extension) {
                found.how = TextureFind::OtherExtension;
                found.path = folder / os::PathFromUtf8(candidate);
                return found;
            }
        }
    }
    return found;
}

std::string ObjectTextureName(const SceneStore& store, int object) {
    if (!IsLiveObject(store, object)) return {};
    const int m = FindMaterial(store, TextView(store.Objects[object].MaterialName));
    return m >= 0 ? std::string(TextView(store.Materials[m].MatFile)) : std::string();
}

fs::path LoadedFileFolder(const SceneStore& store) {
    const fs::path parent = os::PathFromUtf8(TextView(store.LoadedFileName)).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

const EmbeddedImage* FindEmbeddedImage(const SceneStore& store, std::string_view name) {
    for (const EmbeddedImage& image : store.EmbeddedImages) {
        // An empty name matches nothing, even an image whose own name is empty.
        if (!name.empty() && image.Name == name) return &image;
    }
    return nullptr;
}

}  // namespace trivert
