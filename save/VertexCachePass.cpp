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

}  // namespace

OrderWork ObjectsToOrder(const SceneStore& store) {
    OrderWork work;
    for (int i = 0; i < LiveObjectCount(store); ++i) {
        const MeshObject& o = store.Objects[i];
        if (store.Rows[i].Add == 0 || o.CacheOrdered != 0) continue;
        work.objects.push_back(i);
        work.faces += UsableFaceCount(o);
        work.largestVertices = std::max(work.largestVertices, UsableVertexCount(o));
        work.largestFaces = std::max(work.largestFaces, UsableFaceCount(o));
    }
    return work;
}

void OrderExportedObjects(SceneStore& store, const WorkProgress* progress) {
    OrderWork order = ObjectsToOrder(store);
    std::vector<int>& objects = order.objects;
    std::stable_sort(objects.begin(), objects.end(), [&](int x, int y) {
        return UsableFaceCount(store.Objects[x]) > UsableFaceCount(store.Objects[y]);
    });
    const long long faces = order.faces;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // Each hand's working memory fits the largest object, so that it is taken once.
        VertexCacheScratch scratch(order.largestVertices, order.largestFaces);
        for (std::size_t k = next++; k < objects.size() && (progress == nullptr || !progress->Cancelled());
             k = next++) {
            MeshObject& object = store.Objects[objects[k]];
            object.CacheOrdered = OrderForVertexCache(object, scratch) ? 1 : 0;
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

OrderBesideWriting::OrderBesideWriting(SceneStore& store, const WorkProgress* progress)
    : store_(store),
      progress_(progress),
      order_(ObjectsToOrder(store)),
      positionOf_(static_cast<std::size_t>(LiveObjectCount(store)), -1) {
    for (std::size_t k = 0; k < order_.objects.size(); ++k)
        positionOf_[static_cast<std::size_t>(order_.objects[k])] = static_cast<int>(k);
    done_ = std::make_unique<std::atomic<bool>[]>(order_.objects.size());
    if (order_.faces < HELPER_FACES || std::thread::hardware_concurrency() < 2) return;
    try {
        helper_ = std::thread([this] { Help(); });
    } catch (const std::exception&) {
        // no thread to be had: the writer orders every object itself
    }
}

OrderBesideWriting::~OrderBesideWriting() {
    stop_.store(true, std::memory_order_relaxed);
    if (helper_.joinable()) helper_.join();
}

void OrderBesideWriting::Order(std::size_t k, VertexCacheScratch& scratch) {
    MeshObject& object = store_.Objects[order_.objects[k]];
    object.CacheOrdered = OrderForVertexCache(object, scratch) ? 1 : 0;
    done_[k].store(true, std::memory_order_release);
    done_[k].notify_all();
}

void OrderBesideWriting::Help() {
    VertexCacheScratch scratch(order_.largestVertices, order_.largestFaces);
    while (!stop_.load(std::memory_order_relaxed) && (progress_ == nullptr || !progress_->Cancelled())) {
        const std::size_t k = next_.fetch_add(1);
        if (k >= order_.objects.size()) break;
        Order(k, scratch);
    }
}

void OrderBesideWriting::Await(int object) {
    const int place = object >= 0 && object < static_cast<int>(positionOf_.size())
                          ? positionOf_[static_cast<std::size_t>(object)]
                          : -1;
    if (place < 0) return;
    const auto k = static_cast<std::size_t>(place);
    // Objects are taken in file order, so this one is done or taken before any later one:
    // while the helper finishes it, the writer orders the next one nobody has taken.
    while (!done_[k].load(std::memory_order_acquire)) {
        const std::size_t mine = next_.fetch_add(1);
        if (mine >= order_.objects.size()) {
            done_[k].wait(false, std::memory_order_acquire);
            continue;
        }
        if (!writerScratch_) writerScratch_.emplace(order_.largestVertices, order_.largestFaces);
        Order(mine, *writerScratch_);
    }
}

}  // namespace trivert
