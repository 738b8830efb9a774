// Worker threads: started detached and counted while they run, so that tests
// and the message pump can wait until none is left. Any thread.
#pragma once

namespace platform {

// Starts proc(param) on a new detached thread, counted from before it starts
// until proc has returned. False (and nothing starts) for a null proc, when
// the thread cannot be started, or while FailNextThreadStarts is in force.
bool StartWorker(void (*proc)(void*), void* param);
// Workers that have started and not yet returned.
int RunningWorkerCount();
// Waits until no worker runs; false when timeoutMs passed first (a negative
// timeout waits as long as it takes).
bool WaitForWorkers(int timeoutMs);
// Test hook: the next count worker starts fail.
void FailNextThreadStarts(int count = 1);

} // namespace platform
