// Recycling of large pixel blocks. Internal to the platform layer and the
// render jobs that hand their images to bitmaps.
//
// A bitmap's pixels, or a job's image, freed to the C++ heap may go back to
// the system (large blocks are mapped and unmapped whole), and the next
// block of the same size then meets fresh pages: one page fault per 4 KB,
// which costs more than writing the pixels. Blocks freed here are kept for
// the next request of the same size instead, within a fixed bound.
#pragma once

#include <cstddef>

namespace platform::gdi {

// Blocks below this size are left to the heap.
inline constexpr std::size_t kRecycledBlockMin = std::size_t(16) << 10;
// At most this many bytes, in at most kRecycledBlockCount blocks, are kept;
// beyond that the oldest kept blocks are freed.
inline constexpr std::size_t kRecycledBytesMax = std::size_t(160) << 20;
inline constexpr std::size_t kRecycledBlockCount = 8;

// A block of at least bytes bytes, aligned to 64; a kept block of the same
// size when there is one. Throws std::bad_alloc when the memory cannot be
// had (or while FailNextPixelAllocations, Gdi.h, is in force). Any thread; the store is never
// destroyed, so a worker may still allocate and free while the process exits.
void* AllocatePixelBlock(std::size_t bytes);
// Frees a block from AllocatePixelBlock of the same size (null is ignored).
void FreePixelBlock(void* block, std::size_t bytes) noexcept;

// Bytes and blocks kept right now (for tests).
std::size_t RecycledPixelBytes();
std::size_t RecycledPixelBlocks();

} // namespace platform::gdi
