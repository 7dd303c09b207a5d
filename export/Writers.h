// The two output files, written from the scene store as it stands: the C include file and
// the binary chunk file ("ZEBB"). The writers only read the store; a save prepares it first
// (save/Save.h).
#pragma once

#include <string_view>

#include "export/ObjectGate.h"
#include "scene/IoResult.h"
#include "scene/SceneStore.h"
#include "scene/WorkProgress.h"

namespace trivert {

// Writes the C include file of the exported objects to `path`. A failure of any kind (the
// file cannot be created, the disk fills, memory runs out part-way) is IoError::CantWrite
// and leaves an earlier file at `path` as it was and no partial or temporary file.
// `progress`, when given, counts the objects and bytes written; a request to stop there ends
// the save at its next block with IoStatus::Cancelled, leaving what a failure leaves.
IoResult WriteIncludeFile(const SceneStore& store, std::string_view path, WorkProgress* progress = nullptr);

// Writes the binary chunk file to `path`, with the same rules.
IoResult WriteBinaryFile(const SceneStore& store, std::string_view path, WorkProgress* progress = nullptr);

// The same, for a save that still prepares objects while the file is written: each exported
// object is read only after `gate` lets it, in file order. A file written by several threads
// awaits every object first.
IoResult WriteIncludeFileAfter(const SceneStore& store, std::string_view path, ObjectGate& gate,
                               WorkProgress* progress = nullptr);
IoResult WriteBinaryFileAfter(const SceneStore& store, std::string_view path, ObjectGate& gate,
                              WorkProgress* progress = nullptr);

}  // namespace trivert
