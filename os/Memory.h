// Large blocks of zero-filled memory taken straight from the system.
#pragma once

#include <cstddef>

namespace trivert::os {

// `bytes` (a multiple of 4096) of zero-filled, writable memory, page-aligned, or nullptr
// when the system has none to give. Where the system can, every page is made present now,
// as nearly all of them are written soon.
void* AllocateZeroedPages(std::size_t bytes) noexcept;

// Gives back a block from AllocateZeroedPages; `bytes` is the size it was asked for.
void ReleasePages(void* base, std::size_t bytes) noexcept;

}  // namespace trivert::os
