// Steps run one at a time whenever a message loop (the application's, a
// modal dialog's, a menu's) runs out of messages. A loop that outlives its
// steps fails the test and is ended by WM_QUIT.
#pragma once

#include "platform/core/Pump.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

class IdleSteps {
public:
    explicit IdleSteps(std::vector<std::function<void()>> steps)
        : m_steps(steps.begin(), steps.end()) {
        platform::SetIdleHook([this](long) {
            if (m_steps.empty()) {
                ADD_FAILURE() << "a loop is still running after the last step";
                PostQuitMessage(0);
                return false;
            }
            auto step = std::move(m_steps.front());
            m_steps.pop_front();
            step();
            return true;
        });
    }
    ~IdleSteps() { platform::SetIdleHook({}); }
    IdleSteps(const IdleSteps&) = delete;
    IdleSteps& operator=(const IdleSteps&) = delete;

private:
    std::deque<std::function<void()>> m_steps;
};

} // namespace testsupport
