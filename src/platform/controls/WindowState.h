// Per-window state of a control: one struct per window, made in
// WM_NCCREATE, kept as a pointer in the first extra bytes of the window
// (cbWndExtra >= sizeof(void*)) and freed in WM_NCDESTROY. State has a
// member `HWND hwnd`.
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

    // The opening every control's window procedure shares. WM_NCCREATE makes
    // the state (and calls its OnNcCreate(const CREATESTRUCT*), if it has
    // one); WM_NCDESTROY takes it out of the window, calls its OnNcDestroy(),
    // if it has one, and frees it; both then go on to DefWindowProc. Every
    // other message goes to handle(state), or to DefWindowProc while the
    // window has no state.
    template <class Handle>
    static LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, Handle&& handle) {
        if (msg == WM_NCCREATE) {
            State* s = Create(hwnd);
            if constexpr (requires(State & st, const CREATESTRUCT* cs) { st.OnNcCreate(cs); })
                s->OnNcCreate(reinterpret_cast<const CREATESTRUCT*>(lp));
            return DefWindowProc(hwnd, msg, wp, lp);
        }
        State* s = Of(hwnd);
        if (!s)
            return DefWindowProc(hwnd, msg, wp, lp);
        if (msg == WM_NCDESTROY) {
            std::unique_ptr<State> owned = Release(hwnd);
            if constexpr (requires(State & st) { st.OnNcDestroy(); })
                owned->OnNcDestroy();
            return DefWindowProc(hwnd, msg, wp, lp);
        }
        return handle(*s);
    }
};

} // namespace platform::controls
