// A countdown of injected failures for test hooks: Arm(n) makes the next n
// Take() calls answer true. Any thread; off (zero) until armed.
#pragma once

#include <atomic>

namespace platform {

class InjectedFailures {
public:
    // The next count operations fail (0 or less: none, ending any in force).
    void Arm(int count) { left_.store(count < 0 ? 0 : count, std::memory_order_relaxed); }
    // Whether this operation fails; each true answer uses one up.
    bool Take() {
        int n = left_.load(std::memory_order_relaxed);
        while (n > 0 && !left_.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
        }
        return n > 0;
    }

private:
    std::atomic<int> left_{0};
};

} // namespace platform
