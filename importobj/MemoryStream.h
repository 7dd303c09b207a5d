// Bytes in memory as an input stream, without a copy: how tinyobjloader, which reads
// streams, is handed the .mtl files.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <streambuf>

namespace trivert {

class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(std::span<const std::uint8_t> bytes) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }
};

class MemoryStream : public std::istream {
public:
    explicit MemoryStream(std::span<const std::uint8_t> bytes) : std::istream(nullptr), buffer_(bytes) {
        rdbuf(&buffer_);
    }

private:
    MemoryBuffer buffer_;
};

}  // namespace trivert
