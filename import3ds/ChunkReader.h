// Bounds-checked reading of 3DS chunk data, from memory or from an open file.
//
// Every read is checked against the end of the data: bytes that do not exist read as zero,
// and the position still advances by the size asked for, so a truncated file loads with zeros
// where data is missing. Positions are 64-bit and never wrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "os/InputFile.h"

namespace trivert {

inline constexpr std::uint16_t M3DMAGIC = 0x4D4D;
inline constexpr std::uint16_t MDATA = 0x3D3D;
inline constexpr std::uint16_t NAMED_OBJECT = 0x4000;
inline constexpr std::uint16_t N_TRI_OBJECT = 0x4100;
inline constexpr std::uint16_t POINT_ARRAY = 0x4110;
inline constexpr std::uint16_t FACE_ARRAY = 0x4120;
inline constexpr std::uint16_t MSH_MAT_GROUP = 0x4130;
inline constexpr std::uint16_t TEX_VERTS = 0x4140;
inline constexpr std::uint16_t MAT_ENTRY = 0xAFFF;
inline constexpr std::uint16_t MAT_NAME = 0xA000;
inline constexpr std::uint16_t MAT_AMBIENT = 0xA010;
inline constexpr std::uint16_t MAT_DIFFUSE = 0xA020;
inline constexpr std::uint16_t MAT_SPECULAR = 0xA030;
inline constexpr std::uint16_t MAT_SHININESS = 0xA040;
inline constexpr std::uint16_t MAT_TRANSPARENCY = 0xA050;
inline constexpr std::uint16_t MAT_SHADING = 0xA100;
inline constexpr std::uint16_t MAT_TEXMAP = 0xA200;
inline constexpr std::uint16_t MAT_OPACMAP = 0xA210;
inline constexpr std::uint16_t MAT_MAPNAME = 0xA300;
inline constexpr std::uint16_t COLOR_F = 0x0010;
inline constexpr std::uint16_t COLOR_24 = 0x0011;
inline constexpr std::uint16_t INT_PERCENTAGE = 0x0030;
inline constexpr std::uint16_t FLOAT_PERCENTAGE = 0x0031;

struct ChunkHeader {
    std::uint16_t id = 0;
    std::uint32_t length = 0;  // the whole chunk, its 6 header bytes included
};

class ChunkCursor {
public:
    // Reads from bytes in memory; they must outlive the cursor.
    explicit ChunkCursor(std::span<const std::uint8_t> bytes);
    // Reads from an open file, which must outlive the cursor, through a small window buffer
    // for headers and names; large blocks are read straight into their destination.
    explicit ChunkCursor(const os::InputFile& file);

    void Seek(std::uint64_t position) { pos_ = position; }
    std::uint64_t Position() const { return pos_; }
    void Skip(std::uint64_t count) { pos_ += count; }
    // The bytes there are to read: the file's size, or the size of the bytes in memory.
    std::uint64_t Size() const { return size_; }

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    float ReadFloat();
    ChunkHeader ReadHeader();

    // Copies `size` bytes from the current position into `destination`; missing bytes are
    // zero. The position advances by `size`.
    void ReadBlock(void* destination, std::size_t size);

private:
    void ReadSmall(std::uint8_t* destination, std::size_t size);
    void ReadFromFile(std::uint8_t* destination, std::uint64_t position, std::size_t size);

    const std::uint8_t* memory_ = nullptr;
    const os::InputFile* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t pos_ = 0;

    // File mode: the window [windowStart_, windowStart_ + windowLength_) of the file.
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};

struct NameReadResult {
    std::size_t length;  // bytes before the terminator (or all bytes read when none was found)
    bool terminated;     // a zero byte was read within the maximum count
};

// Reads a zero-terminated name one byte at a time into `destination`, at most `maxCount`
// bytes (maxCount <= destination size). With `sanitise`, every byte outside "0" .. "z"
// becomes "_". The position ends just past the last byte read.
NameReadResult ReadChunkName(ChunkCursor& cursor, char* destination, std::size_t maxCount, bool sanitise);

// The chunk walk over the chunks that lie one after another from `start` to `end`.
// `handle(position, header)` is called for each chunk and returns false to stop the walk.
// A header whose length is below 6 ends the walk without being handled; with maxHeaders > 0
// the walk stops after handling that many headers.
template <typename Handler>
void WalkChunks(ChunkCursor& cursor, std::uint64_t start, std::uint64_t end, int maxHeaders, Handler&& handle) {
    std::uint64_t position = start;
    int examined = 0;
    while (position < end) {
        cursor.Seek(position);
        const ChunkHeader header = cursor.ReadHeader();
        if (header.length < 6) return;
        ++examined;
        if (!handle(position, header)) return;
        if (maxHeaders > 0 && examined >= maxHeaders) return;
        position += header.length;
    }
}

}  // namespace trivert
