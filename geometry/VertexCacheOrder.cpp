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

// The cache the faces are ordered for: the FIFO of 16 vertices that the miss ratio is measured
// with. The FIFO optimiser runs in linear time, several times faster than the table-driven one.
constexpr unsigned VERTEX_CACHE_SIZE = 16;

// The faces in the order `ordered` lists their corners: the optimiser moves whole triangles
// and keeps their corners in turn, so each listed triangle is a face of `faces`. The faces are
// found through their first corner (a list of faces per vertex); faces alike are taken in
// their old order.
std::vector<Face> FacesInOrder(const Face* faces, int count, const std::vector<unsigned>& ordered, int vertices) {
    std::vector<int> start(static_cast<std::size_t>(vertices) + 1, 0);
    for (int f = 0; f < count; ++f) ++start[faces[f].a + 1u];
    for (int v = 0; v < vertices; ++v) start[v + 1u] += start[v];
    std::vector<int> byFirst(static_cast<std::size_t>(count));
    std::vector<int> next(start.begin(), start.end() - 1);  // the next free place of each vertex's list
    for (int f = 0; f < count; ++f) byFirst[static_cast<std::size_t>(next[faces[f].a]++)] = f;
    std::vector<Face> result;
    result.reserve(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
        const unsigned a = ordered[3 * t], b = ordered[3 * t + 1], c = ordered[3 * t + 2];
        // A face found moves to the front of its vertex's list, which start[a] then skips; the
        // others keep their order.
        for (int i = start[a]; i < start[a + 1u]; ++i) {
            const Face& face = faces[byFirst[static_cast<std::size_t>(i)]];
            if (face.b != b || face.c != c) continue;
            result.push_back(face);
            std::rotate(byFirst.begin() + start[a], byFirst.begin() + i, byFirst.begin() + i + 1);
            ++start[a];
            break;
        }
    }
    return result;
}

// New vertex numbers: in the order the faces (corners `ordered`) first use them, then the
// unused ones.
std::vector<unsigned> FetchOrder(const std::vector<unsigned>& ordered, int vertices) {
    std::vector<unsigned> remap(static_cast<std::size_t>(vertices));
    unsigned next = static_cast<unsigned>(
        meshopt_optimizeVertexFetchRemap(remap.data(), ordered.data(), ordered.size(), remap.size()));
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
    meshopt_optimizeVertexCacheFifo(ordered.data(), indices.data(), indices.size(), static_cast<std::size_t>(vertices),
                                    VERTEX_CACHE_SIZE);
    std::vector<Face> newFaces = FacesInOrder(o.Faces.get(), faces, ordered, vertices);
    const std::vector<unsigned> remap = FetchOrder(ordered, vertices);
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
