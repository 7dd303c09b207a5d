// The per-object and per-material readers that the load driver calls.
#pragma once

#include "import3ds/ChunkReader.h"
#include "scene/SceneStore.h"

namespace trivert {

// Reads the triangle mesh of accepted object `index` (its ChunkOffset set by the scan) and
// creates its arrays. Returns false as soon as an array cannot be created.
bool ReadMeshObject(ChunkCursor& cursor, SceneStore& store, int index);

// Reads material `index` (its ChunkOffset set by the scan) into its record.
void ReadMaterialEntry(ChunkCursor& cursor, SceneStore& store, int index);

}  // namespace trivert
