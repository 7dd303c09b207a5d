#include "os/Memory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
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
    return base;
}

void ReleasePages(void* base, std::size_t bytes) noexcept {
    if (base != nullptr) ::munmap(base, bytes);
}

#endif

}  // namespace trivert::os
