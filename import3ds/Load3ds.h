// Reading a 3D Studio file into the scene store.
#pragma once

#include <cstdint>
#include <span>

#include "scene/Platform.h"
#include "scene/SceneStore.h"

namespace trivert {

// Loads the file named by store.LoadedFileName. Failures are shown through the platform's
// error box; the store is left as the failure leaves it.
void Load3dsFile(SceneStore& store, Platform& platform);

// The same load from bytes already in memory (everything after opening the file).
void Load3dsFromMemory(SceneStore& store, Platform& platform, std::span<const std::uint8_t> bytes);

}  // namespace trivert
