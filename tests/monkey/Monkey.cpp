/*
 * Drives a program with seeded random input from inside its own message loop and checks its state
 * at each wait. Engine::Run records baseline counts, installs an idle hook and runs the program;
 * whenever the loop goes idle, OnIdle performs one step: poll a wait, advance a drag, restart the
 * program, or generate and execute a new command. A finished wait triggers Check, which looks for
 * leaked objects, inconsistent dumps and broken edit fields. The first failure ends the run and is
 * reported with the seed and the latest commands as script lines. The baselines must be taken
 * before the program starts, since the leak bounds are relative to them.
 */
#include "Monkey.h"

#include "platform/base/Workers.h"
#include "platform/controls/Controls.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Internal.h"
#include "platform/core/Metrics.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/script/Driver.h"

#include <chrono>
#include <deque>
#include <functional>
#include <random>
#include <sstream>

using platform::script::Button;
using platform::script::Command;
using platform::script::Driver;
using platform::script::Op;

namespace monkey {
namespace {

// Key names of the script language the monkey presses, and how often
// (weights): the keys a person hammers on a dialog.
struct KeyPick {
    const char* name;
    int weight;
};
constexpr KeyPick kKeys[] = {
    {"tab", 8},    {"enter", 2}, {"escape", 1},    {"space", 5},    {"up", 4},   {"down", 4},
    {"left", 4},   {"right", 4}, {"pageup", 2},    {"pagedown", 2}, {"home", 2}, {"end", 2},
    {"f1", 1},     {"f4", 2},    {"backspace", 1}, {"delete", 1},   {"a", 1},    {"b", 1},
    {"c", 1},      {"g", 1},     {"h", 1},         {"l", 1},        {"o", 1},    {"r", 1},
    {"s", 1},      {"x", 1},     {"1", 1},         {"7", 1},        {"v", 1},    {"z", 1},
    {"insert", 1},
};
// CommandText searches this table to turn a virtual key back into a name, and the first match
// wins. A key added to kKeys needs an entry here too, or it shows up as "?" in the history.
const char* const kAllKeyNames[] = {
    "a",   "b",      "c",        "d",     "e",   "f",    "g",         "h",      "i",
    "j",   "k",      "l",        "m",     "n",   "o",    "p",         "q",      "r",
    "s",   "t",      "u",        "v",     "w",   "x",    "y",         "z",      "0",
    "1",   "2",      "3",        "4",     "5",   "6",    "7",         "8",      "9",
    "tab", "enter",  "escape",   "space", "up",  "down", "left",      "right",  "home",
    "end", "pageup", "pagedown", "f1",    "f2",  "f3",   "f4",        "f5",     "f6",
    "f7",  "f8",     "f9",       "f10",   "f11", "f12",  "backspace", "delete", "insert",
};

// Puts a backslash before quotes and backslashes, so the caption a"b becomes "a\"b" and stays one
// token.
std::string Quote(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + '"';
}

// The string value of "key" in a dump line ("" when absent).
std::string JsonField(const std::string& line, const std::string& key) {
    // The match is textual and needs exactly one space after the colon, as in "id": 20. A change
    // to the spacing of the dump would make every field look absent.
    const std::string tag = "\"" + key + "\": ";
    std::size_t i = line.find(tag);
    if (i == std::string::npos)
        return {};
    i += tag.size();
    if (i >= line.size())
        return {};
    std::string v;
    // An unquoted value, such as a number, runs up to the next comma or closing brace.
    if (line[i] != '"') {
        while (i < line.size() && line[i] != ',' && line[i] != '}')
            v += line[i++];
        return v;
    }
    // The backslash is dropped and the character after it is taken as it is, so an escaped quote
    // does not end the value.
    for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        v += line[i];
    }
    return v;
}

// Gives at most 255 bytes of the caption, and an empty string when there is none.
std::string CaptionOf(HWND hwnd) {
    char buf[256] = {};
    GetWindowText(hwnd, buf, int(sizeof buf));
    return buf;
}

// Appends all descendants depth first, each parent before its children. The starting window itself
// is not added.
void CollectControls(HWND parent, std::vector<HWND>* out) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        out->push_back(c);
        CollectControls(c, out);
    }
}

// Counts the window itself as well as its descendants, so a window without children gives 1.
int CountTree(HWND hwnd) {
    int n = 1;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        n += CountTree(c);
    return n;
}

