// Worker threads: detached, counted while they run.
#include "platform/base/Workers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

struct Workers {
    std::mutex mu;
    std::condition_variable cv;
    int running = 0;
    int failNext = 0;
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
        if (w.failNext > 0) {
            --w.failNext;
            return false;
        }
        // Counted before it starts, so that a waiter never misses it.
        ++w.running;
    }
    try {
        std::thread([proc, param] {
            proc(param);
            WorkerEnded();
        }).detach();
    } catch (const std::system_error&) {
        WorkerEnded();
        return false;
    }
    return true;
}

int RunningWorkerCount() {
    std::lock_guard<std::mutex> lock(W().mu);
    return W().running;
}

bool WaitForWorkers(int timeoutMs) {
    Workers& w = W();
    std::unique_lock<std::mutex> lock(w.mu);
    auto idle = [&w] { return w.running == 0; };
    if (timeoutMs < 0) {
        w.cv.wait(lock, idle);
        return true;
    }
    return w.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), idle);
}

void FailNextThreadStarts(int count) {
    std::lock_guard<std::mutex> lock(W().mu);
    W().failNext = count < 0 ? 0 : count;
}

} // namespace platform
