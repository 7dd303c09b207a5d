#include "os/Memory.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

// Under AddressSanitizer the leak checker scans only the heap and the program's own data
// for pointers: mapped blocks (the store itself among them) are made known to it, so that
// the arrays they point to do not count as leaked.
#if defined(__SANITIZE_ADDRESS__)
#define TRIVERT_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRIVERT_LEAK_CHECKER 1
#endif
#endif
#ifdef TRIVERT_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif
// Blocks are cut from shared chunks (below) except on Windows and under AddressSanitizer.
#if !defined(_WIN32) && !defined(TRIVERT_LEAK_CHECKER)
#define TRIVERT_SHARED_CHUNKS 1
#endif

namespace trivert::os {

#ifdef _WIN32

void* AllocateZeroedPages(std::size_t bytes) noexcept {
    // Committed pages read as zero.
    return ::VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void* AllocatePagesToFill(std::size_t bytes) noexcept {
    return AllocateZeroedPages(bytes);
}

void ReleasePages(void* base, std::size_t) noexcept {
    if (base != nullptr) ::VirtualFree(base, 0, MEM_RELEASE);
}

#else

namespace {

// The size of a large page of the processor's memory management, where the system offers them.
constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;

// Asks for large pages in [base, base + bytes): one fault then brings in 2 MiB at once. On
// a virtual machine a new small page costs about as much as a large one, so memory written
// soon after it is taken comes in about ten times faster. Kernels without them ignore it.
// True when asked (bytes of a large page or more).
bool PreferLargePages([[maybe_unused]] void* base, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    if (bytes >= LARGE_PAGE) return ::madvise(base, bytes, MADV_HUGEPAGE) == 0;
#endif
    return false;
}

// Fresh pages for `bytes`. Large pages come in a fault each, and only those written: the rest
// of a block cost no memory. Small pages (and, with `presentNow`, large ones too) are all
// mapped now rather than faulted in one by one; kernels without this advice refuse it, and
// the pages then come one by one as they are written.
void* MapPages(std::size_t bytes, bool presentNow) noexcept {
    void* base = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    if (!PreferLargePages(base, bytes) || presentNow) {
#ifdef MADV_POPULATE_WRITE
        ::madvise(base, bytes, MADV_POPULATE_WRITE);
#endif
    }
#ifdef TRIVERT_LEAK_CHECKER
    __lsan_register_root_region(base, bytes);
#endif
    return base;
}

}  // namespace

void* AllocateZeroedPages(std::size_t bytes) noexcept {
    return MapPages(bytes, false);
}

void* AllocatePagesToFill(std::size_t bytes) noexcept {
    return MapPages(bytes, true);
}

void ReleasePages(void* base, std::size_t bytes) noexcept {
    if (base == nullptr) return;
#ifdef TRIVERT_LEAK_CHECKER
    __lsan_unregister_root_region(base, bytes);
#endif
    ::munmap(base, bytes);
}

#ifdef TRIVERT_SHARED_CHUNKS

namespace {

// Blocks of more than a page up to a quarter of a large page are cut from shared chunks of
// one large page each: a scene's many small and middle-sized arrays, and the buffers of its
// saves, then come in a few large pages rather than page by page. On a virtual machine a
// large page costs about as much as fifteen small pages that fault in one by one, and a
// small scene already writes more than that. Where the system gives no large page, the
// arrays would fault in a small page at a time: each cut block is made present in one call
// (CutFromChunk). A chunk is cut front to back and never reused, so that every block is
// still zero; it is given back when its last block is.
constexpr std::size_t CHUNK_BYTES = LARGE_PAGE;
constexpr std::size_t CHUNK_BLOCK_LIMIT = CHUNK_BYTES / 4;

struct alignas(64) ChunkHeader {
    std::size_t used;  // bytes cut so far, this header included
    std::size_t live;  // blocks not yet given back
};

std::mutex g_chunkMutex;
ChunkHeader* g_openChunk = nullptr;  // the chunk that blocks are being cut from

// A new chunk, aligned to its size so that the system can back it with one large page.
ChunkHeader* MapChunk() noexcept {
    void* raw = ::mmap(nullptr, 2 * CHUNK_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + CHUNK_BYTES - 1) & ~(std::uintptr_t{CHUNK_BYTES} - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    if (start + 2 * CHUNK_BYTES > aligned + CHUNK_BYTES) {
        ::munmap(reinterpret_cast<void*>(aligned + CHUNK_BYTES), start + 2 * CHUNK_BYTES - aligned - CHUNK_BYTES);
    }
    void* base = reinterpret_cast<void*>(aligned);
    PreferLargePages(base, CHUNK_BYTES);
    auto* chunk = static_cast<ChunkHeader*>(base);
    chunk->used = sizeof(ChunkHeader);
    chunk->live = 0;
    return chunk;
}

void UnmapChunk(ChunkHeader* chunk) noexcept {
    ::munmap(chunk, CHUNK_BYTES);
}

// `bytes` (a multiple of 64, at most CHUNK_BLOCK_LIMIT) of zero memory cut from a chunk.
void* CutFromChunk(std::size_t bytes) noexcept {
    char* block = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_chunkMutex);
        if (g_openChunk == nullptr || CHUNK_BYTES - g_openChunk->used < bytes) {
            ChunkHeader* fresh = MapChunk();
            if (fresh == nullptr) return nullptr;
            // The chunk given up stays until its last block is given back.
            if (g_openChunk != nullptr && g_openChunk->live == 0) UnmapChunk(g_openChunk);
            g_openChunk = fresh;
        }
        block = reinterpret_cast<char*>(g_openChunk) + g_openChunk->used;
        g_openChunk->used += bytes;
        ++g_openChunk->live;
    }
    // The block's pages made present in one call: where the chunk got its large page this
    // finds them there already, and where the system gave none (large pages turned off, or
    // memory too fragmented for one) it maps the small pages at a fraction of the cost of a
    // fault each. A scene's arrays are written whole soon after they are cut.
#ifdef MADV_POPULATE_WRITE
    const auto first = reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t{4095};
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes + 4095) & ~std::uintptr_t{4095};
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
    return block;
}

void GiveBackToChunk(void* block) noexcept {
    auto* chunk =
        reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{CHUNK_BYTES} - 1));
    std::lock_guard<std::mutex> lock(g_chunkMutex);
    if (--chunk->live != 0) return;
    if (chunk == g_openChunk) g_openChunk = nullptr;
    UnmapChunk(chunk);
}

}  // namespace

