// Corners of a mesh welded into its vertices: each (source vertex, texture coordinate) pair
// met becomes one vertex of the mesh, numbered in order of first use. An OBJ face corner
// names a position and a texture coordinate of the whole file; a part of a large mesh takes
// the mesh's vertices its faces use (one texture coordinate each, NO_TEXCOORD).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace trivert {

class VertexWeld {
public:
    // For pairs whose source vertex is below `sourceVertices`.
    explicit VertexWeld(std::size_t sourceVertices);

    // The texture coordinate of a corner that has none, or of a source that keeps its own.
    static constexpr int NO_TEXCOORD = -1;

    // Starts the next mesh: no pair has a vertex in it yet.
    void NextMesh();

    // True when the pair already has a vertex in this mesh.
    bool Holds(std::uint32_t v, int vt) const;

    // The mesh vertex of the pair. A pair met for the first time gets `next`, and `fresh`
    // says so.
    std::uint32_t Find(std::uint32_t v, int vt, std::uint32_t next, bool& fresh);

private:
    static std::uint64_t Key(std::uint32_t v, int vt) {
        return (static_cast<std::uint64_t>(v) << 32) | static_cast<std::uint32_t>(vt + 1);
    }

    // A source vertex mostly comes with one texture coordinate: the first one met in this
    // mesh is kept beside it (stamped with the mesh's number, so that nothing is cleared
    // between meshes); the others are looked up.
    std::vector<std::uint32_t> stamp_;
    std::vector<std::uint32_t> local_;
    std::vector<int> texcoord_;
    std::unordered_map<std::uint64_t, std::uint32_t> others_;
    std::uint32_t current_ = 0;
};

// Inline: the readers ask once for every corner of every face.

inline bool VertexWeld::Holds(std::uint32_t v, int vt) const {
    if (stamp_[v] != current_) return false;
    return texcoord_[v] == vt || others_.contains(Key(v, vt));
}

inline std::uint32_t VertexWeld::Find(std::uint32_t v, int vt, std::uint32_t next, bool& fresh) {
    fresh = false;
    if (stamp_[v] != current_) {
        stamp_[v] = current_;
        texcoord_[v] = vt;
        local_[v] = next;
        fresh = true;
        return next;
    }
    if (texcoord_[v] == vt) return local_[v];
    const auto [it, inserted] = others_.try_emplace(Key(v, vt), next);
    fresh = inserted;
    return it->second;
}

}  // namespace trivert
