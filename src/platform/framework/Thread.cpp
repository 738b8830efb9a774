// Worker threads: detached, counted while they run.
#include "platform/framework/Thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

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

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int /*priority*/, UINT /*stackSize*/,
                           DWORD flags, void* /*security*/) {
    if (!proc || (flags & CREATE_SUSPENDED))
        return nullptr;
    Workers& w = W();
    {
        std::lock_guard<std::mutex> lock(w.mu);
        if (w.failNext > 0) {
            --w.failNext;
            return nullptr;
        }
        // Counted before it starts, so that a waiter never misses it.
        ++w.running;
    }
    auto* thread = new CWinThread(proc, param);
    try {
        std::thread([thread] {
            thread->m_pfnThreadProc(thread->m_pThreadParams);
            delete thread;
            WorkerEnded();
        }).detach();
    } catch (const std::system_error&) {
        delete thread;
        WorkerEnded();
        return nullptr;
    }
    return thread;
}

namespace platform {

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
