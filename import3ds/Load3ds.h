// Reading a 3D Studio file into the scene store.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "scene/IoResult.h"
#include "scene/SceneStore.h"
#include "scene/WorkProgress.h"

namespace trivert {

// Loads the file at `path`. A path of 200 bytes or more is refused (IoStatus::PathTooLong)
// and the store stays as it was. Otherwise the store records it in LoadedFileName and sets
// FileLoaded, whether or not the load then succeeds; a failure (IoError::CantOpen,
// NotA3ds, NoMdata, NoMemory) leaves the store as
// the failure leaves it. On success the caller shows the new rows (store.Rows).
// When the main chunk announces more bytes than the file holds, the missing bytes read as
// zeros and the result's CutShortFile() says so, on success and on failure alike.
// `progress`, when given, counts the bytes and objects read; a request to stop there ends the
// load at its next object with IoStatus::Cancelled and no objects in the store.
IoResult Load3dsFile(SceneStore& store, std::string_view path, WorkProgress* progress = nullptr);

// The same load from bytes already in memory (everything after opening the file); the
// store's path fields are not touched.
IoResult Load3dsFromMemory(SceneStore& store, std::span<const std::uint8_t> bytes, WorkProgress* progress = nullptr);

}  // namespace trivert
