// Where the writers' bytes go: the ByteSink interface, the channel through which full
// blocks are handed to a writer thread, and BufferedSink, which gathers the writers' many
// small pieces into large blocks.
#pragma once

#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "os/Memory.h"

namespace trivert {

// Destination of a writer's bytes. Write returns false once the destination has failed.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool Write(const char* data, std::size_t size) = 0;
};

// A write on a writer thread, where an exception thrown by the sink (memory running out)
// could not reach the caller: it counts as a failed write.
inline bool WriteFromWriterThread(ByteSink& sink, const char* data, std::size_t size) noexcept {
    try {
        return sink.Write(data, size);
    } catch (const std::exception&) {
        return false;
    }
}

// Where a filler of blocks hands each full block, receiving an empty one to fill next.
class BlockChannel {
public:
    virtual ~BlockChannel() = default;
    virtual std::size_t BlockBytes() const = 0;
    // Passes on the first `used` bytes of `block` and returns the next block to fill, or
    // nullptr once the output has failed (the caller keeps `block`).
    virtual char* HandOver(char* block, std::size_t used) = 0;
};

// Gathers the output in one large buffer and hands it on in big pieces: written to a sink,
// or, with a channel, each full buffer goes to its writer thread and an empty block of the
// channel takes its place. After the first failure of the destination everything else is
// dropped and Ok() stays false.
class BufferedSink final : public ByteSink {
public:
    static constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 20;

    // The smallest buffer: room for the longest single entry of a writer.
    static constexpr std::size_t MIN_BUFFER_SIZE = 4096;

    // Allocates its buffer of `capacity` bytes, at least MIN_BUFFER_SIZE, with its pages
    // present from the start (std::bad_alloc without memory). A file smaller than the
    // default size needs no larger buffer than itself.
    explicit BufferedSink(ByteSink& target, std::size_t capacity = BUFFER_SIZE)
        : target_(&target), capacity_(capacity > MIN_BUFFER_SIZE ? capacity : MIN_BUFFER_SIZE) {
        own_.reset(static_cast<char*>(os::AllocateZeroedBytes(capacity_, 1)));
        if (!own_) throw std::bad_alloc();
        data_ = own_.get();
    }
    // Fills `first`, then the blocks that `channel` hands back.
    BufferedSink(BlockChannel& channel, char* first)
        : channel_(&channel), capacity_(channel.BlockBytes()), data_(first) {}

    bool Write(const char* data, std::size_t size) override {
        if (size >= capacity_ && channel_ == nullptr) {
            // A piece of a buffer's size or more goes straight to the sink.
            Flush();
            if (ok_) ok_ = target_->Write(data, size);
            return ok_;
        }
        if (size > capacity_ - used_) {
            Flush();
            // Into the channel's blocks a long piece goes one block at a time.
            for (; size > capacity_ && ok_; data += capacity_, size -= capacity_) {
                std::memcpy(data_, data, capacity_);
                used_ = capacity_;
                Flush();
            }
            if (size > capacity_) return ok_;
        }
        std::memcpy(data_ + used_, data, size);
        used_ += size;
        return ok_;
    }

    // Room for `n` (at most the buffer's size) bytes; fill it and pass the end to Commit.
    char* Reserve(std::size_t n) {
        if (n > capacity_ - used_) Flush();
        return data_ + used_;
    }
    void Commit(char* end) { used_ = static_cast<std::size_t>(end - data_); }
    // Bytes that fit after those so far; after Reserve(n), n at least.
    std::size_t Room() const { return capacity_ - used_; }

    bool Flush() {
        if (used_ > 0 && ok_) {
            if (channel_ == nullptr) {
                ok_ = target_->Write(data_, used_);
            } else if (char* next = channel_->HandOver(data_, used_)) {
                data_ = next;
            } else {
                ok_ = false;
            }
        }
        used_ = 0;
        return ok_;
    }
    bool Ok() const { return ok_; }
    // The block being filled and its bytes so far.
    char* Block() const { return data_; }
    std::size_t Pending() const { return used_; }

private:
    ByteSink* target_ = nullptr;
    BlockChannel* channel_ = nullptr;
    std::size_t capacity_;
    std::unique_ptr<char, os::ZeroedBytesDeleter> own_;
    char* data_ = nullptr;
    std::size_t used_ = 0;
    bool ok_ = true;
};

}  // namespace trivert
