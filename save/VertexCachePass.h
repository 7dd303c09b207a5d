// The vertex cache order of a save (the store's OptimizeOrder) over the whole scene.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "export/ObjectGate.h"
#include "geometry/VertexCacheOrder.h"
#include "scene/SceneStore.h"
#include "scene/WorkProgress.h"

namespace trivert {

// The exported objects that no earlier save ordered (CacheOrdered clear), in file order, with
// their faces in all and the largest one's counts (for the working memory).
struct OrderWork {
    std::vector<int> objects;
    long long faces = 0;
    int largestVertices = 0, largestFaces = 0;
};
OrderWork ObjectsToOrder(const SceneStore& store);

// Puts every exported object that no earlier save ordered (CacheOrdered clear) in vertex
// cache order (geometry/VertexCacheOrder.h), largest first, on helper threads as well when
// the work is large; stops taking objects when `progress` asks to stop.
void OrderExportedObjects(SceneStore& store, const WorkProgress* progress = nullptr);

// The same order while a file is written: a helper thread orders the objects in file order,
// and the writer awaits each one as it comes to it, ordering it itself when the helper has
// not taken it yet. A scene with little to order has no helper: the writer orders each
// object on its way. Destroying it stops the helper at its next object; objects not ordered
// by then keep CacheOrdered clear.
class OrderBesideWriting final : public ObjectGate {
public:
    OrderBesideWriting(SceneStore& store, const WorkProgress* progress);
    ~OrderBesideWriting();
    OrderBesideWriting(const OrderBesideWriting&) = delete;
    OrderBesideWriting& operator=(const OrderBesideWriting&) = delete;

    void Await(int object) override;

private:
    void Order(std::size_t k, VertexCacheScratch& scratch);
    void Help();

    SceneStore& store_;
    const WorkProgress* progress_;
    const OrderWork order_;
    std::vector<int> positionOf_;  // each object's place in order_.objects, or -1
    std::unique_ptr<std::atomic<bool>[]> done_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::optional<VertexCacheScratch> writerScratch_;
    std::thread helper_;
};

}  // namespace trivert
