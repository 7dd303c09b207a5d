// The vertex cache order of a save (the store's OptimizeOrder) over the whole scene.
#pragma once

#include "scene/SceneStore.h"
#include "scene/WorkProgress.h"

namespace trivert {

// Puts every exported object that no earlier save ordered (CacheOrdered clear) in vertex
// cache order (geometry/VertexCacheOrder.h), largest first, on helper threads as well when
// the work is large; stops taking objects when `progress` asks to stop.
void OrderExportedObjects(SceneStore& store, const WorkProgress* progress = nullptr);

}  // namespace trivert
