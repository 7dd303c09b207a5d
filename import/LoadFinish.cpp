#include "import/LoadFinish.h"

#include <algorithm>
#include <exception>

#include "geometry/Geometry.h"
#include "scene/StoreQueries.h"

namespace trivert {

namespace {

// Below this many bytes of scene data the reader derives every object itself: starting
// helper threads costs more than they save on a file of a few megabytes.
constexpr std::uint64_t DERIVE_ON_HELPERS_BYTES = std::uint64_t{16} << 20;

// Derived geometry of one object: normals, then centre, then planar texture coordinates.
void DeriveObject(MeshObject& object, NormalScratch& scratch) {
    ComputeObjectNormals(object, scratch);
    ComputeObjectCenter(object);
    GenerateObjectPlanarUVs(object);
}

}  // namespace

LoadFinisher::LoadFinisher(SceneStore& store, std::uint64_t sceneBytes) : store_(store) {
    if (sceneBytes < DERIVE_ON_HELPERS_BYTES) return;
    const unsigned cores = std::thread::hardware_concurrency();
    const int helpers = std::min<int>(store.ObjectCount - 1, std::min(3, static_cast<int>(cores) - 1));
    for (int h = 0; h < helpers; ++h) {
        try {
            helpers_.emplace_back([this] { Work(); });
        } catch (const std::exception&) {
            break;  // no thread (or no room for one) to be had: fewer hands, same results
        }
    }
}

void LoadFinisher::Ready(int count) {
    {
        std::lock_guard lock(mutex_);
        ready_ = count;
    }
    wake_.notify_one();
}

void LoadFinisher::Finish() {
    {
        std::lock_guard lock(mutex_);
        ready_ = LiveObjectCount(store_);
        closed_ = true;
    }
    wake_.notify_all();
    Work();
    Join();
    ComputeGroupCenter(store_);
    FillRowsAndTotals(store_);
}

void LoadFinisher::Stop() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        abandoned_ = true;
    }
    wake_.notify_all();
    Join();
}

int LoadFinisher::Claim() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return abandoned_ || next_ < ready_ || closed_; });
    if (abandoned_ || next_ >= ready_) return -1;
    return next_++;
}

void LoadFinisher::Work() {
    NormalScratch scratch;
    for (int i = Claim(); i >= 0; i = Claim()) DeriveObject(store_.Objects[i], scratch);
}

void LoadFinisher::Join() {
    for (std::thread& helper : helpers_) {
        if (helper.joinable()) helper.join();
    }
}

void FinishLoad(SceneStore& store) {
    LoadFinisher finisher(store, 0);
    finisher.Finish();
}

}  // namespace trivert
