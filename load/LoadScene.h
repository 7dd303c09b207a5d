// Opening a model file of any kind the program reads. A file that begins with the 3D Studio
// magic, or is named .3ds, goes to the 3D Studio loader; Wavefront OBJ and
// glTF 2.0 files are read through their libraries into the same store, as a 3D Studio file of
// the same scene would fill it (import/StoreScene.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "import/FileBytes.h"
#include "scene/IoResult.h"
#include "scene/SceneStore.h"
#include "scene/WorkProgress.h"

namespace trivert {

enum class SceneFormat { Studio3ds, Obj, Gltf, Unknown };

// The format of a file from its first bytes and its name: the 3D Studio magic (whatever the
// name), then the extensions .3ds, .glb, .gltf and .obj (any case), then the content: the
// binary glTF magic, a JSON object (glTF), OBJ statements.
SceneFormat DetectSceneFormat(std::span<const std::uint8_t> head, std::string_view path);

// Loads the file at `path`. 3D Studio files and files of no known format load as
// Load3dsFile (import3ds/Load3ds.h) loads them; for a file of no known format the
// result's Detail() says so. A file the system does not let open or read gives
// IoError::CantOpen with the system's code in SystemError(). An OBJ or glTF file that its
// reader refuses, or that yields no triangle, gives IoError::CantRead with the reason in
// Detail() ("3 points, 2 line segments, no triangles") and leaves the store with no objects,
// as a failed open does; a successful load says in Detail() what it left out.
// `progress`, when given, counts the bytes and objects read; a request to stop there ends the
// load with IoStatus::Cancelled and no objects in the store (a 3D Studio file at its next
// object, an OBJ or glTF file once it is read and once it is parsed).
IoResult LoadSceneFile(SceneStore& store, std::string_view path, WorkProgress* progress = nullptr);

// A scene loaded into a store of its own.
struct LoadedScene {
    std::unique_ptr<SceneStore> store;  // null when there was no memory for one
    IoResult result;
};

// Loads `path` as LoadSceneFile does, into a new store, and touches nothing else, so that it
// may run on any thread. The caller keeps the store when the result is Ok() and drops it
// otherwise: a load that fails then changes nothing of the scene shown so far. `progress`
// as for LoadSceneFile; a cancelled load is dropped as a failed one is.
LoadedScene LoadIntoNewStore(std::string_view path, WorkProgress* progress = nullptr);

// The same loads from bytes in memory (everything after reading the file); the store's path
// fields are not touched. `sideFiles` reads the .mtl files or buffers the model names.
IoResult LoadObjFromMemory(SceneStore& store, std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles,
                           std::string_view stem = "Object", WorkProgress* progress = nullptr);
// `bytesOwner` as for ReadGltfScene.
IoResult LoadGltfFromMemory(SceneStore& store, std::span<const std::uint8_t> bytes, const SideFileReader& sideFiles,
                            WorkProgress* progress = nullptr, std::shared_ptr<const void> bytesOwner = nullptr);

}  // namespace trivert
