#include "geometry/VertexCacheOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "os/Memory.h"
#include "scene/StoreQueries.h"

#ifdef TRIVERT_HAVE_MESHOPT
#include <meshoptimizer.h>
#endif

namespace trivert {

namespace {

constexpr std::size_t ALIGNMENT = 16;

std::size_t Aligned(std::size_t bytes) {
    return (bytes + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
}

// The most that ordering an object of `v` vertices and `n` faces holds at once: the corners
// before and after (24n), and the larger of meshoptimizer's cache optimiser (16v + 25n) and
// the faces' new order with its lists and then the renumbering (12n + 16v + 4), with room
// for each array's alignment.
std::size_t BytesFor(int vertices, int faces) {
    const std::size_t v = static_cast<std::size_t>(std::max(vertices, 0));
    const std::size_t n = static_cast<std::size_t>(std::max(faces, 0));
    return 24 * n + 16 * v + std::max(25 * n, 12 * n + 4) + 16 * ALIGNMENT;
}

}  // namespace

VertexCacheScratch::VertexCacheScratch(int vertices, int faces) {
    const std::size_t bytes = Aligned(BytesFor(vertices, faces));
    base_ = static_cast<std::byte*>(os::AllocateBytesToFill(bytes, 1));
    size_ = base_ != nullptr ? bytes : 0;  // without it every array comes from the heap
}

VertexCacheScratch::~VertexCacheScratch() {
    os::ReleaseZeroedBytes(base_);
}

void* VertexCacheScratch::Take(std::size_t bytes) {
    bytes = Aligned(std::max<std::size_t>(bytes, 1));
    if (bytes <= size_ - used_) {
        void* p = base_ + used_;
        used_ += bytes;
        return p;
    }
    heap_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
    return heap_.back().get();
}

void VertexCacheScratch::Rewind(Mark mark) {
    used_ = mark.used;
    heap_.resize(mark.heapBlocks);
}

#ifdef TRIVERT_HAVE_MESHOPT

namespace {

// The cache the faces are ordered for: the FIFO of 16 vertices that the miss ratio is measured
// with. The FIFO optimiser runs in linear time, several times faster than the table-driven one.
constexpr unsigned VERTEX_CACHE_SIZE = 16;

// meshoptimizer's working memory comes from the scratch of the object being ordered on this
// thread (given back with it), and from the heap elsewhere (the glTF decoders).
thread_local VertexCacheScratch* tScratch = nullptr;

void* MESHOPTIMIZER_ALLOC_CALLCONV MeshoptAllocate(std::size_t bytes) {
    return tScratch != nullptr ? tScratch->Take(bytes) : ::operator new(bytes);
}

void MESHOPTIMIZER_ALLOC_CALLCONV MeshoptDeallocate(void* p) {
    if (tScratch == nullptr) ::operator delete(p);
}

// Installed before main, while no other thread runs meshoptimizer.
[[maybe_unused]] const bool meshoptAllocator = (meshopt_setAllocator(MeshoptAllocate, MeshoptDeallocate), true);

template <typename T>
T* Take(VertexCacheScratch& scratch, std::size_t count) {
    return static_cast<T*>(scratch.Take(count * sizeof(T)));
}

// The faces in the order `ordered` lists their corners, into `result`: the optimiser moves
// whole triangles and keeps their corners in turn, so each listed triangle is a face of
// `faces`. The faces are found through their first corner (a list of faces per vertex); faces
// alike are taken in their old order.
void FacesInOrder(const Face* faces, int count, const unsigned* ordered, int vertices, Face* result,
                  VertexCacheScratch& scratch) {
    int* start = Take<int>(scratch, static_cast<std::size_t>(vertices) + 1);
    int* next = Take<int>(scratch, static_cast<std::size_t>(vertices));  // the next free place of each list
    int* byFirst = Take<int>(scratch, static_cast<std::size_t>(count));
    std::fill(start, start + vertices + 1, 0);
    for (int f = 0; f < count; ++f) ++start[faces[f].a + 1u];
    for (int v = 0; v < vertices; ++v) start[v + 1u] += start[v];
    std::copy(start, start + vertices, next);
    for (int f = 0; f < count; ++f) byFirst[next[faces[f].a]++] = f;
    for (int t = 0; t < count; ++t) {
        const unsigned a = ordered[3 * t], b = ordered[3 * t + 1], c = ordered[3 * t + 2];
        // A face found moves to the front of its vertex's list, which start[a] then skips; the
        // others keep their order.
        for (int i = start[a]; i < start[a + 1u]; ++i) {
            const Face& face = faces[byFirst[i]];
            if (face.b != b || face.c != c) continue;
            result[t] = face;
            std::rotate(byFirst + start[a], byFirst + i, byFirst + i + 1);
            ++start[a];
            break;
        }
    }
}

// New vertex numbers: in the order the faces (corners `ordered`) first use them, then the
// unused ones.
void FetchOrder(const unsigned* ordered, std::size_t corners, int vertices, unsigned* remap) {
    unsigned next = static_cast<unsigned>(
        meshopt_optimizeVertexFetchRemap(remap, ordered, corners, static_cast<std::size_t>(vertices)));
    for (int v = 0; v < vertices; ++v) {
        if (remap[v] == ~0u) remap[v] = next++;
    }
}

// Entry v of `values` moves to entry remap[v], through `copy` (room for `count` entries).
template <typename T>
void Renumber(T* values, const unsigned* remap, int count, void* copy) {
    T* old = static_cast<T*>(copy);
    std::memcpy(old, values, static_cast<std::size_t>(count) * sizeof(T));
    for (int v = 0; v < count; ++v) values[remap[v]] = old[v];
}

// The corners of the faces into `indices`; false when a corner lies beyond the vertices.
// `oneFlag` tells whether every face carries the same flags.
bool CornerList(const Face* faces, int count, int vertices, unsigned* indices, bool& oneFlag) {
    oneFlag = true;
    for (int f = 0; f < count; ++f) {
        const Face& face = faces[f];
        if (!CornersBelow(face, vertices)) return false;
        oneFlag = oneFlag && face.flags == faces[0].flags;
        indices[3 * f] = face.a;
        indices[3 * f + 1] = face.b;
        indices[3 * f + 2] = face.c;
    }
    return true;
}

// meshoptimizer's cache order of the corners, its working memory taken from `scratch`.
void CacheOrder(unsigned* ordered, const unsigned* indices, std::size_t corners, int vertices,
                VertexCacheScratch& scratch) {
    const VertexCacheScratch::Mark mark = scratch.Here();
    tScratch = &scratch;
    try {
        meshopt_optimizeVertexCacheFifo(ordered, indices, corners, static_cast<std::size_t>(vertices),
                                        VERTEX_CACHE_SIZE);
    } catch (...) {
        tScratch = nullptr;
        throw;
    }
    tScratch = nullptr;
    scratch.Rewind(mark);
}

bool Reorder(MeshObject& o, int vertices, int faces, VertexCacheScratch& scratch) {
    const std::size_t corners = 3 * static_cast<std::size_t>(faces);
    unsigned* indices = Take<unsigned>(scratch, corners);
    unsigned* ordered = Take<unsigned>(scratch, corners);
    bool oneFlag = true;
    if (!CornerList(o.Faces.get(), faces, vertices, indices, oneFlag)) return false;
    CacheOrder(ordered, indices, corners, vertices, scratch);
    // Faces that differ only in their corners are the ordered triangles themselves; others
    // are found to keep each one's flags.
    Face* newFaces = nullptr;
    if (!oneFlag) {
        newFaces = Take<Face>(scratch, static_cast<std::size_t>(faces));
        const VertexCacheScratch::Mark mark = scratch.Here();
        FacesInOrder(o.Faces.get(), faces, ordered, vertices, newFaces, scratch);
        scratch.Rewind(mark);
    }
    unsigned* remap = Take<unsigned>(scratch, static_cast<std::size_t>(vertices));
    void* copy = scratch.Take(static_cast<std::size_t>(vertices) * sizeof(Vec3));
    // Every change is made after the last allocation: without memory the object stays as it was.
    FetchOrder(ordered, corners, vertices, remap);
    const std::uint16_t flags = o.Faces[0].flags;
    for (int f = 0; f < faces; ++f) {
        const unsigned* t = ordered + 3 * f;
        const Face face = newFaces != nullptr ? newFaces[f] : Face{0, 0, 0, flags};
        o.Faces[f] = {static_cast<std::uint16_t>(remap[t[0]]), static_cast<std::uint16_t>(remap[t[1]]),
                      static_cast<std::uint16_t>(remap[t[2]]), face.flags};
    }
    Renumber(o.Vertex.get(), remap, vertices, copy);
    Renumber(o.Normals.get(), remap, vertices, copy);
    Renumber(o.UV.get(), remap, vertices, copy);
    return true;
}

}  // namespace

bool OrderForVertexCache(MeshObject& object, VertexCacheScratch& scratch) {
    const int vertices = UsableVertexCount(object);
    const int faces = UsableFaceCount(object);
    if (vertices == 0 || faces == 0) return false;
    const VertexCacheScratch::Mark mark = scratch.Here();
    bool reordered = false;
    try {
        reordered = Reorder(object, vertices, faces, scratch);
    } catch (const std::bad_alloc&) {
        reordered = false;
    }
    scratch.Rewind(mark);
    return reordered;
}

#else

bool OrderForVertexCache(MeshObject&, VertexCacheScratch&) {
    return false;
}

#endif

bool OrderForVertexCache(MeshObject& object) {
    VertexCacheScratch scratch(UsableVertexCount(object), UsableFaceCount(object));
    return OrderForVertexCache(object, scratch);
}

}  // namespace trivert
