// Fills the scene store from a scene read from an OBJ or glTF file, so that it holds what a
// 3D Studio file of the same scene gives: objects of at most 65,535 vertices and faces (a
// larger mesh is split into parts named "name", "name_2", ...), at most MAX_OBJECTS objects
// and MAX_MATERIALS materials, names as the 3D Studio loader makes them, then finished as
// every load is (import/LoadFinish.h): derived geometry, rows and totals.
#pragma once

#include "import/ImportedScene.h"
#include "scene/IoResult.h"
#include "scene/SceneStore.h"

namespace trivert {

// Most vertices and faces one object holds (the store's face corners are 16-bit).
inline constexpr int MAX_OBJECT_ENTRIES = 65535;

// Replaces the store's objects, materials and embedded images with the scene's (the scene's
// arrays are moved or consumed). On success the result's Detail() says what was left out:
// what the reader listed, objects and materials beyond the capacities, faces whose corners
// name no vertex; then the reader's other notes. IoError::NoMemory when an array cannot be had;
// the store then holds no objects.
IoResult StoreImportedScene(SceneStore& store, ImportedScene& scene);

}  // namespace trivert
