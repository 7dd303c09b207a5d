// The last step of every load, whatever the format: each object's derived geometry (normals,
// then centre, then planar texture coordinates), the group centre, then the rows and totals.
// Objects are independent of each other, so a reader that fills the store object by object
// hands each one over once it is read, and on a large scene helper threads derive those while
// the reader goes on with the next ones; when reading is over the reader joins in. The
// results do not depend on who derives what.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert {

class LoadFinisher {
public:
    // The store's ObjectCount is the number of objects to come. `sceneBytes`, the size of the
    // scene's data, tells whether helper threads pay for their start (0: never).
    LoadFinisher(SceneStore& store, std::uint64_t sceneBytes);
    ~LoadFinisher() { Stop(); }

    LoadFinisher(const LoadFinisher&) = delete;
    LoadFinisher& operator=(const LoadFinisher&) = delete;

    // Objects [0, count) are read in full.
    void Ready(int count);

    // Every object is read: derives what is left here as well, waits for the helpers, then
    // sets the group centre, the rows and the totals.
    void Finish();

    // Reading failed: the helpers stop after their current object.
    void Stop();

private:
    // The next object to derive, or -1 when there is none left.
    int Claim();
    void Work();
    void Join();

    SceneStore& store_;
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int ready_ = 0;
    int next_ = 0;
    bool closed_ = false;
    bool abandoned_ = false;
};

// The finishing step for a store whose objects are all in place.
void FinishLoad(SceneStore& store);

}  // namespace trivert
