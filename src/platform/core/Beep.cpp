/*
 * Counts alerts and passes each to a replaceable sound function.
 */
#include "platform/core/Beep.h"

#include <atomic>

namespace {
std::atomic<long> g_beeps{0};
std::atomic<void (*)()> g_sound{nullptr};
} // namespace

BOOL MessageBeep(UINT) {
    g_beeps.fetch_add(1, std::memory_order_relaxed);
    // Loaded once, so a concurrent SetBeepSound cannot null it before the call.
    if (void (*sound)() = g_sound.load())
        sound();
    return TRUE;
}

namespace platform {
long BeepCount() {
    return g_beeps.load(std::memory_order_relaxed);
}
void SetBeepSound(void (*sound)()) {
    g_sound.store(sound);
}
} // namespace platform
