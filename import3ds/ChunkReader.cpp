#include "import3ds/ChunkReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace trivert {

static_assert(std::endian::native == std::endian::little,
              "3DS data is little-endian and is copied into the store as it is");

namespace {
// Headers, counts and names go through this window. It is small on purpose: every list is
// read straight into its array, and a header in front of a large list would otherwise pull
// a window's worth of the list through the window as well.
constexpr std::size_t WINDOW_SIZE = 4 * 1024;
// Reads of this size or more bypass the window and go straight into their destination.
constexpr std::size_t DIRECT_READ_SIZE = 4096;
}  // namespace

ChunkCursor::ChunkCursor(std::span<const std::uint8_t> bytes) : memory_(bytes.data()), size_(bytes.size()) {}

ChunkCursor::ChunkCursor(const os::InputFile& file) : file_(&file), size_(file.Size()), window_(WINDOW_SIZE) {}

void ChunkCursor::ReadFromFile(std::uint8_t* destination, std::uint64_t position, std::size_t size) {
    // Only called for ranges inside the file; a short or failed read leaves zeros.
    const std::size_t done = file_->ReadAt(destination, size, position);
    if (done < size) std::memset(destination + done, 0, size - done);
}

void ChunkCursor::ReadSmall(std::uint8_t* destination, std::size_t size) {
    const std::uint64_t start = pos_;
    pos_ += size;
    if (start >= size_) {
        std::memset(destination, 0, size);
        return;
    }
    const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - start));
    if (memory_ != nullptr) {
        std::memcpy(destination, memory_ + start, available);
    } else {
        if (start < windowStart_ || start + available > windowStart_ + windowLength_) {
            windowStart_ = start;
            windowLength_ = static_cast<std::size_t>(std::min<std::uint64_t>(WINDOW_SIZE, size_ - start));
            ReadFromFile(window_.data(), windowStart_, windowLength_);
        }
        std::memcpy(destination, window_.data() + (start - windowStart_), available);
    }
    if (available < size) std::memset(destination + available, 0, size - available);
}

std::uint8_t ChunkCursor::ReadU8() {
    std::uint8_t b[1];
    ReadSmall(b, 1);
    return b[0];
}

std::uint16_t ChunkCursor::ReadU16() {
    std::uint8_t b[2];
    ReadSmall(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t ChunkCursor::ReadU32() {
    std::uint8_t b[4];
    ReadSmall(b, 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

float ChunkCursor::ReadFloat() {
    return std::bit_cast<float>(ReadU32());
}

ChunkHeader ChunkCursor::ReadHeader() {
    std::uint8_t b[6];
    ReadSmall(b, 6);
    ChunkHeader header;
    header.id = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    header.length = static_cast<std::uint32_t>(b[2]) | (static_cast<std::uint32_t>(b[3]) << 8) |
                    (static_cast<std::uint32_t>(b[4]) << 16) | (static_cast<std::uint32_t>(b[5]) << 24);
    return header;
}

void ChunkCursor::ReadBlock(void* destination, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(destination);
    if (memory_ != nullptr || size < DIRECT_READ_SIZE) {
        ReadSmall(out, size);
        return;
    }
    const std::uint64_t start = pos_;
    pos_ += size;
    std::size_t available = 0;
    if (start < size_) available = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - start));
    if (available > 0) ReadFromFile(out, start, available);
    if (available < size) std::memset(out + available, 0, size - available);
}

NameReadResult ReadChunkName(ChunkCursor& cursor, char* destination, std::size_t maxCount, bool sanitise) {
    for (std::size_t i = 0; i < maxCount; ++i) {
        std::uint8_t byte = cursor.ReadU8();
        if (byte == 0) {
            destination[i] = '\0';
            return {i, true};
        }
        if (sanitise && (byte < 0x30 || byte > 0x7A)) byte = '_';
        destination[i] = static_cast<char>(byte);
    }
    return {maxCount, false};
}

}  // namespace trivert