// A state machine stepped by the idle hook. The flags waiting_ and dragging_ carry work over from
// one idle call to the next and are never both set, because OnIdle starts a new command only when
// neither is.
class Engine {
public:
    Engine(const Options& o) : o_(o), rng_(o.seed), driver_(dumpOut_) {
        driver_.SetWaitTimeout(o.waitTimeoutMs);
    }

    // Works in two modes. With o_.run set, that function runs the program including its loop and
    // is called again whenever it returns early; otherwise o_.start only opens the program and the
    // loop is run here.
    Result Run() {
        gdiBase_ = GdiLiveTotal();
        windowBase_ = LiveWindowCount();
        depthBefore_ = platform::display::Depth();
        if (!o_.run && (!o_.start || !o_.start())) {
            Fail("the program did not start");
            return result_;
        }
        // The earlier hook is called first and unconditionally, so its own idle work goes on
        // during the run. More idle calls are requested when either of the two wants them.
        previous_ = platform::SetIdleHook([this](long count) {
            bool more = previous_ && previous_(count);
            return OnIdle() || more;
        });
        if (o_.run) {
            // Input still queued when the program ended (the rest of typed
            // text) may end the next one at once, but not run after run.
            long eventsBefore = -1;
            int idleRuns = 0;
            while (!finished_) {
                // eventsBefore starts at -1, so the first pass gives 0. If no event ever arrives,
                // passes two to six count 1 to 5, and the sixth fails after five fruitless runs. A
                // single new event resets the count.
                idleRuns = result_.events == eventsBefore ? idleRuns + 1 : 0;
                if (idleRuns == 5) {
                    Fail("the program ended five times before any event reached it");
                    break;
                }
                eventsBefore = result_.events;
                o_.run();
                if (!finished_) {
                    ++result_.restarts;
                    Note("# the program is started again");
                }
            }
        } else {
            platform::RunMessageLoop();
        }
        // Puts the earlier hook back before returning, since the installed one captures this and
        // would outlive the engine.
        platform::SetIdleHook(std::move(previous_));
        if (platform::display::Depth() != depthBefore_)
            platform::display::SetDepth(depthBefore_);
        return result_;
    }

private:
    // Both ends are inclusive, and lo must not exceed hi. All random choices draw from rng_, so
    // adding, removing or reordering a draw changes everything a given seed produces afterwards.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }

    // Acts only once, so a single quit message is posted however the run ends. Clearing the two
    // flags drops a wait or drag that is still in progress.
    void Finish() {
        if (finished_)
            return;
        finished_ = true;
        waiting_ = dragging_ = false;
        PostQuitMessage(0);
    }

    // Builds the report before finishing: seed, event number and reason, then the remembered
    // commands, oldest first. A failing command is already among them, because OnIdle records it
    // before executing it.
    void Fail(const std::string& what) {
        result_.ok = false;
        std::ostringstream s;
        s << "seed " << o_.seed << ", event " << result_.events << ": " << what
          << "\nlast events (as a script):\n";
        for (const std::string& line : history_)
            s << "  " << line << '\n';
        result_.failure = s.str();
        Finish();
    }

    // Visible top-level windows with a caption the driver can name, top of
    // the z-order first.
    std::vector<HWND> Targets() {
        std::vector<HWND> tops;
        auto all = platform::core::TopLevelWindows();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (IsWindowVisible(*it) && !CaptionOf(*it).empty())
                tops.push_back(*it);
        return tops;
    }

    // A point (client coordinates of top) on one of its visible controls, on
    // its frame or caption, or anywhere on the screen.
    POINT PickPoint(HWND top) {
        RECT r{};
        const int kind = Uniform(0, 99);
        std::vector<HWND> controls;
        CollectControls(top, &controls);
        std::vector<HWND> visible;
        for (HWND c : controls)
            if (IsWindowVisible(c))
                visible.push_back(c);
        // The bands of kind overlap on purpose. Below 10 a favourite is tried, but if there are
        // none or the chosen one is hidden, the same value is also below 75 and picks a visible
        // control. From 75 to 94 the window's whole rectangle is used, and from 95 the screen.
        HWND favourite = nullptr;
        if (!o_.favourites.empty() && kind < 10)
            favourite = GetDlgItem(
                top, o_.favourites[std::size_t(Uniform(0, int(o_.favourites.size()) - 1))]);
        if (favourite && IsWindowVisible(favourite))
            GetWindowRect(favourite, &r);
        else if (kind < 75 && !visible.empty())
            GetWindowRect(visible[std::size_t(Uniform(0, int(visible.size()) - 1))], &r);
        else if (kind < 95)
            GetWindowRect(top, &r);
        else
            r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        // Right and bottom are exclusive, hence the minus one. The max keeps the range valid for
        // an empty rectangle: with left and right both 50 it asks for 50 to 50 instead of 50 to
        // 49, which the distribution does not allow.
        POINT p{Uniform(int(r.left), int(std::max(r.left, r.right - 1))),
                Uniform(int(r.top), int(std::max(r.top, r.bottom - 1)))};
        p.x = std::clamp(p.x, LONG(0), LONG(sw - 1));
        p.y = std::clamp(p.y, LONG(0), LONG(sh - 1));
        // Rectangles are in screen coordinates while commands take client ones. A point on the
        // caption or frame therefore comes out negative or beyond the client area, which is
        // intended.
        POINT origin{0, 0};
        ClientToScreen(top, &origin);
        return {p.x - origin.x, p.y - origin.y};
    }

