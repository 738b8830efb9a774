#include "platform/gdi/PixelRecycler.h"

#include "platform/base/FailureInjection.h"
#include "platform/base/KeptBlocks.h"
#include "platform/gdi/Gdi.h"

#include <new>

namespace platform::gdi {

namespace {

constexpr std::align_val_t kAlignment{64};

InjectedFailures g_failingAllocations;

// Kept blocks. Never destroyed: workers may free bitmaps and images while
// static objects are being destroyed at exit.
using PixelBlocks = KeptBlocks<kRecycledBlockCount>;
PixelBlocks& Kept() {
    static PixelBlocks* const kept = new PixelBlocks(
        kRecycledBytesMax, [](void* block, std::size_t) { ::operator delete(block, kAlignment); });
    return *kept;
}

// Recycled blocks are whole pages, so that requests that differ by less
// than a page share them.
std::size_t Rounded(std::size_t bytes) {
    return bytes >= kRecycledBlockMin ? (bytes + 4095) & ~std::size_t(4095) : bytes;
}

} // namespace

void* AllocatePixelBlock(std::size_t bytes) {
    if (g_failingAllocations.Take())
        throw std::bad_alloc();
    const std::size_t size = Rounded(bytes == 0 ? 1 : bytes);
    if (size >= kRecycledBlockMin)
        if (void* block = Kept().Take(size))
            return block;
    return ::operator new(size, kAlignment);
}

void FreePixelBlock(void* block, std::size_t bytes) noexcept {
    const std::size_t size = Rounded(bytes == 0 ? 1 : bytes);
    if (block && size < kRecycledBlockMin)
        ::operator delete(block, kAlignment);
    else
        Kept().Keep(block, size);
}

std::size_t RecycledPixelBytes() {
    return Kept().Bytes();
}

std::size_t RecycledPixelBlocks() {
    return Kept().Count();
}

} // namespace platform::gdi

void platform::FailNextPixelAllocations(int count) {
    gdi::g_failingAllocations.Arm(count);
}
