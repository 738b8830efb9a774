// Worker threads: started detached and counted while they run, so that tests
// and the message pump can wait until none is left. Any thread.
#pragma once

#include <thread>

namespace platform {

// Starts proc(param) on a new detached thread, counted from before it starts
// until proc has returned. False (and nothing starts) for a null proc, when
// the thread cannot be started, or while FailNextThreadStarts is in force.
bool StartWorker(void (*proc)(void*), void* param);
// Workers that have started and not yet returned.
int RunningWorkerCount();
// Waits until no worker runs; false when timeoutMs passed first (a negative
// timeout waits as long as it takes). The caller counts as blocked while it
// waits (BlockedScope).
bool WaitForWorkers(int timeoutMs);
// The same wait for a loop that looks at its queue again after it (the
// message pump, an idle handler): the caller does not count as blocked.
bool WaitForWorkersWhilePumping(int timeoutMs);

// Marks the calling thread as blocked for the scope's life: it serves no
// requests of other threads meanwhile (the user-interface thread runs no
// message loop). A worker that waits for another thread to act for it (a
// message box handed to the user-interface thread) asks IsThreadBlocked and
// gives up rather than wait forever. Scopes nest.
class BlockedScope {
public:
    BlockedScope();
    ~BlockedScope();
    BlockedScope(const BlockedScope&) = delete;
    BlockedScope& operator=(const BlockedScope&) = delete;
};
bool IsThreadBlocked(std::thread::id thread);
// Called, on the thread that blocks, each time a thread becomes blocked (one
// listener; returns the one it replaces).
using BlockedListener = void (*)();
BlockedListener SetBlockedListener(BlockedListener listener);
// Test hook: the next count worker starts fail.
void FailNextThreadStarts(int count = 1);

} // namespace platform
