/*
 * Chooses a reader for a model file from its first bytes and its name, fills a SceneStore and
 * reports the outcome as an IoResult. 3D Studio files, files of unknown format and files that
 * cannot be opened go by path to Load3dsFile. OBJ and glTF files are read whole into memory and
 * parsed into a temporary ImportedScene, which StoreOrFail turns into store objects; on refusal,
 * cancellation or a scene without triangles it releases the store's objects instead.
 */
#include "load/LoadScene.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "import/ImportedScene.h"
#include "import/LeftOut.h"
#include "import/StoreScene.h"
#include "import3ds/Load3ds.h"
#include "importgltf/GltfReader.h"
#include "importobj/ObjDetect.h"
#include "importobj/ObjReader.h"
#include "os/InputFile.h"
#include "os/Path.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// How much of a file's beginning decides its format.
constexpr std::size_t HEAD_BYTES = 65536;

// Gives the last extension with its dot, lowered in ASCII only: "part.v2.OBJ" becomes ".obj". The
// folder is split off first, so that a dot in a folder's name does not count.
std::string LowerExtension(std::string_view path) {
    const std::string name = os::SplitPath(path).name;
    const std::size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension;
}

bool HasStudioMagic(std::span<const std::uint8_t> head) {
    return head.size() >= 2 && head[0] == 0x4D && head[1] == 0x4D;
}

// The first bytes of the file; false when it cannot be opened.
bool ReadHead(const std::string& path, std::vector<std::uint8_t>& head) {
    os::InputFile file;
    if (!file.Open(path.c_str())) return false;
    head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), HEAD_BYTES)));
    // ReadAt may deliver fewer bytes than asked; the second resize drops the zeroed tail, which
    // would otherwise be judged as content.
    head.resize(file.ReadAt(head.data(), head.size(), 0));
    return true;
}

// Fills the store from what a reader made of the file. A reader's refusal, or a scene without
// a triangle to keep, fails as CantRead with the reason in the reader's terms.
IoResult StoreOrFail(SceneStore& store, bool read, ImportedScene& scene, const std::string& error,
                     WorkProgress* progress) {
    // A cancellation takes precedence over a reader's failure, whose error text is then dropped.
    const bool cancelled = progress != nullptr && progress->Cancelled();
    if (!read || cancelled) {
        store.ReleaseObjects();
        return cancelled ? IoResult::Cancelled() : IoResult::Failure(IoError::CantRead, error);
    }
    try {
        IoResult result = StoreImportedScene(store, scene);
        // Storing can succeed and still leave no live object; that becomes a failure here, with
        // its reason built from scene.leftOut.
        if (result.Ok() && LiveObjectCount(store) == 0) {
            store.ReleaseObjects();
            return IoResult::Failure(IoError::CantRead, NoTrianglesText(scene.leftOut));
        }
        if (progress != nullptr) {
            for (int i = 0; i < LiveObjectCount(store); ++i) progress->ObjectRead();
        }
        return result;
    } catch (const std::bad_alloc&) {
        // Memory may run out partway through storing, so objects already made are released before
        // the failure is reported.
        store.ReleaseObjects();
        store.ObjectCount = 0;
        return IoResult::Failure(IoError::NoMemory);
    }
}

}  // namespace

SceneFormat DetectSceneFormat(std::span<const std::uint8_t> head, std::string_view path) {
    const std::string extension = LowerExtension(path);
    // The first match wins: "a.obj" beginning with the bytes 4D 4D is Studio3ds, while "a.obj"
    // holding JSON text is Obj, because its extension is tested before LooksLikeJson.
    if (HasStudioMagic(head) || extension == ".3ds") return SceneFormat::Studio3ds;
    if (IsBinaryGltf(head) || extension == ".glb" || extension == ".gltf") return SceneFormat::Gltf;
    if (extension == ".obj") return SceneFormat::Obj;
    if (LooksLikeJson(head)) return SceneFormat::Gltf;
    if (LooksLikeObj(head)) return SceneFormat::Obj;
    return SceneFormat::Unknown;
}

IoResult LoadObjFromMemory(SceneStore& store, std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles,
                           std::string_view stem, WorkProgress* progress) {
    store.ObjectCount = 0;
    ImportedScene scene;
    std::string error;
    const bool read = ReadObjScene(bytes, sideFiles, stem, scene, error);
    return StoreOrFail(store, read, scene, error, progress);
}

IoResult LoadGltfFromMemory(SceneStore& store, std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles,
                            WorkProgress* progress, std::shared_ptr<const void> bytesOwner) {
    store.ObjectCount = 0;
    ImportedScene scene;
    std::string error;
    const bool read = ReadGltfScene(bytes, sideFiles, scene, error, std::move(bytesOwner));
    return StoreOrFail(store, read, scene, error, progress);
}

IoResult LoadSceneFile(SceneStore& store, std::string_view path, WorkProgress* progress) {
    // Refused before anything in the store changes; the longest path accepted has PATH_SIZE - 1
    // characters.
    if (path.size() >= PATH_SIZE) return IoResult::PathTooLong();
    const std::string pathText(path);
    std::vector<std::uint8_t> head;
    // A file that cannot be opened fails in the 3D Studio loader as it always has.
    const SceneFormat format = ReadHead(pathText, head) ? DetectSceneFormat(head, path) : SceneFormat::Studio3ds;
    if (format == SceneFormat::Studio3ds || format == SceneFormat::Unknown) {
        // A file that cannot be opened leaves head empty, so the embedded images are not cleared
        // here for it, nor for a file that is merely named .3ds.
        if (HasStudioMagic(head)) store.EmbeddedImages.clear();
        IoResult result = Load3dsFile(store, path, progress);
        // Only a failure gets this message, and it keeps its error code; a cancelled load is
        // passed on as it is.
        if (format == SceneFormat::Unknown && result.Status() == IoStatus::Failed) {
            return IoResult::Failure(result.Error(), "neither 3D Studio nor Wavefront OBJ nor glTF 2.0");
        }
        return result;
    }
    StorePath(store.LoadedFileName, path);
    store.FileLoaded = 1;
    store.ObjectCount = 0;
    FileContents contents;
    if (!ReadFileContents(pathText, contents, progress)) {
        // A cancelled read also returns false, so this is asked before the failure is put down to
        // the file.
        if (progress != nullptr && progress->Cancelled()) return IoResult::Cancelled();
        if (contents.systemError != 0) return IoResult::Failure(IoError::CantOpen, contents.systemError);
        return IoResult::Failure(IoError::CantOpen, "the file could not be read whole");
    }
    const SideFileReader sideFiles = FolderOf(path);
    // The bytes belong to contents, which lives until the chosen load returns; the glTF load is
    // also handed contents.data as their owner.
    return format == SceneFormat::Obj
               ? LoadObjFromMemory(store, contents.Bytes(), sideFiles, os::Stem(os::SplitPath(path).name), progress)
               : LoadGltfFromMemory(store, contents.Bytes(), sideFiles, progress, contents.data);
}

LoadedScene LoadIntoNewStore(std::string_view path, WorkProgress* progress) {
    // Starting from NoMemory with a null store makes the early return below complete as it stands.
    LoadedScene loaded{nullptr, IoResult::Failure(IoError::NoMemory)};
    try {
        loaded.store = std::make_unique<SceneStore>();
    } catch (const std::bad_alloc&) {
        return loaded;
    }
    loaded.result = LoadSceneFile(*loaded.store, path, progress);
    return loaded;
}

}  // namespace trivert
