/*
 * Manages the memory and the initial contents of the scene store. The store takes its own zeroed
 * pages, its records reset themselves by assigning a fresh value, and the rows and totals are
 * derived from the mesh objects once those are filled in.
 */
#include "scene/SceneStore.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace trivert {

// Assigning a fresh object frees the old arrays through their StoreArray deleters.
void MeshObject::Release() {
    *this = MeshObject();
}

void MaterialRecord::ClearContents() {
    // Saved first, since the assignment below clears the offset with the rest.
    const std::uint32_t offset = ChunkOffset;
    *this = MaterialRecord();
    ChunkOffset = offset;
}

namespace {
std::size_t WholePages(std::size_t bytes) {
    // Rounds up to a multiple of 4096: 4096 stays 4096 and 4097 becomes 8192.
    return (bytes + 4095) & ~std::size_t{4095};
}
}  // namespace

void* SceneStore::operator new(std::size_t bytes) {
    void* p = os::AllocateZeroedPages(WholePages(bytes));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void SceneStore::operator delete(void* p, std::size_t bytes) noexcept {
    // The size must be rounded as in operator new, so that the whole mapping is given back.
    os::ReleasePages(p, WholePages(bytes));
}

void SceneStore::ReleaseObjects() {
    for (MeshObject& object : Objects) object.Release();
}

void FillRowsAndTotals(SceneStore& store) {
    store.TotalVertices = 0;
    store.TotalFaces = 0;
    for (int i = 0; i < store.ObjectCount; ++i) {
        const MeshObject& object = store.Objects[i];
        ObjectRow& row = store.Rows[i];
        std::copy(std::begin(object.Name), std::end(object.Name), row.Name);
        std::copy(std::begin(object.MaterialName), std::end(object.MaterialName), row.Material);
        row.Vertices = object.NumVertex;
        row.Faces = object.NumFaces;
        row.UVMap = object.HasTexVerts;
        row.Wrap = 0;
        row.Add = 1;
        store.TotalVertices += object.NumVertex;
        store.TotalFaces += object.NumFaces;
    }
}

bool StorePath(char (&field)[PATH_SIZE], std::string_view path) {
    if (path.size() >= PATH_SIZE) return false;
    CopyText(field, path);
    return true;
}

}  // namespace trivert

namespace trivert {

EmbeddedImage CopiedImage(std::string name, std::span<const std::uint8_t> bytes) {
    auto copy = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    // The view points into the vector's own buffer, which stays in place when the shared pointer
    // is moved into Owner below.
    const std::span<const std::uint8_t> view(copy->data(), copy->size());
    return EmbeddedImage{std::move(name), view, std::move(copy)};
}

}  // namespace trivert
