#include "os/Memory.h"

#include <cstdlib>
#include <limits>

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

namespace trivert::os {

#ifdef _WIN32

void* AllocateZeroedPages(std::size_t bytes) noexcept {
    // Committed pages read as zero.
    return ::VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void ReleasePages(void* base, std::size_t) noexcept {
    if (base != nullptr) ::VirtualFree(base, 0, MEM_RELEASE);
}

#else

void* AllocateZeroedPages(std::size_t bytes) noexcept {
    void* base = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
#ifdef MADV_POPULATE_WRITE
    // Map every page now rather than fault them in one by one. Kernels without this advice
    // refuse it, and the pages come one by one as before.
    ::madvise(base, bytes, MADV_POPULATE_WRITE);
#endif
#ifdef TRIVERT_LEAK_CHECKER
    __lsan_register_root_region(base, bytes);
#endif
    return base;
}

void ReleasePages(void* base, std::size_t bytes) noexcept {
    if (base == nullptr) return;
#ifdef TRIVERT_LEAK_CHECKER
    __lsan_unregister_root_region(base, bytes);
#endif
    ::munmap(base, bytes);
}

#endif

namespace {

// Each block starts with a header that records how it was obtained; the caller's bytes
// follow it, 16-byte aligned like malloc's.
struct alignas(16) BlockHeader {
    std::size_t mappedBytes;  // 0: from calloc
};
constexpr std::size_t kHeader = sizeof(BlockHeader);
// Zero bytes after the caller's, so that a 16-byte load of the last entry stays inside.
constexpr std::size_t kTail = 16;
// From here on a block is mapped on its own, its pages made present in one call. A page
// that faults in on first touch costs far more than one mapped in that call (up to tens of
// microseconds on a virtual machine), so blocks of a few pages are already worth it.
constexpr std::size_t kMapThreshold = std::size_t{16} << 10;

}  // namespace

void* AllocateZeroedBytes(std::size_t count, std::size_t size) noexcept {
    if (size != 0 && count > (std::numeric_limits<std::size_t>::max() - 4096 - kHeader - kTail) / size) return nullptr;
    const std::size_t bytes = kHeader + count * size + kTail;
    BlockHeader* header = nullptr;
    if (bytes >= kMapThreshold) {
        const std::size_t mapped = (bytes + 4095) & ~std::size_t{4095};
        void* base = AllocateZeroedPages(mapped);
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
        ReleasePages(header, header->mappedBytes);
    } else {
        std::free(header);
    }
}

}  // namespace trivert::os
