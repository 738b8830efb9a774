// Drives a popup (a tracked menu, a dropped combobox list) from the pump's
// idle hook: each step runs once the popup is shown and every message before it has been handled.
#pragma once

#include "platform/controls/Menu.h"
#include "platform/controls/PopupLoop.h"
#include "platform/core/Input.h"
#include "platform/core/Pump.h"

#include <deque>
#include <functional>
#include <memory>

namespace menutest {

using Step = std::function<void()>;

class MenuScript {
public:
    explicit MenuScript(std::deque<Step> steps)
        : steps_(std::make_shared<std::deque<Step>>(std::move(steps))) {
        auto steps_ptr = steps_;
        platform::SetIdleHook([steps_ptr](long) {
            if (steps_ptr->empty() || !platform::controls::ActivePopup())
                return false;
            Step step = std::move(steps_ptr->front());
            steps_ptr->pop_front();
            step();
            return true; // the pump handles what the step queued first
        });
    }
    ~MenuScript() { platform::SetIdleHook({}); }
    bool Done() const { return steps_->empty(); }

private:
    std::shared_ptr<std::deque<Step>> steps_;
};

inline void Key(UINT vk, bool alt = false) {
    platform::InjectKey(vk, true, alt);
    platform::InjectKey(vk, false, alt);
}

inline POINT ItemCentre(HMENU menu, int pos) {
    RECT rc{};
    GetMenuItemRect(nullptr, menu, UINT(pos), &rc);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

inline void Click(POINT pt, platform::MouseButton button = platform::MouseButton::Left) {
    platform::InjectMouseButton(pt, button, true);
    platform::InjectMouseButton(pt, button, false);
}

} // namespace menutest
