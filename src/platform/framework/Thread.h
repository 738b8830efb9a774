// Worker threads.
#pragma once

#include "platform/core/Types.h"

using AFX_THREADPROC = UINT (*)(void*);
enum : int { THREAD_PRIORITY_NORMAL = 0 };
enum : DWORD { CREATE_SUSPENDED = 0x4 };

class CWinThread; // the framework's thread object; deletes itself when the thread ends

// Starts proc(param) on a new detached thread. Returns null (and starts
// nothing) when the thread cannot be started. stackSize 0 is the default.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, void* security = nullptr);

namespace platform {
// Workers that have started and not yet returned.
int RunningWorkerCount();
// Waits until no worker runs; false when timeoutMs passed first.
bool WaitForWorkers(int timeoutMs);
// Test hook: the next count calls of AfxBeginThread fail.
void FailNextThreadStarts(int count = 1);
} // namespace platform
