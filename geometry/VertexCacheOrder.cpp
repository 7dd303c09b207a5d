#include "geometry/VertexCacheOrder.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <new>
#include <vector>

#include "scene/StoreQueries.h"

#ifdef TRIVERT_HAVE_MESHOPT
#include <meshoptimizer.h>
#endif

namespace trivert {

#ifdef TRIVERT_HAVE_MESHOPT

namespace {

// A face's corners in one number, which orders faces as their corners do.
std::uint64_t CornerKey(unsigned a, unsigned b, unsigned c) {
    return (std::uint64_t{a} << 32) | (std::uint64_t{b} << 16) | c;
}

// The faces in the order `ordered` lists their corners: the optimiser moves whole triangles
// and keeps their corners in turn, so each listed triangle is a face of `faces`; faces alike
// are taken in their old order.
std::vector<Face> FacesInOrder(const Face* faces, int count, const std::vector<unsigned>& ordered) {
    std::vector<std::pair<std::uint64_t, int>> byCorners(static_cast<std::size_t>(count));
    for (int f = 0; f < count; ++f) byCorners[f] = {CornerKey(faces[f].a, faces[f].b, faces[f].c), f};
    std::sort(byCorners.begin(), byCorners.end());
    std::vector<int> taken(static_cast<std::size_t>(count), 0);  // faces used from each run of equals
    std::vector<Face> result;
    result.reserve(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
        const std::uint64_t key = CornerKey(ordered[3 * t], ordered[3 * t + 1], ordered[3 * t + 2]);
        const auto first = std::lower_bound(byCorners.begin(), byCorners.end(), std::pair<std::uint64_t, int>{key, -1});
        const auto run = static_cast<std::size_t>(first - byCorners.begin());
        result.push_back(faces[byCorners[run + static_cast<std::size_t>(taken[run]++)].second]);
    }
    return result;
}

// New vertex numbers: in the order the faces first use them, then the unused ones.
std::vector<unsigned> FetchOrder(const std::vector<Face>& faces, int vertices) {
    std::vector<unsigned> indices;
    indices.reserve(3 * faces.size());
    for (const Face& f : faces) indices.insert(indices.end(), {f.a, f.b, f.c});
    std::vector<unsigned> remap(static_cast<std::size_t>(vertices));
    unsigned next = static_cast<unsigned>(
        meshopt_optimizeVertexFetchRemap(remap.data(), indices.data(), indices.size(), remap.size()));
    for (unsigned& to : remap) {
        if (to == ~0u) to = next++;
    }
    return remap;
}

// Entry v of `old` as entry remap[v] of `values`.
template <typename T>
void Renumber(T* values, const std::vector<T>& old, const std::vector<unsigned>& remap) {
    for (std::size_t v = 0; v < remap.size(); ++v) values[remap[v]] = old[v];
}

bool Reorder(MeshObject& o, int vertices, int faces) {
    std::vector<unsigned> indices;
    indices.reserve(3 * static_cast<std::size_t>(faces));
    for (int f = 0; f < faces; ++f) {
        const Face& face = o.Faces[f];
        if (!CornersBelow(face, vertices)) return false;
        indices.insert(indices.end(), {face.a, face.b, face.c});
    }
    std::vector<unsigned> ordered(indices.size());
    meshopt_optimizeVertexCache(ordered.data(), indices.data(), indices.size(), static_cast<std::size_t>(vertices));
    std::vector<Face> newFaces = FacesInOrder(o.Faces.get(), faces, ordered);
    const std::vector<unsigned> remap = FetchOrder(newFaces, vertices);
    for (Face& f : newFaces) {
        f.a = static_cast<std::uint16_t>(remap[f.a]);
        f.b = static_cast<std::uint16_t>(remap[f.b]);
        f.c = static_cast<std::uint16_t>(remap[f.c]);
    }
    const std::vector<Vec3> vertex(o.Vertex.get(), o.Vertex.get() + vertices);
    const std::vector<Vec3> normals(o.Normals.get(), o.Normals.get() + vertices);
    const std::vector<TexCoord> uv(o.UV.get(), o.UV.get() + vertices);
    Renumber(o.Vertex.get(), vertex, remap);
    Renumber(o.Normals.get(), normals, remap);
    Renumber(o.UV.get(), uv, remap);
    std::copy(newFaces.begin(), newFaces.end(), o.Faces.get());
    return true;
}

}  // namespace

bool OrderForVertexCache(MeshObject& object) {
    const int vertices = UsableVertexCount(object);
    const int faces = UsableFaceCount(object);
    if (vertices == 0 || faces == 0) return false;
    try {
        return Reorder(object, vertices, faces);
    } catch (const std::bad_alloc&) {
        // Every change is made after the last allocation: the object is as it was.
        return false;
    }
}

#else

bool OrderForVertexCache(MeshObject&) {
    return false;
}

#endif

}  // namespace trivert
