/*
 * Draws a blinking text caret by inverting pixels in its owner window, with a single CaretState
 * for the process. Public calls check for the UI thread, change the state and then use Undraw,
 * Sync or Restart, which invert only when the screen has to change. Inverting twice restores the
 * pixels, so drawn must match the screen: CaretBeforePaint has to run before the owner's pixels
 * are repainted and CaretAfterPaint afterwards.
 */
#include "platform/core/Caret.h"

#include "platform/core/CoreState.h"
#include "platform/core/Window.h"
#include "platform/gdi/Gdi.h"

namespace {

constexpr UINT kBlinkMs = 530;
// The caret's timer on its window; far from the ids applications choose.
constexpr UINT_PTR kBlinkTimer = 0xCA2E7000;

struct CaretState {
    HWND owner = nullptr;
    int width = 1, height = 16;
    POINT pos;
    // Starts at 1, so a new caret stays unseen until ShowCaret.
    int hidden = 1;      // HideCaret depth; shown at 0
    bool phaseOn = true; // the blink's visible half
    bool drawn = false;  // its pixels are inverted on the screen now
};

CaretState& Caret() {
    static CaretState state;
    return state;
}

bool OnUi() {
    auto lock = platform::core::detail::Locked();
    return platform::core::detail::OnUiThread();
}

// The caret's window, or null when there is none or it was destroyed (the
// caret goes with its window).
HWND Owner() {
    CaretState& c = Caret();
    // The pixels went with the window, so the state is reset without undrawing.
    if (c.owner && !IsWindow(c.owner))
        c = CaretState{};
    return c.owner;
}

void Invert() {
    CaretState& c = Caret();
    HDC hdc = GetDC(c.owner);
    // drawn stays as it was, so a later Sync tries again.
    if (!hdc)
        return;
    int old = SetROP2(hdc, R2_NOT);
    for (int i = 0; i < c.width; ++i) {
        MoveToEx(hdc, c.pos.x + i, c.pos.y, nullptr);
        // LineTo leaves out its end point, so each column is exactly height pixels.
        LineTo(hdc, c.pos.x + i, c.pos.y + c.height);
    }
    SetROP2(hdc, old);
    ReleaseDC(c.owner, hdc);
    c.drawn = !c.drawn;
}

bool ShouldShow() {
    CaretState& c = Caret();
    return c.owner && c.hidden == 0 && c.phaseOn && GetFocus() == c.owner &&
           IsWindowVisible(c.owner);
}

// Brings the pixels in line with the state.
void Sync() {
    if (!Owner())
        return;
    if (Caret().drawn != ShouldShow())
        Invert();
}

void Undraw() {
    if (Owner() && Caret().drawn)
        Invert();
}

void BlinkTick(HWND, UINT, UINT_PTR, DWORD) {
    if (!Owner())
        return;
    Caret().phaseOn = !Caret().phaseOn;
    Sync();
}

// The visible phase from now on, with the blink timer started again.
void Restart() {
    CaretState& c = Caret();
    c.phaseOn = true;
    // The same id replaces the running timer, so a full visible phase follows.
    SetTimer(c.owner, kBlinkTimer, kBlinkMs, BlinkTick);
    Sync();
}

} // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (!IsWindow(hwnd) || !OnUi())
        return FALSE;
    // Removes the previous caret's pixels while its state is still known.
    DestroyCaret();
    CaretState& c = Caret();
    c = CaretState{};
    c.owner = hwnd;
    c.width = width > 0 ? width : 1;
    c.height = height > 0 ? height : 16;
    return TRUE;
}

BOOL DestroyCaret() {
    if (!OnUi() || !Owner())
        return FALSE;
    Undraw();
    KillTimer(Caret().owner, kBlinkTimer);
    Caret() = CaretState{};
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    if (!OnUi() || !Owner() || (hwnd && hwnd != Caret().owner) || Caret().hidden == 0)
        return FALSE;
    // Calls nest: after two HideCaret calls only the second ShowCaret brings the caret back.
    if (--Caret().hidden == 0)
        Restart();
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    if (!OnUi() || !Owner() || (hwnd && hwnd != Caret().owner))
        return FALSE;
    if (Caret().hidden++ == 0) {
        Undraw();
        KillTimer(Caret().owner, kBlinkTimer);
    }
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    if (!OnUi() || !Owner())
        return FALSE;
    CaretState& c = Caret();
    // An unchanged position does not restart the blink; RestartCaretBlink does that.
    if (c.pos.x == x && c.pos.y == y)
        return TRUE;
    // Must come before the new position is stored, since Invert works at c.pos and would leave the
    // old caret behind.
    Undraw();
    c.pos = POINT{x, y};
    if (c.hidden == 0)
        Restart();
    return TRUE;
}

BOOL GetCaretPos(POINT* pt) {
    if (!pt || !OnUi() || !Owner())
        return FALSE;
    *pt = Caret().pos;
    return TRUE;
}

UINT GetCaretBlinkTime() {
    return kBlinkMs;
}

namespace platform {

void RestartCaretBlink() {
    if (OnUi() && Owner() && Caret().hidden == 0)
        Restart();
}

bool CaretDrawn() {
    return OnUi() && Owner() && Caret().drawn;
}

} // namespace platform

namespace platform::core::detail {

void CaretBeforePaint(HWND hwnd) {
    // Testing hwnd keeps a null window from matching a missing owner.
    if (Owner() == hwnd && hwnd)
        Undraw();
}

void CaretAfterPaint(HWND hwnd) {
    if (Owner() == hwnd && hwnd)
        Sync();
}

void CaretFocusChanged() {
    if (!Owner())
        return;
    // Gaining the focus starts with a visible caret; losing it makes Sync remove the pixels.
    if (GetFocus() == Caret().owner && Caret().hidden == 0)
        Restart();
    else
        Sync();
}

} // namespace platform::core::detail
