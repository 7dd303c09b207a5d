// The two output files, written from the scene store as it stands: the C include file and
// the binary chunk file ("ZEBB"). The writers only read the store; a save prepares it first
// (save/Save.h).
#pragma once

#include <string_view>

#include "scene/IoResult.h"
#include "scene/SceneStore.h"

namespace trivert {

// Writes the C include file of the exported objects to `path`. A failure of any kind (the
// file cannot be created, the disk fills, memory runs out part-way) is "Can't write this
// File" and leaves an earlier file at `path` as it was and no partial or temporary file.
IoResult WriteIncludeFile(const SceneStore& store, std::string_view path);

// Writes the binary chunk file to `path`, with the same rules.
IoResult WriteBinaryFile(const SceneStore& store, std::string_view path);

}  // namespace trivert
