// Per-window state of a control: one struct per window, made in
// WM_NCCREATE (the combobox: WM_CREATE), kept as a pointer in the first
// extra bytes of the window (cbWndExtra >= sizeof(void*)) and freed in
// WM_NCDESTROY. State has a member `HWND hwnd`.
#pragma once

#include "platform/core/Window.h"

#include <cstdint>
#include <memory>

namespace platform::controls {

template <class State> struct WindowState {
    // The window's state; null before it was made and after it was freed.
    static State* Of(HWND hwnd) { return reinterpret_cast<State*>(GetWindowLongPtr(hwnd, 0)); }
    // Makes the state for the window and stores it there.
    static State* Create(HWND hwnd) {
        auto* s = new State;
        s->hwnd = hwnd;
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<std::intptr_t>(s));
        return s;
    }
    // Takes the state out of the window (null from then on); it is freed
    // when the result goes.
    static std::unique_ptr<State> Release(HWND hwnd) {
        std::unique_ptr<State> s(Of(hwnd));
        SetWindowLongPtr(hwnd, 0, 0);
        return s;
    }
};

} // namespace platform::controls
