// How far a load or a save has come, and a request to stop it. The loader and the writers
// update it once per object and per block of output, from whichever of their threads does
// the work; another thread (a window's, a progress line's) reads it at any time and may ask
// for the work to stop. Every count only grows until Reset.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace trivert {

class WorkProgress {
public:
    // What has been done so far, read at one moment.
    struct Counts {
        std::uint64_t bytesToRead = 0;  // the file's size, once it is open
        std::uint64_t bytesRead = 0;
        int objectsRead = 0;
        int objectsToWrite = 0;  // once a writer has started
        int objectsWritten = 0;
        std::uint64_t bytesWritten = 0;
    };

    // Asks the work to stop at its next object or block; it then ends with
    // IoStatus::Cancelled and leaves what a failure of the same step leaves.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    Counts Now() const {
        Counts c;
        c.bytesToRead = bytesToRead_.load(std::memory_order_relaxed);
        c.bytesRead = bytesRead_.load(std::memory_order_relaxed);
        c.objectsRead = objectsRead_.load(std::memory_order_relaxed);
        c.objectsToWrite = objectsToWrite_.load(std::memory_order_relaxed);
        c.objectsWritten = objectsWritten_.load(std::memory_order_relaxed);
        c.bytesWritten = bytesWritten_.load(std::memory_order_relaxed);
        return c;
    }

    // Zero counts and no request to stop, for the next piece of work (none may be running).
    void Reset() {
        cancelled_.store(false, std::memory_order_relaxed);
        bytesToRead_.store(0, std::memory_order_relaxed);
        bytesRead_.store(0, std::memory_order_relaxed);
        objectsRead_.store(0, std::memory_order_relaxed);
        objectsToWrite_.store(0, std::memory_order_relaxed);
        objectsWritten_.store(0, std::memory_order_relaxed);
        bytesWritten_.store(0, std::memory_order_relaxed);
    }

    // The loader's side.
    void StartReading(std::uint64_t bytes) { bytesToRead_.store(bytes, std::memory_order_relaxed); }
    // Everything before `position` of the file is read (a position below an earlier one is
    // ignored).
    void ReadUpTo(std::uint64_t position) {
        std::uint64_t seen = bytesRead_.load(std::memory_order_relaxed);
        while (position > seen && !bytesRead_.compare_exchange_weak(seen, position, std::memory_order_relaxed)) {}
    }
    void ObjectRead() { objectsRead_.fetch_add(1, std::memory_order_relaxed); }

    // The writers' side.
    void StartWriting(int objects) { objectsToWrite_.store(objects, std::memory_order_relaxed); }
    void ObjectWritten() { objectsWritten_.fetch_add(1, std::memory_order_relaxed); }
    void Wrote(std::size_t bytes) { bytesWritten_.fetch_add(bytes, std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<std::uint64_t> bytesToRead_{0};
    std::atomic<std::uint64_t> bytesRead_{0};
    std::atomic<int> objectsRead_{0};
    std::atomic<int> objectsToWrite_{0};
    std::atomic<int> objectsWritten_{0};
    std::atomic<std::uint64_t> bytesWritten_{0};
};

}  // namespace trivert
