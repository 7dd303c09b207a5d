// Builds small glTF 2.0 files for the tests: a binary buffer with the accessors over it, and
// the JSON of the rest of the file written by hand in the test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace trivert::testing::gltf {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int FLOAT = 5126;
inline constexpr int UNSIGNED_SHORT = 5123;
inline constexpr int UNSIGNED_INT = 5125;

class Buffer {
public:
    // A buffer view holding `bytes`, 4-byte aligned; returns its index.
    int View(const Bytes& bytes) {
        while (data_.size() % 4 != 0) data_.push_back(0);
        views_.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(data_.size()) +
                         ",\"byteLength\":" + std::to_string(bytes.size()) + "}");
        data_.insert(data_.end(), bytes.begin(), bytes.end());
        return static_cast<int>(views_.size()) - 1;
    }

    // An accessor of floats: `type` "VEC3" or "VEC2"; returns its index.
    int Floats(const std::vector<float>& values, const char* type) {
        const int width = std::string(type) == "VEC3" ? 3 : 2;
        return Accessor(Pack(values), FLOAT, values.size() / static_cast<std::size_t>(width), type);
    }

    // An accessor of 16-bit vertex indices.
    int Indices(const std::vector<std::uint16_t>& values) {
        return Accessor(Pack(values), UNSIGNED_SHORT, values.size(), "SCALAR");
    }
    int Indices32(const std::vector<std::uint32_t>& values) {
        return Accessor(Pack(values), UNSIGNED_INT, values.size(), "SCALAR");
    }

    // The whole JSON document: the buffer (as its .glb chunk, or at `uri`), its views and
    // accessors, then `rest` (the meshes, nodes, ... without surrounding braces).
    std::string Json(const std::string& rest, const std::string& uri = "") const {
        std::string json =
            "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":" + std::to_string(data_.size()) +
            (uri.empty() ? "" : ",\"uri\":\"" + uri + "\"") + "}]";
        json += ",\"bufferViews\":[" + Join(views_) + "],\"accessors\":[" + Join(accessors_) + "]";
        if (!rest.empty()) json += "," + rest;
        return json + "}";
    }

    // The binary file: header, JSON chunk, buffer chunk.
    Bytes Glb(const std::string& rest) const {
        std::string json = Json(rest);
        while (json.size() % 4 != 0) json += ' ';
        Bytes bin = data_;
        while (bin.size() % 4 != 0) bin.push_back(0);
        Bytes out;
        const auto u32 = [&out](std::uint32_t v) {
            for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        };
        out.insert(out.end(), {'g', 'l', 'T', 'F'});
        u32(2);
        u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
        u32(static_cast<std::uint32_t>(json.size()));
        out.insert(out.end(), {'J', 'S', 'O', 'N'});
        out.insert(out.end(), json.begin(), json.end());
        u32(static_cast<std::uint32_t>(bin.size()));
        out.insert(out.end(), {'B', 'I', 'N', 0});
        out.insert(out.end(), bin.begin(), bin.end());
        return out;
    }

    const Bytes& Data() const { return data_; }

private:
    template <typename T>
    static Bytes Pack(const std::vector<T>& values) {
        Bytes bytes(values.size() * sizeof(T));
        if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    }

    int Accessor(const Bytes& bytes, int componentType, std::size_t count, const char* type) {
        const int view = View(bytes);
        accessors_.push_back("{\"bufferView\":" + std::to_string(view) +
                             ",\"componentType\":" + std::to_string(componentType) +
                             ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"}");
        return static_cast<int>(accessors_.size()) - 1;
    }

    static std::string Join(const std::vector<std::string>& items) {
        std::string out;
        for (std::size_t k = 0; k < items.size(); ++k) out += (k ? "," : "") + items[k];
        return out;
    }

    Bytes data_;
    std::vector<std::string> views_;
    std::vector<std::string> accessors_;
};

}  // namespace trivert::testing::gltf
