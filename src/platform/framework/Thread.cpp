// AfxBeginThread over the base layer's counted workers.
#include "platform/framework/Thread.h"

namespace {

void RunThread(void* p) {
    // The worker owns the object and reads both fields from it, so the delete has to come last.
    auto* thread = static_cast<CWinThread*>(p);
    thread->m_pfnThreadProc(thread->m_pThreadParams);
    delete thread;
}

} // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int /*priority*/, UINT /*stackSize*/,
                           DWORD flags, void* /*security*/) {
    if (!proc || (flags & CREATE_SUSPENDED))
        return nullptr;
    auto* thread = new CWinThread(proc, param);
    // Once started, the worker may delete thread before this returns; only a failed start leaves
    // it to be deleted here.
    if (!platform::StartWorker(RunThread, thread)) {
        delete thread;
        return nullptr;
    }
    return thread;
}
