// Overlaps producing a file's bytes with writing them: the producing thread fills large
// blocks and hands each full one to a writer thread, which writes the blocks to a sink in
// order while the next ones are filled. RenderBesideWriting runs a writer's formatting
// that way.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "export/Sinks.h"
#include "os/Memory.h"

namespace trivert {

// Defaults for the saves: four blocks of 1 MiB, allocated once per save. Blocks of this
// size stay in the processor caches between formatting and writing, and keep the saves'
// memory close to what one buffer needed.
inline constexpr std::size_t PIPELINE_BLOCK_BYTES = std::size_t{1} << 20;
inline constexpr int PIPELINE_BLOCKS = 4;
// Smaller blocks are raised to this size (room for the longest single entry of a writer).
inline constexpr std::size_t PIPELINE_MIN_BLOCK_BYTES = 256;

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
    std::unique_ptr<char, os::ZeroedBytesDeleter> storage_;
    std::vector<char*> empty_;   // blocks free to fill
    std::deque<Filled> queued_;  // filled blocks, oldest first
    std::mutex mutex_;
    std::condition_variable emptied_;  // a block became free, or a write failed
    std::condition_variable filled_;   // a block was queued, or the writer is to stop
    bool failed_ = false;
    bool closing_ = false;  // no more blocks will come
    bool abandon_ = false;  // stop without writing what is queued
    std::thread writer_;
    std::size_t handedOver_ = 0;
};

// Runs `render(BufferedSink&)` on this thread while a writer thread writes each finished
// block of `blockBytes` (0: the saves' size) to `sink`, through `blocks` blocks in turn;
// `handedOver`, when given, receives the number of bytes passed on for writing. Without
// memory for the blocks it renders straight into the sink. Returns whether every write
// succeeded.
template <typename Render>
bool RenderBesideWriting(ByteSink& sink, std::size_t blockBytes, int blocks, std::size_t* handedOver, Render&& render) {
    BlockPipeline pipeline(sink, blockBytes != 0 ? blockBytes : PIPELINE_BLOCK_BYTES, blocks);
    if (!pipeline.Ready()) {
        BufferedSink out(sink);
        render(out);
        return out.Flush();
    }
    {
        BufferedSink out(pipeline, pipeline.FirstBlock());
        render(out);
        out.Flush();
    }
    const bool written = pipeline.Finish();
    if (handedOver != nullptr) *handedOver = pipeline.BytesHandedOver();
    return written;
}

}  // namespace trivert
