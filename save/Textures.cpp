/*
 * Finds the pictures that the materials of written objects name, then copies them.
 * FindSavedTextures comes first: it gathers one entry per distinct name, records where the picture
 * is and whether the name can be a file name, and writes nothing. WriteTextures takes that list,
 * turns those findings into an outcome for each entry and copies what it can; TextureProblemText
 * then words the outcomes that are problems. An embedded image goes before a file on disk, both in
 * the lookup and in the copy.
 */
#include "save/Textures.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <system_error>
#include <vector>

#include "os/FileReplacement.h"
#include "os/InputFile.h"
#include "os/Path.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

namespace fs = std::filesystem;

// Names Windows gives to devices in every folder, with any extension.
bool IsDeviceName(std::string_view name) {
    // The stem ends at the first dot, so "con.tar.png" gives "CON" and is refused; without a dot,
    // find returns npos and substr takes the whole name.
    std::string stem(name.substr(0, name.find('.')));
    // toupper is undefined for negative values, which bytes from 128 up are where char is signed.
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    constexpr std::array<std::string_view, 4> DEVICES = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(DEVICES.begin(), DEVICES.end(), stem) != DEVICES.end()) return true;
    // Exactly four characters: "COM1" is a device, "COM0" and "COM10" are not.
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

// Whether object `i`'s row says a save writes it.
bool Written(const SceneStore& store, int i) {
    return store.Rows[i].Add != 0;
}

// The materials that written objects use, as indices into the table, in table order.
std::vector<int> MaterialsOfWrittenObjects(const SceneStore& store) {
    // One flag per material, so that a material shared by several objects comes out once, and in
    // table order whatever the order of the objects.
    std::vector<bool> used(static_cast<std::size_t>(LiveMaterialCount(store)), false);
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        const int m = FindMaterial(store, TextView(store.Objects[i].MaterialName));
        if (Written(store, i) && m >= 0) used[static_cast<std::size_t>(m)] = true;
    }
    std::vector<int> materials;
    for (std::size_t m = 0; m < used.size(); ++m) {
        if (used[m]) materials.push_back(static_cast<int>(m));
    }
    return materials;
}

}  // namespace

TextureLocation LocateTexture(const SceneStore& store, const std::string& name, std::uint64_t& bytes) {
    if (const EmbeddedImage* image = FindEmbeddedImage(store, name)) {
        bytes = image->Bytes.size();
        return {TextureFind::Embedded, name, {}};
    }
    TextureLocation location = FindTextureFile(LoadedFileFolder(store), name);
    std::error_code error;
    // With an empty path `bytes` keeps the caller's value; the error code argument keeps file_size
    // from throwing.
    if (!location.path.empty()) bytes = fs::file_size(location.path, error);
    return location;
}

namespace {

// The whole file at `path`; false (with the system's code) when it cannot be read whole.
bool ReadWholeFile(const fs::path& path, std::vector<std::uint8_t>& bytes, int& error) {
    os::InputFile file;
    if (!file.Open(os::Utf8FromPath(path).c_str())) {
        error = file.Error();
        return false;
    }
    bytes.resize(static_cast<std::size_t>(file.Size()));
    // A file that yields fewer bytes than its size counts as a failure, so no copy with a tail of
    // zeros is written.
    return file.ReadAt(bytes.data(), bytes.size(), 0) == bytes.size();
}

bool WritePicture(const SceneStore& store, TexturePicture& picture, const fs::path& folder) {
    const fs::path target = folder / os::PathFromUtf8(picture.name);
    // Owns the bytes of a file read from disk and must outlive the span; an embedded image is
    // viewed in the store without this copy.
    std::vector<std::uint8_t> copy;
    std::span<const std::uint8_t> bytes;
    if (const EmbeddedImage* image = FindEmbeddedImage(store, picture.name)) {
        bytes = image->Bytes;
    } else if (ReadWholeFile(picture.location.path, copy, picture.systemError)) {
        bytes = copy;
    } else {
        return false;
    }
    // Replaces the size from the lookup with that of the bytes read now, as the file may have
    // changed in between.
    picture.bytes = bytes.size();
    if (!os::WriteWholeFile(os::Utf8FromPath(target), bytes.data(), bytes.size(), os::Durability::Fast,
                            &picture.systemError)) {
        return false;
    }
    picture.written = target;
    return true;
}

}  // namespace

bool WritableTextureName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ') return false;
    for (const char c : name) {
        // Without the cast, UTF-8 bytes from 128 up would be negative where char is signed, and be
        // refused as control characters.
        if (static_cast<unsigned char>(c) < 32 || std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos)
            return false;
    }
    return !IsDeviceName(name);
}

std::vector<TexturePicture> FindSavedTextures(const SceneStore& store) {
    std::vector<TexturePicture> pictures;
    for (const int m : MaterialsOfWrittenObjects(store)) {
        const std::string name(TextView(store.Materials[m].MatFile));
        const std::string material(TextView(store.Materials[m].MatName));
        if (name.empty()) continue;
        // Names are compared exactly: "Wood.png" and "wood.png" are two pictures, while two
        // materials naming "wood.png" share one entry.
        auto same = std::find_if(pictures.begin(), pictures.end(), [&](const auto& p) { return p.name == name; });
        if (same != pictures.end()) {
            same->materials.push_back(material);
            continue;
        }
        TexturePicture& picture = pictures.emplace_back();
        picture.name = name;
        picture.materials.push_back(material);
        picture.nameWritable = WritableTextureName(name);
        picture.location = LocateTexture(store, name, picture.bytes);
    }
    return pictures;
}

bool WriteTextures(const SceneStore& store, std::vector<TexturePicture>& pictures, const fs::path& folder) {
    std::error_code error;
    // A failure here is not reported by itself: without the folder the copies fail one by one and
    // end as CantWrite.
    fs::create_directories(folder, error);
    bool ok = true;
    for (TexturePicture& picture : pictures) {
        // The name is tested before the location, so a picture that has a bad name and is also
        // missing ends as BadName.
        if (!picture.nameWritable) {
            picture.outcome = TextureOutcome::BadName;
        } else if (picture.location.how == TextureFind::Missing || picture.location.how == TextureFind::NoName) {
            picture.outcome = TextureOutcome::Missing;
        } else if (WritePicture(store, picture, folder)) {
            picture.outcome = TextureOutcome::Written;
        } else {
            picture.outcome = TextureOutcome::CantWrite;
            ok = false;
        }
    }
    return ok;
}

std::string TextureProblemText(const TexturePicture& picture) {
    // front() needs at least one material, which FindSavedTextures gives each entry; further
    // materials sharing the picture are not named.
    std::string text = "texture '" + picture.name + "' (material " + picture.materials.front() + "): ";
    switch (picture.outcome) {
        case TextureOutcome::BadName: return text + "the name cannot be written as a file name as it stands; skipped";
        case TextureOutcome::Missing: return text + "not found in the scene's file nor beside it; skipped";
        case TextureOutcome::CantWrite: return text + "cannot be copied into the textures folder";
        case TextureOutcome::Pending:
        case TextureOutcome::Written: break;
    }
    return {};
}

const char* TextureFindName(TextureFind how) {
    switch (how) {
        case TextureFind::Exact: return "exact";
        case TextureFind::OtherCase: return "other case";
        case TextureFind::OtherExtension: return "other extension";
        case TextureFind::Embedded: return "embedded";
        case TextureFind::Missing:
        case TextureFind::NoName: break;
    }
    return "missing";
}

}  // namespace trivert
