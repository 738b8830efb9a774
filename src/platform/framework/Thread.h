// Worker threads.
#pragma once

#include "platform/core/Types.h"

using AFX_THREADPROC = UINT (*)(void*);
enum : int { THREAD_PRIORITY_NORMAL = 0 };
enum : DWORD { CREATE_SUSPENDED = 0x4 };

// The framework's thread object. AfxBeginThread makes one per worker and the
// worker deletes it when its procedure has returned, so the pointer is only a
// token of success: the caller must not use it once the thread may have ended.
class CWinThread {
public:
    CWinThread(AFX_THREADPROC proc, void* param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}
    virtual ~CWinThread() = default;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    AFX_THREADPROC m_pfnThreadProc;
    void* m_pThreadParams;
};

// Starts proc(param) on a new detached thread. Returns null (and starts
// nothing) when the thread cannot be started, when proc is null and for
// CREATE_SUSPENDED, which is not supported. The priority is always normal and
// the stack the default one; security is ignored.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, void* security = nullptr);

namespace platform {
// Workers that have started and not yet returned.
int RunningWorkerCount();
// Waits until no worker runs; false when timeoutMs passed first (a negative
// timeout waits as long as it takes).
bool WaitForWorkers(int timeoutMs);
// Test hook: the next count calls of AfxBeginThread fail.
void FailNextThreadStarts(int count = 1);
} // namespace platform
