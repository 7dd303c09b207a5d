// Saving the scene: what the desktop's two Save commands and trivert-cli's --include and
// --zeb do. A save records the output path in the store, then runs two steps, always in
// this order:
//   1. the texture seams of every object whose row has UVMap and Wrap set are split in the
//      store (SplitWrapSeams; the split objects stay split until the next load); with the
//      store's OptimizeOrder set, each exported object's faces and vertices are then put in
//      vertex cache order (geometry/VertexCacheOrder.h) unless an earlier save did so and
//      nothing changed since (they too stay so until the next load);
//   2. the file is written from the store as it then stands (export/Writers.h).
// Without a loaded object a save writes nothing and succeeds.
#pragma once

#include <string_view>

#include "scene/IoResult.h"
#include "scene/SceneStore.h"
#include "scene/WorkProgress.h"

namespace trivert {

// Saves the C include file to `path`. A path of 200 bytes or more is refused
// (IoStatus::PathTooLong) before anything else, the store unchanged; otherwise the store
// records it in IncludeFileName first. A failed write is IoError::CantWrite and leaves
// no partial file. `progress`, when given, counts the objects and bytes written; a request to
// stop there ends the save with IoStatus::Cancelled between two objects of step 1 or at the
// next block of step 2, leaving no partial file and an earlier file as it was (objects already
// split stay split, as after any save).
IoResult SaveIncludeFile(SceneStore& store, std::string_view path, WorkProgress* progress = nullptr);

// Saves the binary chunk file to `path` (recorded in BinaryFileName), with the same rules.
IoResult SaveBinaryFile(SceneStore& store, std::string_view path, WorkProgress* progress = nullptr);

// A save in its two halves, for a window that goes on drawing the scene while the file is
// written on another thread. PrepareSave records `path` in IncludeFileName or BinaryFileName
// and runs step 1 (the store changes): PathTooLong as the saves above refuse it, Cancelled
// when `progress` asked to stop, else Success. WritePreparedSave then writes the file at the
// recorded path, reading the store only (step 2); without a loaded object it writes nothing
// and succeeds. SaveIncludeFile and SaveBinaryFile are the two in a row.
enum class SaveFormat { Include, Binary };
IoResult PrepareSave(SceneStore& store, SaveFormat format, std::string_view path,
                     const WorkProgress* progress = nullptr);
IoResult WritePreparedSave(const SceneStore& store, SaveFormat format, WorkProgress* progress = nullptr);

// Step 1 of a save on its own, over the whole scene; it stops between two objects when
// `progress` asks to stop.
void SplitWrapSeams(SceneStore& store, const WorkProgress* progress = nullptr);

// Step 1 for one object: its seams are split when `row` has UVMap and Wrap set. The
// preview's "as written" view runs it on a copy of the object.
void SplitObjectForSave(const ObjectRow& row, MeshObject& object);

}  // namespace trivert