    // Requires at least one target window, because it indexes tops without a test; OnIdle makes
    // sure of that first. It only builds the command and changes nothing but the random state.
    Command Generate() {
        Command c;
        // The event counter is raised only after this returns, so the number of this command is
        // one more than the count so far.
        c.line = int(result_.events + 1);
        std::vector<HWND> tops = Targets();
        // The active window most of the time: a modal one takes the input.
        HWND top = tops[0];
        HWND active = GetActiveWindow();
        if (active && IsWindowVisible(active) && !CaptionOf(active).empty() && Chance(80))
            top = active;
        else
            top = tops[std::size_t(Uniform(0, int(tops.size()) - 1))];
        c.window = CaptionOf(top);
        c.id = 0;
        // The bands are in thousandths: 300 click, 120 drag, 30 lone button action, 350 key, 40
        // type, 20 depth, 10 dump, 15 clipboard and 115 wait. Without configured depths, rolls 840
        // to 859 fall through to the dump band, making it 30.
        const int roll = Uniform(0, 999);
        if (roll < 300) {
            c.op = Op::Click;
            c.hasPoint = true;
            c.pt = PickPoint(top);
            // Of ten values, 0 to 6 give a left click, 7 and 8 a double click, and 9 a right
            // click.
            const int b = Uniform(0, 9);
            c.button = b < 7 ? Button::Left : b < 9 ? Button::Double : Button::Right;
        } else if (roll < 420) {
            c.op = Op::Drag;
            c.pt = PickPoint(top);
            c.pt2 = Chance(50) ? PickPoint(top)
                               : POINT{c.pt.x + Uniform(-40, 40), c.pt.y + Uniform(-40, 40)};
            const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
            POINT origin{0, 0};
            ClientToScreen(top, &origin);
            // The random offset can leave the screen, so the end point is clamped in client terms,
            // where the screen's left edge is -origin.x. With origin.x at 100 and a screen 640
            // wide, the allowed range is -100 to 539.
            c.pt2.x = std::clamp(c.pt2.x, -origin.x, LONG(sw - 1) - origin.x);
            c.pt2.y = std::clamp(c.pt2.y, -origin.y, LONG(sh - 1) - origin.y);
            c.steps = Uniform(1, 12);
        } else if (roll < 450) {
            // A lone press, move or release: buttons a person lets go of
            // elsewhere, or never.
            const int k = Uniform(0, 2);
            c.op = k == 0 ? Op::Press : k == 1 ? Op::Move : Op::Release;
            c.pt = PickPoint(top);
            c.button = Chance(80) ? Button::Left : Button::Right;
        } else if (roll < 800) {
            c.op = Op::Key;
            int total = 0;
            for (const KeyPick& k : kKeys)
                total += k.weight;
            // Weighted choice: each weight is subtracted until pick falls inside one. The weights
            // add up to 60, so pick is 0 to 59; a pick of 9 passes tab (8), leaves 1, and lands in
            // enter (2).
            int pick = Uniform(0, total - 1);
            const char* name = kKeys[0].name;
            for (const KeyPick& k : kKeys) {
                if (pick < k.weight) {
                    name = k.name;
                    break;
                }
                pick -= k.weight;
            }
            c.key.vk = platform::script::KeyFromName(name);
            // One draw decides all modifiers, so they are never combined: 20 percent alt, 10
            // shift, 8 ctrl, and the rest plain.
            const int mod = Uniform(0, 99);
            c.key.alt = mod < 20;
            c.key.shift = mod >= 20 && mod < 30;
            c.key.ctrl = mod >= 30 && mod < 38; // Ctrl+A, C, V, X, Z edit a field
            if (Chance(3)) {                    // the system menu, or closing the window
                c.key = {platform::script::KeyFromName(Chance(50) ? "space" : "f4"), true, false,
                         false};
            }
        } else if (roll < 840) {
            c.op = Op::Type;
            static const char* const kChars[] = {"a", "b", "c", "x", "y", "z", "R", "G", "B", " ",
                                                 "0", "1", "9", "&", "-", ".", "é", "€", "😀", "Ж"};
            // Counts characters, not bytes: some entries take two to four bytes in UTF-8, which
            // exercises the multi-byte handling that CheckFields verifies.
            const int n = Uniform(1, 4);
            for (int i = 0; i < n; ++i)
                c.text += kChars[Uniform(0, int(std::size(kChars)) - 1)];
        } else if (roll < 860 && !o_.depths.empty()) {
            c.op = Op::Depth;
            c.depth = o_.depths[std::size_t(Uniform(0, int(o_.depths.size()) - 1))];
        } else if (roll < 870) {
            c.op = Op::Dump;
        } else if (roll < 885) {
            // Another program's clipboard: text to paste, or a look at what
            // was copied.
            static const char* const kClips[] = {"",
                                                 "pasted",
                                                 "#FF8000",
                                                 "two words",
                                                 "tab\tin it",
                                                 "ünï €",
                                                 "a very long piece of "
                                                 "text that passes any field's limit"};
            c.op = Chance(60) ? Op::ClipboardSet : Op::ClipboardGet;
            if (c.op == Op::ClipboardSet)
                c.text = kClips[Uniform(0, int(std::size(kClips)) - 1)];
        } else if (roll < 1000) {
            c.op = Op::Wait;
        }
        return c;
    }

