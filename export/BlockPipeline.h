// Overlaps producing a file's bytes with writing them: the producing thread fills large
// blocks and hands each full one to a writer thread, which writes the blocks to a sink in
// order while the next ones are filled.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "export/Writers.h"

namespace trivert {

// Defaults for the saves: four blocks of 1 MiB, allocated once per save. Blocks of this
// size stay in the processor caches between formatting and writing, and keep the saves'
// memory close to what one buffer needed.
inline constexpr std::size_t kPipelineBlockBytes = std::size_t{1} << 20;
inline constexpr int kPipelineBlocks = 4;
// Smaller blocks are raised to this size (room for the longest single entry of a writer).
inline constexpr std::size_t kPipelineMinBlockBytes = 256;

// Where a filler of blocks hands each full block, receiving an empty one to fill next.
class BlockChannel {
public:
    virtual ~BlockChannel() = default;
    virtual std::size_t BlockBytes() const = 0;
    // Passes on the first `used` bytes of `block` and returns the next block to fill, or
    // nullptr once the output has failed (the caller keeps `block`).
    virtual char* HandOver(char* block, std::size_t used) = 0;
};

class BlockPipeline final : public BlockChannel {
public:
    // Allocates `blocks` (at least 2) blocks of `blockBytes` and starts the writer thread.
    // Without memory for the blocks Ready() is false; without a thread the blocks are
    // written on the producing thread at each hand-over, in the same order.
    BlockPipeline(ByteSink& target, std::size_t blockBytes, int blocks);
    // Stops the writer thread without writing what is still queued, and waits for it.
    ~BlockPipeline();

    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    bool Ready() const { return storage_ != nullptr; }
    std::size_t BlockBytes() const override { return blockBytes_; }

    // The first block to fill (call once).
    char* FirstBlock();

    // Queues the first `used` bytes of `block` for writing and returns an empty block to
    // fill next, waiting while every block is queued or being written. Returns nullptr once
    // a write has failed; the caller keeps `block`, which no one else touches any more.
    char* HandOver(char* block, std::size_t used) override;

    // Waits until every queued block is written, stops the writer thread, and returns
    // whether every write succeeded.
    bool Finish();

    // Bytes handed over so far.
    std::size_t BytesHandedOver() const { return handedOver_; }

private:
    struct Filled {
        char* data;
        std::size_t used;
    };

    void WriterLoop();
    void StopWriter(bool writeQueued);

    ByteSink& target_;
    std::size_t blockBytes_;
    std::unique_ptr<char[]> storage_;
    std::vector<char*> empty_;  // blocks free to fill
    std::deque<Filled> queued_;  // filled blocks, oldest first
    std::mutex mutex_;
    std::condition_variable emptied_;  // a block became free, or a write failed
    std::condition_variable filled_;   // a block was queued, or the writer is to stop
    bool failed_ = false;
    bool closing_ = false;   // no more blocks will come
    bool abandon_ = false;   // stop without writing what is queued
    std::thread writer_;
    std::size_t handedOver_ = 0;
};

// Output made of numbered units (pieces of a file) that several threads fill at once, each
// unit into its own chain of blocks, while one writer thread writes the chains to a sink in
// unit order: the unit next in line as its blocks fill, the later ones once they are next.
// The blocks come from a pool allocated once. Units in flight are bounded by a window, and
// the last `kReserve` free blocks are kept for the unit next in line, so that this unit can
// always go on whatever the later units hold: later units never take the free blocks below
// kReserve, so the free blocks and those of the unit in line are always kReserve or more;
// that unit holds one block in hand while it waits, and the others are written and come
// back. The unit in line is always claimed by a thread that is not waiting for the window.
class OrderedBlocks {
public:
    static constexpr int kReserve = 2;

    // `window` units at most in flight, `blocks` blocks of `blockBytes` (at least
    // kReserve + 1 are allocated). Ready() is false without memory.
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
    std::unique_ptr<char[]> storage_;
    std::vector<std::size_t> used_;  // per block
    std::vector<int> link_;          // per block: the next one in its chain
    std::vector<int> free_;
    std::vector<Slot> slots_;        // per unit in flight, by unit % window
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
