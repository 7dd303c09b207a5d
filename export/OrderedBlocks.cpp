#include "export/OrderedBlocks.h"

#include <algorithm>
#include <system_error>

#include "export/BlockPipeline.h"

namespace trivert {

OrderedBlocks::OrderedBlocks(ByteSink& target, std::size_t blockBytes, int blocks, int window, int units)
    : target_(target),
      blockBytes_(std::max(blockBytes, PIPELINE_MIN_BLOCK_BYTES)),
      slots_(static_cast<std::size_t>(std::max(window, 1))),
      units_(units) {
    const int count = std::max(blocks, RESERVE + 1);
    // From the system's own pages (large ones where it has them): new pages written at once
    // come in far faster that way than faulted in one by one from the heap.
    storage_.reset(static_cast<char*>(os::AllocateBytesToFill(static_cast<std::size_t>(count), blockBytes_)));
    if (!storage_) return;
    used_.assign(static_cast<std::size_t>(count), 0);
    link_.assign(static_cast<std::size_t>(count), -1);
    for (int b = count - 1; b >= 0; --b) free_.push_back(b);
}

OrderedBlocks::~OrderedBlocks() {
    Fail();
    if (writer_.joinable()) writer_.join();
}

bool OrderedBlocks::StartWriter() {
    try {
        writer_ = std::thread([this] { WriterLoop(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

int OrderedBlocks::Claim() {
    std::unique_lock lock(mutex_);
    if (failed_ || claimed_ >= units_) return -1;
    const int unit = claimed_++;
    const int window = static_cast<int>(slots_.size());
    // The unit next in line is always claimed by a thread that is not waiting here.
    changed_.wait(lock, [&] { return failed_ || unit - next_ < window; });
    return failed_ ? -1 : unit;
}

char* OrderedBlocks::Take(int unit) {
    std::unique_lock lock(mutex_);
    return TakeLocked(lock, unit);
}

char* OrderedBlocks::TakeLocked(std::unique_lock<std::mutex>& lock, int unit) {
    // Units after the one in line leave the reserve alone; that one only needs the writer.
    changed_.wait(lock, [&] {
        const auto free = static_cast<int>(free_.size());
        return failed_ || (free > 0 && (unit == next_ || free > RESERVE));
    });
    if (failed_) return nullptr;
    const int block = free_.back();
    free_.pop_back();
    return storage_.get() + blockBytes_ * static_cast<std::size_t>(block);
}

int OrderedBlocks::IndexOf(const char* block) const {
    return static_cast<int>(static_cast<std::size_t>(block - storage_.get()) / blockBytes_);
}

void OrderedBlocks::Push(int unit, int block, std::size_t used) {
    Slot& slot = slots_[static_cast<std::size_t>(unit) % slots_.size()];
    used_[static_cast<std::size_t>(block)] = used;
    link_[static_cast<std::size_t>(block)] = -1;
    if (slot.last < 0) {
        slot.first = block;
    } else {
        link_[static_cast<std::size_t>(slot.last)] = block;
    }
    slot.last = block;
    handedOver_ += used;
}

char* OrderedBlocks::HandOver(int unit, char* block, std::size_t used) {
    std::unique_lock lock(mutex_);
    // The full block is appended only with the next one in hand: after a failure the
    // caller may still write into it, and no writer may be reading it then.
    char* next = TakeLocked(lock, unit);
    if (next == nullptr) return nullptr;
    Push(unit, IndexOf(block), used);
    changed_.notify_all();
    return next;
}

void OrderedBlocks::Complete(int unit, char* block, std::size_t used) {
    std::lock_guard lock(mutex_);
    const int index = IndexOf(block);
    if (used > 0) {
        Push(unit, index, used);
    } else {
        free_.push_back(index);
    }
    slots_[static_cast<std::size_t>(unit) % slots_.size()].complete = true;
    changed_.notify_all();
}

void OrderedBlocks::Fail() {
    std::lock_guard lock(mutex_);
    failed_ = true;
    changed_.notify_all();
}

bool OrderedBlocks::Finish() {
    if (writer_.joinable()) writer_.join();
    std::lock_guard lock(mutex_);
    return !failed_ && next_ == units_;
}

std::size_t OrderedBlocks::BytesHandedOver() const {
    std::lock_guard lock(mutex_);
    return handedOver_;
}

void OrderedBlocks::WriterLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            if (failed_ || next_ >= units_) return true;
            const Slot& slot = slots_[static_cast<std::size_t>(next_) % slots_.size()];
            return slot.first >= 0 || slot.complete;
        });
        if (failed_ || next_ >= units_) return;
        Slot& slot = slots_[static_cast<std::size_t>(next_) % slots_.size()];
        if (slot.first < 0) {
            // The unit is written out: the next one is in line.
            slot = Slot{};
            ++next_;
            changed_.notify_all();
            continue;
        }
        const int block = slot.first;
        slot.first = link_[static_cast<std::size_t>(block)];
        if (slot.first < 0) slot.last = -1;
        lock.unlock();
        const bool written =
            WriteFromWriterThread(target_, storage_.get() + blockBytes_ * static_cast<std::size_t>(block),
                                  used_[static_cast<std::size_t>(block)]);
        lock.lock();
        if (!written) failed_ = true;
        free_.push_back(block);
        changed_.notify_all();
    }
}

}  // namespace trivert
