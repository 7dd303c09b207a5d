// Output made of numbered pieces that several threads format at once, written in order by
// one writer thread (the include file formatted by several threads, ParallelInclude.cpp).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "export/Sinks.h"
#include "os/Memory.h"

namespace trivert {

// Output made of numbered units (pieces of a file) that several threads fill at once, each
// unit into its own chain of blocks, while one writer thread writes the chains to a sink in
// unit order: the unit next in line as its blocks fill, the later ones once they are next.
// The blocks come from a pool allocated once. Units in flight are bounded by a window, and
// the last `RESERVE` free blocks are kept for the unit next in line, so that this unit can
// always go on whatever the later units hold: later units never take the free blocks below
// RESERVE, so the free blocks and those of the unit in line are always RESERVE or more;
// that unit holds one block in hand while it waits, and the others are written and come
// back. The unit in line is always claimed by a thread that is not waiting for the window.
class OrderedBlocks {
public:
    static constexpr int RESERVE = 2;

    // `window` units at most in flight, `blocks` blocks of `blockBytes` (at least
    // RESERVE + 1 are allocated). Ready() is false without memory.
    OrderedBlocks(ByteSink& target, std::size_t blockBytes, int blocks, int window, int units);
    // Stops the writer thread, if still running, and waits for it.
    ~OrderedBlocks();

    OrderedBlocks(const OrderedBlocks&) = delete;
    OrderedBlocks& operator=(const OrderedBlocks&) = delete;

    bool Ready() const { return storage_ != nullptr; }
    std::size_t BlockBytes() const { return blockBytes_; }
    // Starts the writer thread; false when no thread could be had.
    bool StartWriter();

    // The next unit to fill, once it lies within the window; -1 when none is left or the
    // output has failed.
    int Claim();
    // An empty block for `unit`, waiting for one as the reserve rule says; nullptr once the
    // output has failed.
    char* Take(int unit);
    // Appends the first `used` bytes of `block` to the chain of `unit` once an empty block
    // for `unit` is to be had (as Take), and returns that one; nullptr once the output has
    // failed, and then `block` stays with the caller, appended to nothing.
    char* HandOver(int unit, char* block, std::size_t used);
    // The last block of `unit` (`used` may be 0): the unit is complete.
    void Complete(int unit, char* block, std::size_t used);
    // Marks the output as failed: every waiting thread wakes up and stops.
    void Fail();

    // Waits until the writer thread has written every unit (or stopped on a failure);
    // returns whether every write succeeded.
    bool Finish();
    std::size_t BytesHandedOver() const;

private:
    struct Slot {
        int first = -1;  // chain of blocks, oldest first
        int last = -1;
        bool complete = false;
    };

    int IndexOf(const char* block) const;
    char* TakeLocked(std::unique_lock<std::mutex>& lock, int unit);
    void Push(int unit, int block, std::size_t used);
    void WriterLoop();

    ByteSink& target_;
    std::size_t blockBytes_;
    std::unique_ptr<char, os::ZeroedBytesDeleter> storage_;
    std::vector<std::size_t> used_;  // per block
    std::vector<int> link_;          // per block: the next one in its chain
    std::vector<int> free_;
    std::vector<Slot> slots_;  // per unit in flight, by unit % window
    int units_;
    int claimed_ = 0;
    int next_ = 0;  // the unit being written
    bool failed_ = false;
    std::size_t handedOver_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread writer_;
};

}  // namespace trivert
