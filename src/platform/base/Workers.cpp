// Worker threads: detached, counted while they run.
#include "platform/base/Workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

// The mutex guards every member but listener, which is atomic so that it can be read and called
// without the lock.
struct Workers {
    std::mutex mu;
    std::condition_variable cv;
    int running = 0;
    int failNext = 0;
    std::vector<std::thread::id> blocked; // once per BlockedScope in force
    std::atomic<BlockedListener> listener{nullptr};
};

// Never destroyed: a worker still running at process exit decrements the
// count after static destructors have run.
Workers& W() {
    static Workers* const workers = new Workers;
    return *workers;
}

void WorkerEnded() {
    Workers& w = W();
    {
        std::lock_guard<std::mutex> lock(w.mu);
        --w.running;
    }
    w.cv.notify_all();
}

} // namespace

bool StartWorker(void (*proc)(void*), void* param) {
    if (!proc)
        return false;
    Workers& w = W();
    {
        std::lock_guard<std::mutex> lock(w.mu);
        // An injected failure returns before the count is raised, so there is nothing to undo.
        if (w.failNext > 0) {
            --w.failNext;
            return false;
        }
        // Counted before it starts, so that a waiter never misses it.
        ++w.running;
    }
    try {
        // An exception that escapes proc ends the process through std::terminate; the catch below
        // sees only a failure to start the thread.
        std::thread([proc, param] {
            proc(param);
            WorkerEnded();
        }).detach();
    } catch (const std::system_error&) {
        // Takes back the count raised above and wakes waiters that may have seen it.
        WorkerEnded();
        return false;
    }
    return true;
}

int RunningWorkerCount() {
    std::lock_guard<std::mutex> lock(W().mu);
    return W().running;
}

// A negative timeout waits without limit, and zero only tests the count. A worker must not wait
// without limit here: it is counted itself, so the count cannot reach zero.
bool WaitForWorkersWhilePumping(int timeoutMs) {
    Workers& w = W();
    std::unique_lock<std::mutex> lock(w.mu);
    auto idle = [&w] { return w.running == 0; };
    if (timeoutMs < 0) {
        w.cv.wait(lock, idle);
        return true;
    }
    return w.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), idle);
}

// The scope outlasts the inner call, so the thread is marked as blocked before the wait takes the
// mutex and unmarked after releasing it.
bool WaitForWorkers(int timeoutMs) {
    BlockedScope blocked;
    return WaitForWorkersWhilePumping(timeoutMs);
}

BlockedScope::BlockedScope() {
    Workers& w = W();
    {
        std::lock_guard<std::mutex> lock(w.mu);
        w.blocked.push_back(std::this_thread::get_id());
    }
    // Without the lock: the listener takes its own.
    if (BlockedListener listener = w.listener.load())
        listener();
}

BlockedScope::~BlockedScope() {
    Workers& w = W();
    std::lock_guard<std::mutex> lock(w.mu);
    // Erases a single entry, so with two nested scopes the thread still counts as blocked after
    // the inner one ends. The scope must end on the thread that began it, as the id is looked up
    // afresh.
    auto it = std::find(w.blocked.begin(), w.blocked.end(), std::this_thread::get_id());
    if (it != w.blocked.end())
        w.blocked.erase(it);
}

bool IsThreadBlocked(std::thread::id thread) {
    Workers& w = W();
    std::lock_guard<std::mutex> lock(w.mu);
    return std::find(w.blocked.begin(), w.blocked.end(), thread) != w.blocked.end();
}

// Returns the previous listener, so a caller can put it back; null turns the calls off.
BlockedListener SetBlockedListener(BlockedListener listener) {
    return W().listener.exchange(listener);
}

// Replaces the remaining count instead of adding to it.
void FailNextThreadStarts(int count) {
    std::lock_guard<std::mutex> lock(W().mu);
    W().failNext = count < 0 ? 0 : count;
}

} // namespace platform
