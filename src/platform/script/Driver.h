// Drives the running windows as a user would: every command goes through the
// input path (platform/core/Input.h), so hit testing, WM_MOUSEACTIVATE,
// capture, keyboard focus and the dialog manager all take part.
//
// Windows are named as the script language names them (platform/script/
// Script.h):
// - WIN is a top-level window by its caption, matched exactly. When several
//   windows have the caption, a visible one is taken before a hidden one, and
//   among those the one highest in the z-order.
// - ID is a control id: the first descendant of WIN with that id, searched
//   depth first in z-order (children before their later siblings); 0 is WIN
//   itself.
// - X Y are client coordinates of that window; the default click point is
//   the centre of its client area. A point that maps outside the screen is an
//   error (no mouse can reach it); a point outside the control is not (a drag
//   may leave it).
// Input aimed at a hidden or disabled control is carried out like a user's:
// it goes wherever the platform sends it, and is no error.
//
// Click, Press and Drag move the pointer to their point before the press
// (one mouse move, when it was elsewhere), as a mouse does.
//
// Each input method only queues its events; they take effect when the queue
// is pumped (by the caller's loop, or Wait). Drag pumps (as Wait does)
// between its steps, so that each move reaches the windows on its own; the
// Runner instead gives each step its own turn of the loop (BeginDrag,
// DragStep). Two presses of single
// clicks never merge into a double-click: when the earlier press is within
// the double-click time, the message clock is moved on past it first.
//
// Every method returns an empty string on success, else a message naming
// what is wrong. User-interface thread.
#pragma once

#include "platform/base/Types.h"
#include "platform/script/Script.h"

#include <ostream>
#include <string>

namespace platform::script {

class Driver {
public:
    // Dump lines go to out.
    explicit Driver(std::ostream& out);

    std::string Depth(int bitsPerPixel);
    // pt null: the centre of the window's client area.
    std::string Click(const std::string& win, int id, const POINT* pt, Button button);
    std::string Press(const std::string& win, int id, POINT pt, Button button);
    std::string Move(const std::string& win, int id, POINT pt);
    std::string Release(const std::string& win, int id, POINT pt, Button button);
    // Mouse input at a point of the screen, wherever the platform sends it
    // (the window under it, or the window holding the capture). A point off
    // the screen is an error.
    std::string ScreenMove(POINT screen);
    std::string ScreenClick(POINT screen, Button button);
    // Press at from, steps moves evenly spaced towards to (the last at to),
    // release at to; the queue is pumped after each event but the last.
    std::string Drag(const std::string& win, int id, POINT from, POINT to, int steps);

    // A drag one event at a time: BeginDrag maps both ends (an error starts
    // nothing); each DragStep queues the next event (the press, a move, the
    // release) and returns whether more follow.
    struct DragState {
        POINT from, to; // screen coordinates
        int steps = 1;
        int next = 0;
    };
    std::string BeginDrag(const std::string& win, int id, POINT from, POINT to, int steps,
                          DragState* drag);
    bool DragStep(DragState* drag);
    // Ctrl, Shift and Alt go down in that order before the key and up in
    // reverse order after it; with Alt the key is a system key.
    std::string Key(const KeyChord& key);
    // UTF-8 text, one WM_CHAR per code point.
    std::string Type(const std::string& text);
    // Pumps until no message is queued, no window needs painting, no timer is
    // due and no worker thread runs; after the wait timeout, an error naming
    // what is still busy.
    std::string Wait();
    // win empty: every top-level window, top of the z-order first.
    std::string Dump(const std::string& win);
    // The window (id 0) or a control's client area as a PNG file.
    std::string Shot(const std::string& win, int id, const std::string& file);
    // The clipboard as another program would use it: sets its text, or
    // prints {"clipboard": "TEXT"} (empty when it holds no text).
    std::string ClipboardSet(const std::string& text);
    std::string ClipboardGet();
    // Posts WM_QUIT with exit code 0.
    std::string Quit();

    // Carries out a parsed command (`wait` included, as Wait does).
    std::string Execute(const Command& command);

    void SetWaitTimeout(int ms) { waitTimeoutMs_ = ms; }
    int WaitTimeout() const { return waitTimeoutMs_; }

    // What keeps the program from being idle right now ("2 worker threads
    // still run", "a message is queued for ...", ...); empty when idle.
    static std::string Busy();

    // The window a command names, or null with *error set.
    static HWND FindTopLevel(const std::string& caption, std::string* error);
    static HWND FindControl(const std::string& caption, int id, std::string* error);

private:
    std::string MapPoint(const std::string& win, int id, const POINT* pt, POINT* screen);
    void BeforePress(bool secondOfDouble);
    void PointerTo(POINT screen);

    std::ostream& out_;
    int waitTimeoutMs_ = 10000;
};

// One window as `dump` prints it: a JSON object with sorted keys.
std::string DumpLine(HWND hwnd);
// s as a JSON string literal; bytes that are not valid UTF-8 become U+FFFD.
std::string JsonString(const std::string& s);

} // namespace platform::script
