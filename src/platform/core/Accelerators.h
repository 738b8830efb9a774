// Accelerator tables: key combinations that become commands. An entry names
// a virtual key (FVIRTKEY) with the modifiers that must be held, exactly
// those and no others, or a character; TranslateAccelerator turns a matching
// key message into WM_COMMAND for a window, with HIWORD(wParam) = 1 to tell
// it from a menu's or a control's command.
#pragma once

#include "platform/core/Window.h"

TINTARA_DECLARE_HANDLE(HACCEL);

// ACCEL.fVirt flags (the documented values).
enum : BYTE {
    FVIRTKEY = 0x01,  // key is a virtual-key code, else a character code
    FNOINVERT = 0x02, // accepted and ignored: there is no menu bar to highlight
    FSHIFT = 0x04,    // Shift held (virtual keys only)
    FCONTROL = 0x08,  // Ctrl held (virtual keys only)
    FALT = 0x10,      // Alt held
};

struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};

// A table holding a copy of count entries; null when entries is null, count
// is not positive, or an entry has flags other than the ones above. Any
// thread.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
// FALSE for a null, stale or destroyed handle. Any thread.
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to count entries into entries and returns how many were copied;
// with entries null, returns the table's size. 0 for a stale handle.
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);

// For a WM_KEYDOWN or WM_SYSKEYDOWN message (virtual-key entries; Alt is
// held when bit 29 of lParam is set, Shift and Ctrl are read with
// GetKeyState) or a WM_CHAR or WM_SYSCHAR message (character entries; FALT
// entries match WM_SYSCHAR only), the first entry of the table that matches
// sends WM_COMMAND (MAKEWPARAM(cmd, 1), lParam 0) to hwnd and returns
// nonzero; the caller then leaves the message alone. Returns 0 and sends
// nothing for any other message, when no entry matches, for a stale table
// or window handle, or while hwnd is disabled. User-interface thread.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);
