// Saving the scene: what the desktop's two Save commands and trivert-cli's --include and
// --zeb do. A save records the output path in the store, then runs two steps, always in
// this order:
//   1. the texture seams of every object whose row has UVMap and Wrap set are split in the
//      store (SplitWrapSeams; the split objects stay split until the next load);
//   2. the file is written from the store as it then stands (export/Writers.h).
// Without a loaded object a save writes nothing and succeeds.
#pragma once

#include <string_view>

#include "scene/IoResult.h"
#include "scene/SceneStore.h"

namespace trivert {

// Saves the C include file to `path`. A path of 200 bytes or more is refused
// (IoStatus::PathTooLong) before anything else, the store unchanged; otherwise the store
// records it in IncludeFileName first. A failed write is "Can't write this File" and leaves
// no partial file.
IoResult SaveIncludeFile(SceneStore& store, std::string_view path);

// Saves the binary chunk file to `path` (recorded in BinaryFileName), with the same rules.
IoResult SaveBinaryFile(SceneStore& store, std::string_view path);

// Step 1 of a save on its own, over the whole scene.
void SplitWrapSeams(SceneStore& store);

// Step 1 for one object: its seams are split when `row` has UVMap and Wrap set. The
// preview's "as written" view runs it on a copy of the object.
void SplitObjectForSave(const ObjectRow& row, MeshObject& object);

}  // namespace trivert
