// Global memory handles and the clipboard.
//
// Memory: GlobalAlloc gives a checked handle to a block of bytes (GMEM_ZEROINIT
// zeroes it); GlobalLock gives its address (counted; null for a stale handle),
// GlobalUnlock undoes one lock, GlobalSize is its size in bytes (0 for a stale
// handle) and GlobalFree frees it (null on success, the handle itself when it
// is stale). Any thread.
//
// Clipboard (user-interface thread): OpenClipboard(hwnd) opens it for that
// window (null: for the program); it fails while another window has it open.
// EmptyClipboard empties it (it must be open); SetClipboardData(format, h)
// hands the block to the clipboard, which frees it when the data is replaced
// or emptied: the caller must not free it. GetClipboardData returns a block
// the clipboard owns, valid until CloseClipboard. IsClipboardFormatAvailable
// needs no open clipboard.
//
// Formats: CF_TEXT is UTF-8 text and CF_UNICODETEXT UTF-16 text, each ended
// by a zero; either is made from the other on request. The text lives on the
// active backend's clipboard: in the process off-screen, the desktop's
// clipboard with real windows, so other programs see what is copied here and
// the other way round. Closing the clipboard after a change hands the text to
// the backend.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <string>

TINTARA_DECLARE_HANDLE(HGLOBAL);
using HANDLE = HGLOBAL;

enum : UINT { GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GHND = 0x0042 };
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem); // FALSE once the lock count reaches zero, as documented
std::size_t GlobalSize(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);

enum : UINT { CF_TEXT = 1, CF_UNICODETEXT = 13 };
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE mem);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

namespace platform {
// The number of live global memory blocks (for leak checks).
int GlobalLiveCount();
// The clipboard's text as UTF-8 (false when it holds none), and a way to set
// it: for the scripted driver and tests, which stand in for another program.
bool ClipboardText(std::string* text);
void SetClipboardText(const std::string& text);
} // namespace platform
