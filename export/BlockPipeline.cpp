#include "export/BlockPipeline.h"

#include <algorithm>
#include <system_error>

namespace trivert {

BlockPipeline::BlockPipeline(ByteSink& target, std::size_t blockBytes, int blocks)
    : target_(target), blockBytes_(std::max(blockBytes, PIPELINE_MIN_BLOCK_BYTES)) {
    const int count = std::max(blocks, 2);
    // From the system's own pages (large ones where it has them): new pages written at once
    // come in far faster that way than faulted in one by one from the heap.
    storage_.reset(static_cast<char*>(os::AllocateBytesToFill(static_cast<std::size_t>(count), blockBytes_)));
    if (!storage_) return;
    // The last block is the first one filled.
    for (int b = 0; b < count; ++b) empty_.push_back(storage_.get() + blockBytes_ * static_cast<std::size_t>(b));
    try {
        writer_ = std::thread([this] { WriterLoop(); });
    } catch (const std::system_error&) {
        // No thread to be had: HandOver writes each block itself.
    }
}

BlockPipeline::~BlockPipeline() {
    StopWriter(false);
}

char* BlockPipeline::FirstBlock() {
    std::lock_guard lock(mutex_);
    char* block = empty_.back();
    empty_.pop_back();
    return block;
}

char* BlockPipeline::HandOver(char* block, std::size_t used) {
    handedOver_ += used;
    if (!writer_.joinable()) {
        if (!failed_ && !target_.Write(block, used)) failed_ = true;
        return failed_ ? nullptr : block;
    }
    std::unique_lock lock(mutex_);
    if (failed_) return nullptr;
    queued_.push_back({block, used});
    filled_.notify_one();
    emptied_.wait(lock, [this] { return failed_ || !empty_.empty(); });
    if (failed_) return nullptr;
    char* next = empty_.back();
    empty_.pop_back();
    return next;
}

bool BlockPipeline::Finish() {
    StopWriter(true);
    std::lock_guard lock(mutex_);
    return !failed_;
}

void BlockPipeline::StopWriter(bool writeQueued) {
    if (!writer_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        if (!writeQueued) abandon_ = true;
    }
    filled_.notify_one();
    writer_.join();
}

void BlockPipeline::WriterLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        filled_.wait(lock, [this] { return abandon_ || !queued_.empty() || closing_; });
        if (abandon_ || queued_.empty()) return;
        const Filled block = queued_.front();
        queued_.pop_front();
        lock.unlock();
        const bool written = WriteFromWriterThread(target_, block.data, block.used);
        lock.lock();
        if (!written) {
            // Nothing more is written; the producer learns it at its next hand-over.
            failed_ = true;
            emptied_.notify_one();
            return;
        }
        empty_.push_back(block.data);
        emptied_.notify_one();
    }
}

}  // namespace trivert
