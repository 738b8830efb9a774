// The press state machine behind every pressable part of a control: a push
// button, a check box, a radio button, a drop button, a trackbar thumb.
//
//   Idle --mouse down / Space down--> PressedInside <--move--> PressedOutside
//
// A release inside fires; a release outside does nothing. Losing the
// capture, WM_CANCELMODE, being disabled, losing the focus and Escape cancel
// a press without firing (Cancel). A mouse press takes the capture and its
// release gives it back. With a repeat interval, a timer fires again and
// again while the press stays inside (a trackbar's page repeat).
//
// The tracker keeps no window state of its own beyond the press: the owner
// keeps it in its per-window state struct and repaints when a call answers
// something other than Nothing.
#pragma once

#include "platform/core/Window.h"

namespace platform::controls {

class PressTracker {
public:
    enum class State { Idle, PressedInside, PressedOutside };
    enum class Result {
        Nothing,     // no change
        LookChanged, // pressed() changed: repaint
        Fired        // a press ended inside (the look changed as well)
    };

    State state() const { return state_; }
    // Whether the part looks pressed (held down with the pointer over it).
    bool pressed() const { return state_ == State::PressedInside; }
    bool tracking() const { return state_ != State::Idle; }
    bool byKeyboard() const { return keyboard_; }

    // Fires every repeatMs while pressed inside, through timer timerId of the
    // owner window (OnTimer); 0 turns repeating off.
    void SetRepeat(UINT repeatMs, UINT_PTR timerId) {
        repeatMs_ = repeatMs;
        timerId_ = timerId;
    }

    // Mouse: press (takes the capture), move and release, with whether the
    // point lies on the part.
    Result MouseDown(HWND owner, bool inside);
    Result MouseMove(bool inside);
    Result MouseUp(bool inside);
    // The Space bar drives the same machine (no capture).
    Result KeyDown(HWND owner);
    Result KeyUp();
    // WM_TIMER with timerId: Fired while pressed inside with repeating on.
    Result OnTimer(UINT_PTR timerId);
    // Ends a press without firing; gives back the capture when it holds it.
    Result Cancel();
    // WM_CAPTURECHANGED: a mouse press that lost the capture is cancelled.
    Result CaptureLost();

private:
    Result End(bool fire);

    State state_ = State::Idle;
    bool keyboard_ = false;
    HWND owner_ = nullptr;
    UINT repeatMs_ = 0;
    UINT_PTR timerId_ = 0;
};

} // namespace platform::controls