#endif  // TRIVERT_SHARED_CHUNKS

#endif

namespace {

// Each block starts with a header that records how it was obtained; the caller's bytes
// follow it, 16-byte aligned like malloc's.
struct alignas(16) BlockHeader {
    std::size_t mappedBytes;  // 0: from calloc; FROM_CHUNK: cut from a shared chunk
};
constexpr std::size_t HEADER = sizeof(BlockHeader);
// Zero bytes after the caller's, so that a 16-byte load of the last entry stays inside.
constexpr std::size_t TAIL = 16;
#ifdef TRIVERT_SHARED_CHUNKS
constexpr std::size_t FROM_CHUNK = std::numeric_limits<std::size_t>::max();
// A block of a page or less comes from the heap, whose pages many such blocks share: one
// taken after a large scene's arrays have filled their chunks would otherwise open a chunk,
// and bring in a whole large page, for itself alone.
constexpr std::size_t HEAP_LIMIT = 4096 + HEADER + TAIL;
#endif
// From here on a block is mapped on its own, its pages made present in one call. A page
// that faults in on first touch costs far more than one mapped in that call (up to tens of
// microseconds on a virtual machine), so blocks of a few pages are already worth it. Where
// blocks are cut from chunks, only those too large for a chunk get here. Under
// AddressSanitizer blocks up to that size come from the heap instead, where its red zones
// catch an access past a block's end.
#ifdef TRIVERT_LEAK_CHECKER
constexpr std::size_t MAP_THRESHOLD = std::size_t{512} << 10;
#else
constexpr std::size_t MAP_THRESHOLD = std::size_t{16} << 10;
#endif

}  // namespace

namespace {

// AllocateZeroedBytes, and with `fill` AllocateBytesToFill.
void* AllocateBlock(std::size_t count, std::size_t size, bool fill) noexcept {
    if (size != 0 && count > (std::numeric_limits<std::size_t>::max() - 4096 - HEADER - TAIL) / size) return nullptr;
    const std::size_t bytes = HEADER + count * size + TAIL;
    BlockHeader* header = nullptr;
#ifdef TRIVERT_SHARED_CHUNKS
    if (bytes > HEAP_LIMIT && bytes <= CHUNK_BLOCK_LIMIT) {
        header = static_cast<BlockHeader*>(CutFromChunk((bytes + 63) & ~std::size_t{63}));
        if (header == nullptr) return nullptr;
        header->mappedBytes = FROM_CHUNK;
        return reinterpret_cast<char*>(header) + HEADER;
    }
#endif
    if (bytes >= MAP_THRESHOLD) {
        const std::size_t mapped = (bytes + 4095) & ~std::size_t{4095};
        void* base = fill ? AllocatePagesToFill(mapped) : AllocateZeroedPages(mapped);
        if (base == nullptr) return nullptr;
        header = static_cast<BlockHeader*>(base);
        header->mappedBytes = mapped;
    } else {
        header = static_cast<BlockHeader*>(std::calloc(1, bytes));
        if (!header) return nullptr;
        header->mappedBytes = 0;
    }
    return reinterpret_cast<char*>(header) + HEADER;
}

}  // namespace

void* AllocateZeroedBytes(std::size_t count, std::size_t size) noexcept {
    return AllocateBlock(count, size, false);
}

void* AllocateBytesToFill(std::size_t count, std::size_t size) noexcept {
    return AllocateBlock(count, size, true);
}

void ReleaseZeroedBytes(void* p) noexcept {
    if (!p) return;
    auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(p) - HEADER);
#ifdef TRIVERT_SHARED_CHUNKS
    if (header->mappedBytes == FROM_CHUNK) {
        GiveBackToChunk(header);
        return;
    }
#endif
    if (header->mappedBytes != 0) {
        ReleasePages(header, header->mappedBytes);
    } else {
        std::free(header);
    }
}

}  // namespace trivert::os
