// A .3ds file as a tree of chunks, for the structure-aware mutator: parsed where the
// lengths agree, edited as chunks, and written back with every length recomputed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trivert::fuzzing {

struct Chunk {
    std::uint16_t id = 0;
    std::vector<std::uint8_t> data;  // the bytes before the sub-chunks (all bytes of a leaf)
    std::vector<Chunk> children;
};

struct ChunkFile {
    std::vector<Chunk> chunks;       // the top-level chunks
    std::vector<std::uint8_t> tail;  // what follows them without parsing as a chunk
};

// Whether chunks of this id hold sub-chunks after their data.
bool IsContainer(std::uint16_t id);
// Whether the reader knows chunks of this id.
bool IsKnown(std::uint16_t id);

// Parses as many top-level chunks as have consistent lengths; the rest becomes the tail.
// A container whose contents do not parse exactly into sub-chunks is kept as a leaf.
ChunkFile ParseChunks(std::span<const std::uint8_t> bytes);

// Writes the tree back, each length the size of what the chunk holds.
std::vector<std::uint8_t> WriteChunks(const ChunkFile& file);

}  // namespace trivert::fuzzing