    // Every edit field: its selection lies within its text, the text is
    // valid UTF-8 and within the field's limit.
    static std::string CheckFields() {
        std::vector<HWND> all;
        std::function<void(HWND)> walk = [&](HWND w) {
            all.push_back(w);
            for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                walk(c);
        };
        for (HWND top : platform::core::TopLevelWindows())
            walk(top);
        for (HWND w : all) {
            char cls[16] = {};
            if (GetClassName(w, cls, int(sizeof cls)) == 0 || std::string(cls) != WC_EDIT)
                continue;
            // The buffer has one byte more for the terminating null. The text is then cut to the
            // count really copied, so a mismatch with the reported length shows up in the next
            // test.
            int bytes = GetWindowTextLength(w);
            std::string text(std::size_t(bytes) + 1, '\0');
            text.resize(std::size_t(GetWindowText(w, text.data(), bytes + 1)));
            if (int(text.size()) != bytes)
                return "an edit field's text is " + std::to_string(text.size()) +
                       " bytes, its length says " + std::to_string(bytes);
            // Counts characters, since selection and limit are compared in characters. Here n is
            // the number of continuation bytes the lead byte announces: for é, 0xC3 >> 5 is 6,
            // giving 1; for €, 0xE2 >> 4 is 14, giving 2. A stray continuation byte gives -1.
            int chars = 0;
            for (std::size_t i = 0; i < text.size(); ++chars) {
                unsigned char c = static_cast<unsigned char>(text[i]);
                int n = c < 0x80         ? 0
                        : (c >> 5) == 6  ? 1
                        : (c >> 4) == 14 ? 2
                        : (c >> 3) == 30 ? 3
                                         : -1;
                // Tests for a sequence cut off at the end of the text before the loop below reads
                // its bytes.
                if (n < 0 || (n > 0 && i + std::size_t(n) >= text.size()))
                    return "an edit field's text is not valid UTF-8: " + text;
                for (int k = 1; k <= n; ++k)
                    if ((static_cast<unsigned char>(text[i + std::size_t(k)]) & 0xC0) != 0x80)
                        return "an edit field's text is not valid UTF-8: " + text;
                i += std::size_t(n) + 1;
            }
            DWORD start = 0, end = 0;
            SendMessage(w, EM_GETSEL, WPARAM(&start), LPARAM(&end));
            if (start > end || int(end) > chars)
                return "an edit field's selection [" + std::to_string(start) + ", " +
                       std::to_string(end) + "] lies outside its " + std::to_string(chars) +
                       " characters";
            if (chars > int(SendMessage(w, EM_GETLIMITTEXT, 0, 0)))
                return "an edit field holds " + std::to_string(chars) +
                       " characters, over its limit";
        }
        return {};
    }

