#include "scene/SceneStore.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "os/Memory.h"

namespace trivert {

namespace {

// Each block starts with a header that records how it was obtained; the caller's bytes
// follow it, 16-byte aligned like malloc's.
struct alignas(16) BlockHeader {
    std::size_t mappedBytes;  // 0: from calloc
};
constexpr std::size_t kHeader = sizeof(BlockHeader);
// Zero bytes after the caller's, so that a 16-byte load of the last entry stays inside.
constexpr std::size_t kTail = 16;
// From here on a block is mapped on its own.
constexpr std::size_t kMapThreshold = std::size_t{256} << 10;

}  // namespace

void* AllocateZeroedBytes(std::size_t count, std::size_t size) noexcept {
    if (size != 0 && count > (std::numeric_limits<std::size_t>::max() - 4096 - kHeader - kTail) / size) return nullptr;
    const std::size_t bytes = kHeader + count * size + kTail;
    BlockHeader* header = nullptr;
    if (bytes >= kMapThreshold) {
        const std::size_t mapped = (bytes + 4095) & ~std::size_t{4095};
        void* base = os::AllocateZeroedPages(mapped);
        if (base == nullptr) return nullptr;
        header = static_cast<BlockHeader*>(base);
        header->mappedBytes = mapped;
    } else {
        header = static_cast<BlockHeader*>(std::calloc(1, bytes));
        if (!header) return nullptr;
        header->mappedBytes = 0;
    }
    return reinterpret_cast<char*>(header) + kHeader;
}

void ReleaseZeroedBytes(void* p) noexcept {
    if (!p) return;
    auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(p) - kHeader);
    if (header->mappedBytes != 0) {
        os::ReleasePages(header, header->mappedBytes);
    } else {
        std::free(header);
    }
}

void MeshObject::Release() {
    *this = MeshObject();
}

void MaterialRecord::ClearContents() {
    const std::uint32_t offset = ChunkOffset;
    *this = MaterialRecord();
    ChunkOffset = offset;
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
