// Private window messages of the program, and the clean-up of those still
// queued when their receiver goes away.
#pragma once

#include "platform/core/Types.h"

enum : UINT {
    // Posted by the colour explorer whenever the colour changes: wParam is a
    // heap ChannelTriple (new), freed by the receiver; lParam the PackedColor.
    UM_COLORCHANGED = WM_USER + 1,
    // Posted by a strip render job: wParam is the strip's HBITMAP (may be
    // null), owned by the receiver from then on; lParam the job's generation.
    UM_STRIPREADY = WM_USER + 2,
    // Posted by a plane render job: wParam is the plane's HBITMAP (may be
    // null), owned by the receiver; lParam the job's generation.
    UM_PLANEREADY = WM_USER + 3,
    // Posted by an asynchronous sphere job: wParam is the sphere's HBITMAP
    // (may be null), owned by the receiver; lParam the job's generation.
    UM_SPHEREREADY = WM_USER + 4,
};

// Removes every UM_COLORCHANGED, UM_STRIPREADY, UM_PLANEREADY and
// UM_SPHEREREADY queued for hwnd and frees what they carry (the triples and
// the bitmaps). A window calls it while it is destroyed (WM_DESTROY), so that
// nothing posted to it is lost with the queue. Returns the number removed.
// User-interface thread.
int DiscardPendingMessages(HWND hwnd);

// Whether an image of generation `incoming` may replace one of generation
// `shown`: true unless it is older. Generations wrap, so the comparison is of
// their difference.
inline bool GenerationNotOlder(int incoming, int shown) {
    return int(unsigned(incoming) - unsigned(shown)) >= 0;
}
