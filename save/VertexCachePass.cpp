#include "save/VertexCachePass.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "geometry/VertexCacheOrder.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// Below this many faces to order the calling thread does them all: starting helpers costs
// more than they save.
constexpr long long HELPER_FACES = 20000;

// The objects to order, largest first, and their faces in all.
std::vector<int> ObjectsToOrder(const SceneStore& store, long long& faces) {
    std::vector<int> objects;
    faces = 0;
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        if (store.Rows[i].Add == 0 || store.Objects[i].CacheOrdered != 0) continue;
        objects.push_back(i);
        faces += UsableFaceCount(store.Objects[i]);
    }
    std::stable_sort(objects.begin(), objects.end(), [&](int x, int y) {
        return UsableFaceCount(store.Objects[x]) > UsableFaceCount(store.Objects[y]);
    });
    return objects;
}

}  // namespace

void OrderExportedObjects(SceneStore& store, const WorkProgress* progress) {
    long long faces = 0;
    const std::vector<int> objects = ObjectsToOrder(store, faces);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t k = next++; k < objects.size() && (progress == nullptr || !progress->Cancelled());
             k = next++) {
            MeshObject& object = store.Objects[objects[k]];
            object.CacheOrdered = OrderForVertexCache(object) ? 1 : 0;
        }
    };
    std::vector<std::thread> helpers;
    if (faces >= HELPER_FACES) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        const int count = std::min(static_cast<int>(objects.size()) - 1, std::min(3, cores - 1));
        for (int h = 0; h < count; ++h) {
            try {
                helpers.emplace_back(work);
            } catch (const std::exception&) {
                break;  // no thread to be had: fewer hands, the same order
            }
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace trivert
