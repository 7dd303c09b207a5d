// Zero-filled memory: large blocks taken straight from the system, and the allocator of the
// scene store's arrays built on them.
#pragma once

#include <cstddef>

namespace trivert::os {

// `bytes` (a multiple of 4096) of zero-filled, writable memory, page-aligned, or nullptr
// when the system has none to give. Where the system can, blocks of 2 MiB and more come in
// large pages as they are written, and every page of a smaller block is made present now,
// as nearly all of them are written soon.
void* AllocateZeroedPages(std::size_t bytes) noexcept;

// The same, for a block the caller fills whole at once (a file read into it): every page,
// large or small, is made present now in one call rather than a fault each.
void* AllocatePagesToFill(std::size_t bytes) noexcept;

// Gives back a block from AllocateZeroedPages or AllocatePagesToFill; `bytes` is the size it was asked for.
void ReleasePages(void* base, std::size_t bytes) noexcept;

// `count` * `size` bytes of zero-filled memory, 16-byte aligned; null when it cannot be had
// (or count * size overflows). Blocks of a page or less come from the heap; larger ones up
// to 512 KiB are cut from shared chunks that come in large pages where the system offers
// them, each block's pages made present when it is cut; larger ones still come from
// AllocateZeroedPages, already zero, with their pages mapped in one call instead of one page
// fault per page. On Windows blocks below 16 KiB, and under AddressSanitizer those up to
// 512 KiB, come from the heap. 16 more zero bytes follow the block, so that a 16-byte vector
// load of its last entry reads only memory of the block.
void* AllocateZeroedBytes(std::size_t count, std::size_t size) noexcept;
// The same, for a block written whole over and over (the saves' pools of blocks): its pages
// are made present now, large or small, rather than as they are first written, so that it
// costs one call where large pages are not to be had.
void* AllocateBytesToFill(std::size_t count, std::size_t size) noexcept;
// Gives back a block from AllocateZeroedBytes or AllocateBytesToFill; null is ignored.
void ReleaseZeroedBytes(void* p) noexcept;

// For std::unique_ptr of a block from AllocateZeroedBytes.
struct ZeroedBytesDeleter {
    void operator()(void* p) const noexcept { ReleaseZeroedBytes(p); }
};

}  // namespace trivert::os
