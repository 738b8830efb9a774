// Freed memory blocks kept for the next request of the same size, so that
// it reuses pages the process already has instead of faulting in fresh ones
// (one fault per 4 KB). Bounded: at most MaxBlocks blocks and maxBytes bytes
// are kept; the oldest kept blocks are released to make room. Kept blocks
// are poisoned under AddressSanitizer, so a stale pointer into one is still
// reported. Any thread.
#pragma once

#include "platform/base/Sanitizers.h"

#include <cstddef>
#include <mutex>

namespace platform {

template <std::size_t MaxBlocks> class KeptBlocks {
    static_assert(MaxBlocks > 0);

public:
    // Gives a block back to where it came from.
    using Release = void (*)(void* block, std::size_t size);

    KeptBlocks(std::size_t maxBytes, Release release) : maxBytes_(maxBytes), release_(release) {}
    KeptBlocks(const KeptBlocks&) = delete;
    KeptBlocks& operator=(const KeptBlocks&) = delete;

    // A kept block of exactly size bytes, the last kept first; null when
    // there is none.
    void* Take(std::size_t size) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = count_; i-- > 0;)
            if (size_[i] == size) {
                void* block = Remove(i);
                TINTARA_UNPOISON(block, size);
                return block;
            }
        return nullptr;
    }

    // Keeps block (of size bytes), releasing the oldest kept blocks beyond
    // the bounds; a block larger than the byte bound is released at once.
    void Keep(void* block, std::size_t size) {
        if (!block)
            return;
        if (size > maxBytes_) {
            release_(block, size);
            return;
        }
        void* evicted[MaxBlocks] = {};
        std::size_t evictedSize[MaxBlocks] = {};
        std::size_t evictedCount = 0;
        {
            std::lock_guard lock(mutex_);
            while (count_ == MaxBlocks || bytes_ + size > maxBytes_) {
                evictedSize[evictedCount] = size_[0];
                evicted[evictedCount++] = Remove(0);
            }
            TINTARA_POISON(block, size);
            block_[count_] = block;
            size_[count_] = size;
            ++count_;
            bytes_ += size;
        }
        for (std::size_t i = 0; i < evictedCount; ++i) {
            TINTARA_UNPOISON(evicted[i], evictedSize[i]);
            release_(evicted[i], evictedSize[i]);
        }
    }

    std::size_t Bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    std::size_t Count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    // Removes kept block i; the lock is held.
    void* Remove(std::size_t i) {
        void* block = block_[i];
        bytes_ -= size_[i];
        for (std::size_t j = i + 1; j < count_; ++j) {
            block_[j - 1] = block_[j];
            size_[j - 1] = size_[j];
        }
        --count_;
        return block;
    }

    const std::size_t maxBytes_;
    const Release release_;
    std::mutex mutex_;
    void* block_[MaxBlocks] = {};
    std::size_t size_[MaxBlocks] = {};
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

} // namespace platform
