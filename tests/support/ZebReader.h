// Reads a binary chunk file (magic "ZEBB") back into its chunks, checking the framing:
// each chunk's length leads exactly to the next one, and the file ends with chunk -1.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace trivert::testing {

struct ZebChunk {
    std::int32_t id = 0;
    std::int32_t length = 0;  // the whole chunk, header included
    std::size_t offset = 0;   // of the header in the file
    std::string payload;

    // Little-endian values at a byte position of the payload.
    std::int32_t Int(std::size_t at) const {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(payload.at(at + k));
        return static_cast<std::int32_t>(v);
    }
    float Float(std::size_t at) const {
        const std::uint32_t bits = static_cast<std::uint32_t>(Int(at));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // A length-prefixed string at `at`.
    std::string String(std::size_t at) const { return payload.substr(at + 4, static_cast<std::size_t>(Int(at))); }
};

struct ZebFile {
    std::vector<ZebChunk> chunks;
    std::string error;  // empty when the framing is sound

    std::vector<std::int32_t> Ids() const {
        std::vector<std::int32_t> ids;
        for (const ZebChunk& c : chunks) ids.push_back(c.id);
        return ids;
    }
};

// Walks the file from its magic to its end chunk; stops at the first framing fault and
// describes it in `error`.
inline ZebFile ReadZeb(std::string_view bytes) {
    ZebFile file;
    if (bytes.substr(0, 4) != "ZEBB") {
        file.error = "no ZEBB magic";
        return file;
    }
    std::size_t at = 4;
    while (true) {
        if (bytes.size() - at < 8) {
            file.error = "file ends inside a chunk header at offset " + std::to_string(at);
            return file;
        }
        ZebChunk chunk;
        chunk.offset = at;
        ZebChunk header;
        header.payload = std::string(bytes.substr(at, 8));
        chunk.id = header.Int(0);
        chunk.length = header.Int(4);
        if (chunk.length < 8 || static_cast<std::size_t>(chunk.length) > bytes.size() - at) {
            file.error = "chunk " + std::to_string(chunk.id) + " at offset " + std::to_string(at) + " has length " +
                         std::to_string(chunk.length);
            return file;
        }
        chunk.payload = std::string(bytes.substr(at + 8, static_cast<std::size_t>(chunk.length) - 8));
        at += static_cast<std::size_t>(chunk.length);
        file.chunks.push_back(std::move(chunk));
        if (file.chunks.back().id == -1) {
            if (at != bytes.size()) file.error = "bytes after the end chunk";
            return file;
        }
    }
}

}  // namespace trivert::testing
