/*
 * Turns mouse, keyboard and timer events into Results that tell the owner when to repaint or act.
 * A press starts in MouseDown or KeyDown, which do nothing unless the state is Idle, and ends in
 * End, by release or through Cancel. keyboard_ keeps the two kinds apart: mouse calls ignore a
 * keyboard press, and KeyUp ignores a mouse press.
 */
#include "platform/controls/PressTracker.h"

namespace platform::controls {

using Result = PressTracker::Result;

Result PressTracker::MouseDown(HWND owner, bool inside) {
    if (state_ != State::Idle)
        return Result::Nothing;
    owner_ = owner;
    keyboard_ = false;
    state_ = inside ? State::PressedInside : State::PressedOutside;
    SetCapture(owner);
    if (repeatMs_)
        SetTimer(owner, timerId_, repeatMs_, nullptr);
    return inside ? Result::LookChanged : Result::Nothing;
}

Result PressTracker::MouseMove(bool inside) {
    if (state_ == State::Idle || keyboard_)
        return Result::Nothing;
    State next = inside ? State::PressedInside : State::PressedOutside;
    if (next == state_)
        return Result::Nothing;
    state_ = next;
    return Result::LookChanged;
}

Result PressTracker::MouseUp(bool inside) {
    if (state_ == State::Idle || keyboard_)
        return Result::Nothing;
    // The release may come at a point that no move reported, so the state is brought up to date
    // before it decides whether to fire.
    MouseMove(inside);
    return End(state_ == State::PressedInside);
}

Result PressTracker::KeyDown(HWND owner) {
    if (state_ != State::Idle)
        return Result::Nothing;
    owner_ = owner;
    keyboard_ = true;
    state_ = State::PressedInside;
    return Result::LookChanged;
}

Result PressTracker::KeyUp() {
    if (state_ == State::Idle || !keyboard_)
        return Result::Nothing;
    return End(true);
}

Result PressTracker::OnTimer(UINT_PTR timerId) {
    // The timer runs on while the pointer is outside; the state check holds back the firing.
    if (repeatMs_ == 0 || timerId != timerId_ || state_ != State::PressedInside)
        return Result::Nothing;
    return Result::Fired;
}

Result PressTracker::Cancel() {
    if (state_ == State::Idle)
        return Result::Nothing;
    // Read before End resets the state. A press already dragged outside did not look pressed, so
    // cancelling it needs no repaint.
    bool looked = pressed();
    End(false);
    return looked ? Result::LookChanged : Result::Nothing;
}

Result PressTracker::CaptureLost() {
    if (state_ == State::Idle || keyboard_)
        return Result::Nothing;
    return Cancel();
}

// Back to Idle before the capture is given back, so that the
// WM_CAPTURECHANGED it sends finds nothing left to cancel.
Result PressTracker::End(bool fire) {
    // Both are copied first because the fields are cleared before the timer and the capture are
    // given up.
    bool hadCapture = !keyboard_;
    HWND owner = owner_;
    state_ = State::Idle;
    keyboard_ = false;
    owner_ = nullptr;
    if (repeatMs_ && hadCapture)
        KillTimer(owner, timerId_);
    if (hadCapture && GetCapture() == owner && owner)
        ReleaseCapture();
    return fire ? Result::Fired : Result::LookChanged;
}

} // namespace platform::controls
