// Helpers for platform tests: a window class that records every message its
// windows receive, per-window answers, window makers and a fixture that
// leaves nothing behind.
//
//   class MyTest : public testsupport::WindowTest {};
//   TEST_F(MyTest, Something) {
//       HWND top = testsupport::MakeTopLevel({0, 0, 100, 100});
//       HWND child = testsupport::MakeChild(top, 7, {10, 10, 50, 50});
//       testsupport::Answer(child, WM_MOUSEACTIVATE, MA_ACTIVATEANDEAT);
//       ...
//       EXPECT_EQ(testsupport::MessagesOf(child), (std::vector<UINT>{...}));
//   }
//
// Everything here belongs to the user-interface thread (the test's thread).
#pragma once

#include "platform/core/Input.h"
#include "platform/core/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct Received {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Every message received by windows of recording classes, oldest first.
const std::vector<Received>& Log();
void ClearLog();
// The message numbers hwnd received, in order; with `only`, just those.
std::vector<UINT> MessagesOf(HWND hwnd, std::initializer_list<UINT> only = {});
// (window, message) for every message in `only`, across all windows, in order.
std::vector<std::pair<HWND, UINT>> Sequence(std::initializer_list<UINT> only);
int CountOf(HWND hwnd, UINT msg);
// The last msg hwnd received, or null.
const Received* LastOf(HWND hwnd, UINT msg);

// How a recording window answers msg: a fixed result, or a handler (which may
// call DefWindowProc itself). Without either, DefWindowProc answers. The
// message is logged either way. Forgotten when the window is destroyed.
using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
void Answer(HWND hwnd, UINT msg, LRESULT result);
void Handle(HWND hwnd, UINT msg, Handler handler);

// The recording class: CS_DBLCLKS, the arrow cursor, no background brush.
// Registered on first use.
const char* RecordingClass();
// A further recording class, with a unique name, for other class settings.
std::string MakeRecordingClass(UINT style, HBRUSH background, HCURSOR cursor = nullptr);
// The recording window procedure, for tests that register classes themselves.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A top-level window at a screen rectangle (visible popup by default).
HWND MakeTopLevel(RECT screenRect, DWORD style = WS_POPUP | WS_VISIBLE, HWND owner = nullptr,
                  const char* cls = nullptr);
// A child window at a rectangle in the parent's client coordinates.
HWND MakeChild(HWND parent, int id, RECT rect, DWORD style = WS_CHILD | WS_VISIBLE,
               const char* cls = nullptr);

// Removes the pump's hooks, destroys every top-level window (their timers
// end with them), lets go of buttons and modifier keys,
// releases the capture, empties the queue (WM_QUIT included) and lets the
// message clock run.
void ResetPlatform();

// Starts and ends every test with ResetPlatform() and an empty log.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace testsupport
