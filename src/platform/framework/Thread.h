// The framework's worker threads, over the worker bookkeeping of the base
// layer (platform/base/Workers.h, included here for the callers that wait for
// workers).
#pragma once

#include "platform/base/Types.h"
#include "platform/base/Workers.h"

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
