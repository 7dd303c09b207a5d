/*
 * Turns bytes into a tree of chunks and back. ParseSequence walks the headers and gives each body
 * to ParseBody, which calls ParseSequence again, one level deeper, for what a container holds. A
 * body that does not divide exactly into sub-chunks stays whole as data, and unparsed bytes at the
 * top level become the tail, so only length fields can change in a round trip. WriteChunk measures
 * each length after writing the contents, so the tree can be edited without keeping any length up
 * to date.
 */
#include "fuzz/ChunkTree.h"

#include <cstring>

#include "import3ds/ChunkReader.h"

namespace trivert::fuzzing {

namespace {

// Bounds the recursion, since nested headers cost an input just 6 bytes a level. Containers at
// depths 0 to 11 are opened; one at depth 12 stays a leaf with all its bytes.
constexpr int MAX_DEPTH = 12;

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Bytes of data that come before the sub-chunks of a container; -1 when the body is too
// short for them.
long DataPrefix(std::uint16_t id, std::span<const std::uint8_t> body) {
    if (id == NAMED_OBJECT) {
        const void* zero = std::memchr(body.data(), 0, body.size());
        // The terminating zero belongs to the prefix: a body starting "Box" and a zero gives 4.
        return zero ? static_cast<const std::uint8_t*>(zero) - body.data() + 1 : -1;
    }
    if (id == FACE_ARRAY) {
        if (body.size() < 2) return -1;
        // A 16-bit count, then 8 bytes per face: 3 faces give 2 + 24 = 26.
        const long prefix = 2 + 8L * U16(body.data());
        return prefix <= static_cast<long>(body.size()) ? prefix : -1;
    }
    return 0;
}

bool ParseSequence(std::span<const std::uint8_t> bytes, std::vector<Chunk>& out, std::size_t& used, int depth);

Chunk ParseBody(std::uint16_t id, std::span<const std::uint8_t> body, int depth) {
    Chunk chunk;
    chunk.id = id;
    const long prefix = IsContainer(id) && depth < MAX_DEPTH ? DataPrefix(id, body) : -1;
    if (prefix >= 0) {
        std::size_t used = 0;
        std::vector<Chunk> children;
        const auto rest = body.subspan(static_cast<std::size_t>(prefix));
        // The children go into a local list first, so a failed attempt leaves nothing behind in
        // the chunk. An empty rest succeeds, giving a container without children.
        if (ParseSequence(rest, children, used, depth + 1) && used == rest.size()) {
            chunk.data.assign(body.begin(), body.begin() + prefix);
            chunk.children = std::move(children);
            return chunk;
        }
    }
    chunk.data.assign(body.begin(), body.end());
    return chunk;
}

// Parses chunks one after another while their lengths fit; `used` ends after the last.
// A chunk of a known id that runs past the end (a truncated file) is cut to what is there,
// so its tree is still found. Returns false when something that is not a chunk follows.
bool ParseSequence(std::span<const std::uint8_t> bytes, std::vector<Chunk>& out, std::size_t& used, int depth) {
    used = 0;
    while (bytes.size() - used >= 6) {
        const std::uint8_t* p = bytes.data() + used;
        std::size_t length = U32(p + 2);
        // The length includes the 6-byte header. A smaller one would wrap `length - 6` below, and
        // 0 would never advance.
        if (length < 6) return false;
        if (length > bytes.size() - used) {
            if (!IsKnown(U16(p))) return false;
            length = bytes.size() - used;
        }
        out.push_back(ParseBody(U16(p), bytes.subspan(used + 6, length - 6), depth));
        used += length;
    }
    return used == bytes.size();
}

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

void WriteChunk(const Chunk& chunk, std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    Put(out, chunk.id, 2);
    // Holds the place of the length, unknown until the children are written. With 4 data bytes and
    // one empty child it becomes 6 + 4 + 6 = 16.
    Put(out, 0, 4);
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    for (const Chunk& child : chunk.children) WriteChunk(child, out);
    const auto length = static_cast<std::uint32_t>(out.size() - start);
    for (int k = 0; k < 4; ++k) out[start + 2 + k] = static_cast<std::uint8_t>(length >> (8 * k));
}

}  // namespace

bool IsKnown(std::uint16_t id) {
    switch (id) {
        case POINT_ARRAY:
        case MSH_MAT_GROUP:
        case TEX_VERTS:
        case MAT_NAME:
        case MAT_SHADING:
        case MAT_MAPNAME:
        case COLOR_F:
        case COLOR_24:
        case INT_PERCENTAGE:
        case FLOAT_PERCENTAGE: return true;
        default: return IsContainer(id);
    }
}

bool IsContainer(std::uint16_t id) {
    switch (id) {
        case M3DMAGIC:
        case MDATA:
        case NAMED_OBJECT:
        case N_TRI_OBJECT:
        case FACE_ARRAY:
        case MAT_ENTRY:
        case MAT_AMBIENT:
        case MAT_DIFFUSE:
        case MAT_SPECULAR:
        case MAT_SHININESS:
        case MAT_TRANSPARENCY:
        case MAT_TEXMAP:
        case MAT_OPACMAP: return true;
        default: return false;
    }
}

ChunkFile ParseChunks(std::span<const std::uint8_t> bytes) {
    ChunkFile file;
    std::size_t used = 0;
    // The result can be ignored: `used` marks where the tail starts, whether parsing stopped early
    // or not.
    ParseSequence(bytes, file.chunks, used, 0);
    file.tail.assign(bytes.begin() + static_cast<long>(used), bytes.end());
    return file;
}

std::vector<std::uint8_t> WriteChunks(const ChunkFile& file) {
    std::vector<std::uint8_t> out;
    for (const Chunk& chunk : file.chunks) WriteChunk(chunk, out);
    out.insert(out.end(), file.tail.begin(), file.tail.end());
    return out;
}

}  // namespace trivert::fuzzing
