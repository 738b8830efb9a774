#include "platform/core/Beep.h"

#include <atomic>

namespace {
std::atomic<long> g_beeps{0};
} // namespace

BOOL MessageBeep(UINT) {
    g_beeps.fetch_add(1, std::memory_order_relaxed);
    return TRUE;
}

namespace platform {
long BeepCount() {
    return g_beeps.load(std::memory_order_relaxed);
}
} // namespace platform
