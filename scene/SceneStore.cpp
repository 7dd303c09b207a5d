#include "scene/SceneStore.h"

#include <sys/mman.h>

#include <cstring>
#include <cstdint>
#include <limits>

namespace trivert {

namespace {

// Each block starts with a header that records how it was obtained; the caller's bytes
// follow it, 16-byte aligned like malloc's.
struct alignas(16) BlockHeader {
    std::size_t mappedBytes;  // 0: from calloc; kInArena: part of an ArrayArena
};
constexpr std::size_t kHeader = sizeof(BlockHeader);
constexpr std::size_t kInArena = ~std::size_t{0};
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// The arrays of the largest scene, each with its header and alignment.
constexpr std::size_t kArenaBytes =
    static_cast<std::size_t>(MAX_OBJECTS) *
    ((65535 + SPLIT_RESERVE) * (sizeof(Vec3) * 2 + sizeof(TexCoord)) + 65535 * sizeof(Face) + 4 * (kHeader + 64));
// From here on a block is mapped on its own.
constexpr std::size_t kMapThreshold = std::size_t{256} << 10;

}  // namespace

void* AllocateZeroedBytes(std::size_t count, std::size_t size) noexcept {
    if (size != 0 && count > (std::numeric_limits<std::size_t>::max() - 4096 - kHeader) / size) return nullptr;
    const std::size_t bytes = count * size + kHeader;
    BlockHeader* header = nullptr;
    if (bytes >= kMapThreshold) {
        const std::size_t mapped = (bytes + 4095) & ~std::size_t{4095};
        void* base = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
        ::madvise(base, mapped, MADV_HUGEPAGE);  // a hint; without it the pages are small
#endif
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
    if (header->mappedBytes == kInArena) return;  // goes with its arena
    if (header->mappedBytes != 0) {
        ::munmap(header, header->mappedBytes);
    } else {
        std::free(header);
    }
}

ArrayArena::~ArrayArena() {
    Clear();
}

void* ArrayArena::Take(std::size_t count, std::size_t size) noexcept {
    if (!mapping_) {
        // Reserved, not committed: pages cost memory only once they are written.
        const std::size_t bytes = kArenaBytes + kHugePage;
        void* mapping = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapping == MAP_FAILED) return nullptr;
        mapping_ = static_cast<char*>(mapping);
        mappedBytes_ = bytes;
        const auto start = reinterpret_cast<std::uintptr_t>(mapping_);
        base_ = mapping_ + (((start + kHugePage - 1) & ~(kHugePage - 1)) - start);
        capacity_ = kArenaBytes;
        used_ = 0;
#ifdef MADV_HUGEPAGE
        // A hint only. The first 2 MiB keep small pages, so that a small scene does not
        // pay for zeroing a huge page it barely uses.
        ::madvise(base_ + kHugePage, (capacity_ & ~(kHugePage - 1)) - kHugePage, MADV_HUGEPAGE);
#endif
    }
    if (size != 0 && count > capacity_ / size) return nullptr;
    const std::size_t bytes = kHeader + count * size;
    if (bytes > capacity_ - used_) return nullptr;
    auto* header = reinterpret_cast<BlockHeader*>(base_ + used_);
    header->mappedBytes = kInArena;
    used_ = (used_ + bytes + 63) & ~std::size_t{63};
    if (used_ > capacity_) used_ = capacity_;
    return reinterpret_cast<char*>(header) + kHeader;
}

void ArrayArena::Clear() noexcept {
    if (mapping_) ::munmap(mapping_, mappedBytes_);
    mapping_ = nullptr;
    mappedBytes_ = 0;
    base_ = nullptr;
    capacity_ = 0;
    used_ = 0;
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
    Arena.Clear();
}

bool StorePath(char (&field)[PATH_SIZE], std::string_view path) {
    if (path.size() >= PATH_SIZE) return false;
    CopyText(field, path);
    return true;
}

}  // namespace trivert
