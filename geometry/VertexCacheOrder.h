// The order of an object's faces and vertices as a GPU draws them fastest: faces ordered for
// the post-transform vertex cache, then vertices numbered in the order the faces first use
// them. A save runs it on request (the store's OptimizeOrder), after the seam split.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "scene/SceneStore.h"

namespace trivert {

// The working memory of OrderForVertexCache, taken once with its pages present and used
// again for every object: a pass over many objects pays for fresh pages once, not for each
// object's arrays. An object larger than it was made for takes heap memory for the rest.
class VertexCacheScratch {
public:
    // Room for any object of up to `vertices` vertices and `faces` faces.
    VertexCacheScratch(int vertices, int faces);
    ~VertexCacheScratch();
    VertexCacheScratch(const VertexCacheScratch&) = delete;
    VertexCacheScratch& operator=(const VertexCacheScratch&) = delete;

    // `bytes` of memory, 16-byte aligned, that stays until a Rewind to a mark before it;
    // throws std::bad_alloc when neither the block nor the heap has it.
    void* Take(std::size_t bytes);

    struct Mark {
        std::size_t used, heapBlocks;
    };
    Mark Here() const { return {used_, heap_.size()}; }
    // Gives back everything taken since `mark`.
    void Rewind(Mark mark);

private:
    std::byte* base_ = nullptr;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
    std::vector<std::unique_ptr<std::byte[]>> heap_;  // what did not fit, in the order taken
};

// Reorders the usable faces of `object` for a vertex cache and then its usable vertices
// (position, normal and texture coordinate together) for fetch order: the same triangles
// with the same corners in the same turn, each face keeping its flags. Vertices no face uses
// follow the others in their old order, so the counts do not change. An object with a face
// that uses a vertex beyond the usable ones, or when memory runs out, stays as it is.
// Returns whether the object was reordered. Without meshoptimizer in the build, nothing
// changes.
bool OrderForVertexCache(MeshObject& object, VertexCacheScratch& scratch);
// The same with working memory of its own.
bool OrderForVertexCache(MeshObject& object);

}  // namespace trivert
