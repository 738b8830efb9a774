/*
 * Takes a window's queued payload messages off one at a time, choosing delete or DeleteObject by
 * message number.
 */
#include "render/Messages.h"

#include "models/ColorModels.h"
#include "platform/core/Window.h"
#include "platform/gdi/Gdi.h"

int DiscardPendingMessages(HWND hwnd) {
    if (!hwnd)
        return 0; // a null window would take the thread's own messages
    int removed = 0;
    MSG msg;
    // The filter is a numeric range, so any new message numbered inside it would have its wParam
    // deleted as a bitmap.
    while (PeekMessage(&msg, hwnd, UM_COLORCHANGED, UM_SPHEREREADY, PM_REMOVE)) {
        ++removed;
        if (msg.message == UM_COLORCHANGED)
            delete reinterpret_cast<ChannelTriple*>(msg.wParam);
        else if (msg.wParam)
            DeleteObject(reinterpret_cast<HBITMAP>(msg.wParam));
    }
    return removed;
}
