#include "platform/gdi/PixelRecycler.h"

#include "platform/base/FailureInjection.h"
#include "platform/gdi/Gdi.h"

#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TINTARA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TINTARA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TINTARA_POISON(p, n) ((void)(p), (void)(n))
#define TINTARA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform::gdi {

namespace {

constexpr std::align_val_t kAlignment{64};

InjectedFailures g_failingAllocations;

// Kept blocks, oldest first. Never destroyed: workers may free bitmaps and
// images while static objects are being destroyed at exit.
struct Store {
    std::mutex mutex;
    void* block[kRecycledBlockCount] = {};
    std::size_t size[kRecycledBlockCount] = {};
    std::size_t count = 0;
    std::size_t bytes = 0;
};

Store& TheStore() {
    static Store* const store = new Store;
    return *store;
}

// Recycled blocks are whole pages, so that requests that differ by less
// than a page share them.
std::size_t Rounded(std::size_t bytes) {
    return bytes >= kRecycledBlockMin ? (bytes + 4095) & ~std::size_t(4095) : bytes;
}

// Removes kept block i; the store's lock is held.
void* TakeKept(Store& s, std::size_t i) {
    void* block = s.block[i];
    s.bytes -= s.size[i];
    for (std::size_t j = i + 1; j < s.count; ++j) {
        s.block[j - 1] = s.block[j];
        s.size[j - 1] = s.size[j];
    }
    --s.count;
    return block;
}

} // namespace

void* AllocatePixelBlock(std::size_t bytes) {
    if (g_failingAllocations.Take())
        throw std::bad_alloc();
    const std::size_t size = Rounded(bytes == 0 ? 1 : bytes);
    if (size >= kRecycledBlockMin) {
        Store& s = TheStore();
        std::lock_guard lock(s.mutex);
        for (std::size_t i = s.count; i-- > 0;) {
            if (s.size[i] == size) {
                void* block = TakeKept(s, i);
                TINTARA_UNPOISON(block, size);
                return block;
            }
        }
    }
    return ::operator new(size, kAlignment);
}

void FreePixelBlock(void* block, std::size_t bytes) noexcept {
    if (!block)
        return;
    const std::size_t size = Rounded(bytes == 0 ? 1 : bytes);
    if (size < kRecycledBlockMin || size > kRecycledBytesMax) {
        ::operator delete(block, kAlignment);
        return;
    }
    void* evicted[kRecycledBlockCount];
    std::size_t evictedSize[kRecycledBlockCount];
    std::size_t evictedCount = 0;
    {
        Store& s = TheStore();
        std::lock_guard lock(s.mutex);
        while (s.count == kRecycledBlockCount || s.bytes + size > kRecycledBytesMax) {
            evictedSize[evictedCount] = s.size[0];
            evicted[evictedCount++] = TakeKept(s, 0);
        }
        TINTARA_POISON(block, size);
        s.block[s.count] = block;
        s.size[s.count] = size;
        ++s.count;
        s.bytes += size;
    }
    for (std::size_t i = 0; i < evictedCount; ++i) {
        TINTARA_UNPOISON(evicted[i], evictedSize[i]);
        ::operator delete(evicted[i], kAlignment);
    }
}

std::size_t RecycledPixelBytes() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.bytes;
}

std::size_t RecycledPixelBlocks() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.count;
}

} // namespace platform::gdi

void platform::FailNextPixelAllocations(int count) {
    gdi::g_failingAllocations.Arm(count);
}