    // Returns the first problem found, or an empty string. It runs only after a wait, once no
    // worker is left, because running work may rightly hold extra objects and memory.
    std::string Check() {
        const int gdi = GdiLiveTotal();
        result_.maxGdi = std::max(result_.maxGdi, gdi);
        if (gdi > gdiBase_ + o_.gdiBound)
            return std::to_string(gdi) + " GDI objects live (at most " +
                   std::to_string(gdiBase_ + o_.gdiBound) + ")";
        const int windows = LiveWindowCount();
        if (windows > windowBase_ + o_.windowBound)
            return std::to_string(windows) + " windows live";
        if (int w = platform::RunningWorkerCount(); w != 0)
            return std::to_string(w) + " workers still run after wait";
        if (int g = platform::GlobalLiveCount(); g != 0)
            return std::to_string(g) + " global memory blocks live after wait";
        // Every window the dump lists is a live handle of that class.
        dumpOut_.str("");
        if (std::string e = driver_.Dump(""); !e.empty())
            return "dump: " + e;
        std::istringstream lines(dumpOut_.str());
        int listed = 0;
        for (std::string line; std::getline(lines, line);) {
            // Counted before the skip for windows without a caption, because the total is later
            // compared with every live window.
            ++listed;
            const std::string top = JsonField(line, "top");
            const std::string cls = JsonField(line, "class");
            const int id = std::atoi(JsonField(line, "id").c_str());
            if (top.empty())
                continue; // a window without a caption cannot be named
            std::string error;
            // An id of -1 is looked up as 0. For both of these ids only the existence of a live
            // window is tested, and the class is compared for other ids alone.
            HWND hwnd = Driver::FindControl(top, id == -1 ? 0 : id, &error);
            if (!hwnd || !IsWindow(hwnd))
                return "dump lists a window that is not live: " + line;
            char buf[64] = {};
            if (id != -1 && id != 0 &&
                (GetClassName(hwnd, buf, int(sizeof buf)) == 0 || cls != buf))
                return "dump lists a " + cls + " with id " + std::to_string(id) +
                       " but the live window with that id is a " + buf;
        }
        if (std::string e = CheckFields(); !e.empty())
            return e;
        if (listed != LiveWindowCount())
            return "dump lists " + std::to_string(listed) + " windows, " +
                   std::to_string(LiveWindowCount()) + " are live";
        // The caller's own check comes last, so it runs only when the general ones have passed.
        if (o_.check)
            return o_.check();
        return {};
    }

    // Keeps only the newest o_.history lines by dropping the oldest one after each addition.
    void Note(std::string line) {
        history_.push_back(std::move(line));
        if (history_.size() > o_.history)
            history_.pop_front();
    }
    void Record(const Command& c) { Note(std::to_string(result_.events) + ": " + CommandText(c)); }

    // Performs at most one step per call and returns true to be called again, so the program
    // handles its messages between steps. The order of the tests matters: a pending wait or drag
    // is completed before the event limit is looked at, so the last command is never cut short.
    bool OnIdle() {
        // With running_ set, the hook has been entered again from a loop inside driver_.Execute,
        // and no second command may start there.
        if (finished_ || running_)
            return false;
        if (waiting_) {
            if (platform::RunningWorkerCount() == 0) {
                waiting_ = false;
                ++result_.waits;
                if (std::string e = Check(); !e.empty()) {
                    Fail(e);
                    return false;
                }
                return true;
            }
            if (std::chrono::steady_clock::now() >= waitDeadline_) {
                Fail("wait timed out: " + Driver::Busy());
                return false;
            }
            platform::WaitForWorkers(5);
            return true;
        }
        // One drag step per idle call lets the program react between moves. The result tells
        // whether steps remain.
        if (dragging_) {
            dragging_ = driver_.DragStep(&drag_);
            return true;
        }
        if (result_.events >= o_.events) {
            Finish();
            return false;
        }
        // Returning false lets the program's own loop end in run mode. Otherwise the program is
        // started again from here, inside the loop that is still running.
        if (Targets().empty()) {
            if (o_.run)
                return false; // its loop is ending; run() starts it again
            // The program ended: start it again.
            ++result_.restarts;
            Note("# the program is started again");
            if (!o_.start()) {
                Fail("the program did not start again");
                return false;
            }
            return true;
        }
        const Command c = Generate();
        // Counted and recorded before execution, so the numbers start at 1 and a command that
        // fails or crashes the program has already been noted.
        ++result_.events;
        Record(c);
        // Waits are polled by later idle calls and not passed to the driver, so messages keep
        // flowing while the workers finish.
        if (c.op == Op::Wait) {
            waiting_ = true;
            waitDeadline_ =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(o_.waitTimeoutMs);
            return true;
        }
        if (c.op == Op::Drag) {
            std::string e = driver_.BeginDrag(c.window, c.id, c.pt, c.pt2, c.steps, &drag_);
            if (!e.empty()) {
                Fail(e);
                return false;
            }
            dragging_ = true;
            return true;
        }
        running_ = true;
        std::string e = driver_.Execute(c);
        running_ = false;
        if (finished_)
            return false;
        if (!e.empty()) {
            Fail(e);
            return false;
        }
        return true;
    }

