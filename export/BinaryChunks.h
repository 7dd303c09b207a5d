// The binary chunk file ("ZEBB"): the magic, the version, every chunk id named, and the
// little-endian encoding of its numbers. After the magic the file is a flat run of chunks,
// each an id and the chunk's whole length (both 32-bit integers, the 8 header bytes
// counted) followed by its payload.
#pragma once

#include <cstdint>
#include <cstring>

namespace trivert::zeb {

inline constexpr char MAGIC[] = "ZEBB";          // 4 bytes, no terminator
inline constexpr char VERSION_TEXT[] = "01000";  // 5 bytes, no terminator
inline constexpr std::int32_t HEADER_BYTES = 8;

// Chunk ids. The file holds VERSION, one MATERIAL per material, then for each exported
// object OBJECT_NAME, OBJECT_MATERIAL, DIFFUSE, AMBIENT, SPECULAR, TRANSPARENCY, CONSTANT,
// VERTEX_DATA, FACES and OBJECT_END, and last FILE_END.
inline constexpr std::int32_t VERSION = 1;           // VERSION_TEXT
inline constexpr std::int32_t MATERIAL = 11;         // MatFile, MatAlphaMap, 1, 1
inline constexpr std::int32_t OBJECT_NAME = 3;       // the object's name, 0
inline constexpr std::int32_t OBJECT_MATERIAL = 16;  // material index, 0, 0
inline constexpr std::int32_t DIFFUSE = 14;          // three floats of the object's material
inline constexpr std::int32_t AMBIENT = 18;
inline constexpr std::int32_t SPECULAR = 19;
inline constexpr std::int32_t TRANSPARENCY = 17;  // one float
inline constexpr std::int32_t CONSTANT = 8;       // the integer 0
inline constexpr std::int32_t VERTEX_DATA = 9;    // vertices, normals, texture coordinates
inline constexpr std::int32_t FACES = 15;         // 3, the face count, the faces as c, b, a
inline constexpr std::int32_t OBJECT_END = 20;    // no payload
inline constexpr std::int32_t FILE_END = -1;      // no payload

// The four little-endian bytes of `value` at `p`; returns the end.
inline char* PutLittleEndian(char* p, std::uint32_t value) {
    p[0] = static_cast<char>(value & 0xFF);
    p[1] = static_cast<char>((value >> 8) & 0xFF);
    p[2] = static_cast<char>((value >> 16) & 0xFF);
    p[3] = static_cast<char>(value >> 24);
    return p + 4;
}

// An integer: two's complement, little-endian.
inline char* PutInt(char* p, std::int32_t value) {
    return PutLittleEndian(p, static_cast<std::uint32_t>(value));
}

// A float: its IEEE 754 bits, little-endian.
inline char* PutFloat(char* p, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return PutLittleEndian(p, bits);
}

}  // namespace trivert::zeb
