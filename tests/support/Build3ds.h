// Builds .3ds bytes chunk by chunk, so that each test states its file in a few lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace build3ds {

using Bytes = std::vector<std::uint8_t>;

// Shifts put the low byte first whatever the host's byte order: 0x4110 becomes 10 41.
inline void PutU16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutF32(Bytes& b, float f) {
    std::uint32_t v;
    // Copies the bits without converting the value: 1.0f is 0x3F800000 and is written as 00 00 80
    // 3F.
    std::memcpy(&v, &f, 4);
    PutU32(b, v);
}
// A zero-terminated string.
inline void PutStr(Bytes& b, std::string_view s) {
    // The view's full length is copied, so a zero inside the text is written too and a reader
    // would stop there. An empty text gives the terminator alone.
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

struct Chunk {
    std::uint16_t id = 0;
    Bytes data;                           // the chunk's own data after its header
    std::vector<Chunk> children;          // sub-chunks after the data
    // Only the length field changes; the body is still written whole, so a test can state a length
    // that disagrees with the bytes.
    std::optional<std::uint32_t> length;  // overrides the computed length

    // Works depth first: each child is turned into bytes and appended in list order, so a parent's
    // computed length counts the bytes its children really wrote, even where a child overrides its
    // own length.
    Bytes Serialize() const {
        Bytes body = data;
        for (const Chunk& c : children) {
            Bytes sub = c.Serialize();
            body.insert(body.end(), sub.begin(), sub.end());
        }
        Bytes out;
        PutU16(out, id);
        // The 6 is the header itself, 2 bytes of id and 4 of length: Version's 4 data bytes give
        // 10. An override of 0 is still written, because the test is for presence, not value.
        PutU32(out, length ? *length : static_cast<std::uint32_t>(body.size() + 6));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

// Leaves the length unset, so it is computed unless the caller sets it on the returned chunk
// before serializing.
inline Chunk Make(std::uint16_t id, Bytes data = {}, std::vector<Chunk> children = {}) {
    Chunk c;
    c.id = id;
    c.data = std::move(data);
    c.children = std::move(children);
    return c;
}

// The whole file: M3DMAGIC around the given top-level chunks.
inline Bytes File(std::vector<Chunk> top) {
    return Make(0x4D4D, {}, std::move(top)).Serialize();
}
inline Chunk Mdata(std::vector<Chunk> children) {
    return Make(0x3D3D, {}, std::move(children));
}
inline Chunk Version(std::uint32_t v = 3) {
    Bytes d;
    PutU32(d, v);
    return Make(0x0002, d);
}

struct V3 {
    float x, y, z;
};
struct UV2 {
    float u, v;
};
struct F4 {
    std::uint16_t a, b, c, flags;
};

inline Chunk PointArray(const std::vector<V3>& vs) {
    Bytes d;
    // The count field has 16 bits, so it matches the points that follow only up to 65535 of them.
    PutU16(d, static_cast<std::uint16_t>(vs.size()));
    for (const V3& v : vs) {
        PutF32(d, v.x);
        PutF32(d, v.y);
        PutF32(d, v.z);
    }
    return Make(0x4110, d);
}
inline Chunk TexVerts(const std::vector<UV2>& uvs) {
    Bytes d;
    PutU16(d, static_cast<std::uint16_t>(uvs.size()));
    for (const UV2& t : uvs) {
        PutF32(d, t.u);
        PutF32(d, t.v);
    }
    return Make(0x4140, d);
}
inline Chunk MatGroup(std::string_view name, std::vector<std::uint16_t> faces = {}) {
    Bytes d;
    PutStr(d, name);
    PutU16(d, static_cast<std::uint16_t>(faces.size()));
    for (auto f : faces) PutU16(d, f);
    return Make(0x4130, d);
}
// Writes one 32-bit mask per face, with only the lowest bit set, and no count in front. A reader
// must know the number of faces from elsewhere, so faceCount should match the enclosing FaceArray.
inline Chunk SmoothGroup(std::size_t faceCount) {
    Bytes d;
    for (std::size_t i = 0; i < faceCount; ++i) PutU32(d, 1);
    return Make(0x4150, d);
}
// Children come after the last face record, which is where MatGroup and SmoothGroup chunks go. Two
// faces without children take 6 + 2 + 2 * 8 = 24 bytes.
inline Chunk FaceArray(const std::vector<F4>& faces, std::vector<Chunk> children = {}) {
    Bytes d;
    PutU16(d, static_cast<std::uint16_t>(faces.size()));
    for (const F4& f : faces) {
        PutU16(d, f.a);
        PutU16(d, f.b);
        PutU16(d, f.c);
        PutU16(d, f.flags);
    }
    return Make(0x4120, d, std::move(children));
}
inline Chunk TriObject(std::vector<Chunk> children) {
    return Make(0x4100, {}, std::move(children));
}
// The name is the chunk's data, so the first child starts right after its terminator: for "Box", 6
// + 4 = 10 bytes into the chunk.
inline Chunk NamedObject(std::string_view name, std::vector<Chunk> children) {
    Bytes d;
    PutStr(d, name);
    return Make(0x4000, d, std::move(children));
}
// A named triangle mesh.
inline Chunk Mesh(std::string_view name, std::vector<Chunk> meshChunks) {
    return NamedObject(name, {TriObject(std::move(meshChunks))});
}
inline Chunk Light(std::string_view name) {
    Bytes d;
    PutF32(d, 0);
    PutF32(d, 0);
    PutF32(d, 0);
    return NamedObject(name, {Make(0x4600, d)});
}
inline Chunk Camera(std::string_view name) {
    Bytes d;
    for (int i = 0; i < 8; ++i) PutF32(d, 0);
    return NamedObject(name, {Make(0x4700, d)});
}

// Materials.
inline Chunk MatEntry(std::vector<Chunk> children) {
    return Make(0xAFFF, {}, std::move(children));
}
inline Chunk MatName(std::string_view name) {
    Bytes d;
    PutStr(d, name);
    return Make(0xA000, d);
}
inline Chunk Color24(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Make(0x0011, {r, g, b});
}
inline Chunk ColorF(float r, float g, float b) {
    Bytes d;
    PutF32(d, r);
    PutF32(d, g);
    PutF32(d, b);
    return Make(0x0010, d);
}
inline Chunk IntPct(std::uint16_t v) {
    Bytes d;
    PutU16(d, v);
    return Make(0x0030, d);
}
inline Chunk FloatPct(float v) {
    Bytes d;
    PutF32(d, v);
    return Make(0x0031, d);
}
inline Chunk MapName(std::string_view name) {
    Bytes d;
    PutStr(d, name);
    return Make(0xA300, d);
}
// The colour is a nested chunk, so Color24 and ColorF both fit here, as in Diffuse and Specular.
// With Color24 the whole is 6 + 9 = 15 bytes.
inline Chunk Ambient(Chunk colour) {
    return Make(0xA010, {}, {std::move(colour)});
}
inline Chunk Diffuse(Chunk colour) {
    return Make(0xA020, {}, {std::move(colour)});
}
inline Chunk Specular(Chunk colour) {
    return Make(0xA030, {}, {std::move(colour)});
}
// Takes either percentage form, IntPct or FloatPct, as a nested chunk; Transparency does the same.
inline Chunk Shininess(Chunk pct) {
    return Make(0xA040, {}, {std::move(pct)});
}
inline Chunk Transparency(Chunk pct) {
    return Make(0xA050, {}, {std::move(pct)});
}
inline Chunk Shading(std::int16_t v) {
    Bytes d;
    // The cast keeps the bit pattern, so negative values can be written too: -1 becomes FF FF.
    PutU16(d, static_cast<std::uint16_t>(v));
    return Make(0xA100, d);
}
inline Chunk TexMap(std::vector<Chunk> children) {
    return Make(0xA200, {}, std::move(children));
}
// Without children this is a bare 6-byte header, enough for a test that needs only the chunk's
// presence.
inline Chunk OpacMap(std::vector<Chunk> children = {}) {
    return Make(0xA210, {}, std::move(children));
}

}  // namespace build3ds
