// Records what a control tells its parent, as text, in the order it arrives:
// "SELCHANGING", "SELCHANGE", "CUSTOMDRAW <pos>", "RELEASEDCAPTURE",
// "VSCROLL <code name> [<pos>]".
#pragma once

#include "platform/controls/Controls.h"
#include "support/TestWindows.h"

#include <string>
#include <vector>

namespace controlstest {

inline const char* ScrollName(int code) {
    static const char* names[] = {"LINEUP",     "LINEDOWN", "PAGEUP", "PAGEDOWN", "THUMBPOSITION",
                                  "THUMBTRACK", "TOP",      "BOTTOM", "ENDTRACK"};
    return code >= 0 && code <= 8 ? names[code] : "?";
}

struct Notifications {
    std::vector<std::string> events;
    LRESULT selChangingAnswer = 0;

    // Listens on parent. Custom-draw events carry the trackbar's position
    // read back while it paints, as a parent following the slider would.
    void Listen(HWND parent) {
        testsupport::Handle(parent, WM_NOTIFY, [this](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
            const auto* nm = reinterpret_cast<const NMHDR*>(lp);
            if (nm->code == TCN_SELCHANGING)
                return events.push_back("SELCHANGING"), selChangingAnswer;
            if (nm->code == TCN_SELCHANGE)
                events.push_back("SELCHANGE");
            else if (nm->code == NM_RELEASEDCAPTURE)
                events.push_back("RELEASEDCAPTURE");
            else if (nm->code == NM_CUSTOMDRAW) {
                const auto* cd = reinterpret_cast<const NMCUSTOMDRAW*>(lp);
                if (cd->dwDrawStage == CDDS_PREPAINT && cd->hdc)
                    events.push_back("CUSTOMDRAW " +
                                     std::to_string(SendMessage(nm->hwndFrom, TBM_GETPOS, 0, 0)));
            }
            return 0;
        });
        testsupport::Handle(parent, WM_VSCROLL, [this](HWND, UINT, WPARAM wp, LPARAM) -> LRESULT {
            int code = LOWORD(wp);
            std::string e = std::string("VSCROLL ") + ScrollName(code);
            if (code == TB_THUMBTRACK || code == TB_THUMBPOSITION)
                e += " " + std::to_string(HIWORD(wp));
            events.push_back(e);
            return 0;
        });
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
};

// Screen point of a client point of hwnd.
inline POINT ScreenOf(HWND hwnd, POINT pt) {
    ClientToScreen(hwnd, &pt);
    return pt;
}

inline void Click(HWND hwnd, POINT client) {
    POINT s = ScreenOf(hwnd, client);
    platform::InjectMouseButton(s, platform::MouseButton::Left, true);
    platform::InjectMouseButton(s, platform::MouseButton::Left, false);
    platform::PumpUntilIdle();
}

inline void Key(UINT vk) {
    platform::InjectKey(vk, true);
    platform::PumpUntilIdle();
    platform::InjectKey(vk, false);
    platform::PumpUntilIdle();
}

} // namespace controlstest