    // Held by reference, so the options must outlive the engine; monkey::Run keeps both within one
    // call.
    const Options& o_;
    std::mt19937_64 rng_;
    // Must be declared before driver_: members are initialised in declaration order, and the
    // driver's constructor receives this stream.
    std::ostringstream dumpOut_;
    Driver driver_;
    platform::IdleHook previous_;
    Result result_;
    std::deque<std::string> history_;
    int gdiBase_ = 0, windowBase_ = 0, depthBefore_ = 32;
    bool finished_ = false, running_ = false, waiting_ = false, dragging_ = false;
    Driver::DragState drag_;
    std::chrono::steady_clock::time_point waitDeadline_;
};

} // namespace

// Counts hidden windows and child controls too. The baseline, the window bound and the comparison
// with the dump all rest on this one count.
int LiveWindowCount() {
    int n = 0;
    for (HWND top : platform::core::TopLevelWindows())
        n += CountTree(top);
    return n;
}

// Turns a command into a script line for the failure report, for example click "Abuse" 0 20 24
// double. A left button adds no suffix.
std::string CommandText(const Command& c) {
    const std::string win = Quote(c.window);
    const std::string at =
        " " + std::to_string(c.id) + " " + std::to_string(c.pt.x) + " " + std::to_string(c.pt.y);
    const char* button = c.button == Button::Right    ? " right"
                         : c.button == Button::Double ? " double"
                                                      : "";
    switch (c.op) {
    case Op::Depth:
        return "depth " + std::to_string(c.depth);
    case Op::Click:
        return "click " + win + (c.hasPoint ? at : " " + std::to_string(c.id)) + button;
    case Op::Press:
        return "press " + win + at + button;
    case Op::Move:
        return "move " + win + at;
    case Op::Release:
        return "release " + win + at + button;
    case Op::Drag:
        return "drag " + win + at + " " + std::to_string(c.pt2.x) + " " + std::to_string(c.pt2.y) +
               " " + std::to_string(c.steps);
    case Op::Key: {
        // Stays "?" when no listed name maps to this key.
        std::string name = "?";
        for (const char* k : kAllKeyNames)
            if (platform::script::KeyFromName(k) == c.key.vk) {
                name = k;
                break;
            }
        return std::string("key ") + (c.key.alt ? "alt+" : "") + (c.key.ctrl ? "ctrl+" : "") +
               (c.key.shift ? "shift+" : "") + name;
    }
    case Op::Type:
        return "type " + c.text;
    case Op::Wait:
        return "wait";
    case Op::Dump:
        return c.window.empty() ? "dump" : "dump " + win;
    case Op::Shot:
        return "shot " + win + " " + std::to_string(c.id) + " " + Quote(c.text);
    case Op::ClipboardSet:
        return "clipboard set " + c.text;
    case Op::ClipboardGet:
        return "clipboard get";
    case Op::ScreenMove:
        return "screen move " + std::to_string(c.pt.x) + " " + std::to_string(c.pt.y);
    case Op::ScreenClick:
        return "screen click " + std::to_string(c.pt.x) + " " + std::to_string(c.pt.y) + button;
    case Op::Quit:
        return "quit";
    }
    // Reached only for a value outside the cases above.
    return "#";
}

// Each call gets a fresh engine, so counters, history and random state start anew.
Result Run(const Options& options) {
    Engine engine(options);
    return engine.Run();
}

} // namespace monkey
