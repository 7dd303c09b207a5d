// The allocator of the OBJ parser's large lists: their memory comes from
// os::AllocateZeroedBytes, cut from large pages where the system offers them, rather than
// from the heap a page fault for each 4 KiB written (on a virtual machine each costs about
// as much as a large page).
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "os/Memory.h"

namespace trivert {

template <typename T>
struct PageAllocator {
    using value_type = T;

    PageAllocator() = default;
    template <typename U>
    PageAllocator(const PageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        void* block = os::AllocateZeroedBytes(count, sizeof(T));
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { os::ReleaseZeroedBytes(block); }

    template <typename U>
    bool operator==(const PageAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T>
using PageVector = std::vector<T, PageAllocator<T>>;

}  // namespace trivert
