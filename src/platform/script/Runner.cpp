/*
 * Steps through a parsed script from the message loop's idle hook. Each idle turn calls OnIdle,
 * which starts the command at next_ or continues a wait or drag in progress; next_ moves on only
 * when that command is complete. All endings go through Finish, which records the status and posts
 * WM_QUIT.
 */
#include "platform/script/Runner.h"

#include "platform/base/Workers.h"
#include "platform/core/Window.h"

namespace platform::script {

Runner::Runner(std::string_view script, Driver& driver, std::ostream& err)
    : driver_(driver), err_(err) {
    // A parse error is only stored here; the first idle turn reports it.
    ParseResult parsed = ParseScript(script);
    if (parsed.error.empty())
        commands_ = std::move(parsed.commands);
    else
        parseError_ = std::move(parsed.error);
}

Runner::~Runner() {
    Uninstall();
}

void Runner::Install() {
    // Installing twice would store the runner's own hook in previous_, and the hook would then
    // call itself without end.
    if (installed_)
        return;
    installed_ = true;
    previous_ = SetIdleHook([this](long count) {
        bool more = previous_ && previous_(count);
        // OnIdle stands on the left so that it runs even when the earlier hook wants more turns.
        return OnIdle() || more;
    });
}

void Runner::Uninstall() {
    if (!installed_)
        return;
    installed_ = false;
    SetIdleHook(std::move(previous_));
    previous_ = nullptr;
}

int Runner::Run() {
    Install();
    RunMessageLoop();
    Uninstall();
    return status_;
}

void Runner::ProgramEnded() {
    // A script that has already finished keeps its status and error.
    if (!finished_)
        Finish(0, {});
}

void Runner::Finish(int status, std::string error) {
    // Set before WM_QUIT is posted, so later idle turns do nothing.
    finished_ = true;
    waiting_ = false;
    dragging_ = false;
    status_ = status;
    error_ = std::move(error);
    if (!error_.empty())
        err_ << error_ << '\n' << std::flush;
    PostQuitMessage(status);
}

bool Runner::OnIdle() {
    // A loop that a command runs (the pumping of a drag) does not start the
    // next command.
    if (finished_ || running_)
        return false;
    if (!parseError_.empty()) {
        Finish(1, parseError_);
        return false;
    }
    if (waiting_) {
        // Nothing is queued, painted or due, or the loop would not be idle;
        // the workers are what is left.
        if (RunningWorkerCount() == 0) {
            waiting_ = false;
            ++next_;
            return true;
        }
        if (std::chrono::steady_clock::now() >= waitDeadline_) {
            // next_ still points at the wait command, which supplies the line number.
            Finish(1, "line " + std::to_string(commands_[next_].line) + ": wait timed out after " +
                          std::to_string(driver_.WaitTimeout()) + " ms: " + Driver::Busy());
            return false;
        }
        WaitForWorkersWhilePumping(5);
        return true;
    }
    if (dragging_) {
        // false means the release has just been queued, so the drag is complete.
        dragging_ = driver_.DragStep(&drag_);
        if (!dragging_)
            ++next_;
        return true;
    }
    if (next_ >= commands_.size()) {
        Finish(0, {});
        return false;
    }
    const Command& c = commands_[next_];
    if (c.op == Op::Wait) {
        waiting_ = true;
        waitDeadline_ =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(driver_.WaitTimeout());
        return true;
    }
    if (c.op == Op::Drag) {
        std::string error = driver_.BeginDrag(c.window, c.id, c.pt, c.pt2, c.steps, &drag_);
        if (!error.empty()) {
            Finish(1, "line " + std::to_string(c.line) + ": " + error);
            return false;
        }
        dragging_ = true;
        return true;
    }
    // Handled here, not by Execute, so that finished_ and the status are set as well.
    if (c.op == Op::Quit) {
        Finish(0, {});
        return false;
    }
    running_ = true;
    std::string error = driver_.Execute(c);
    running_ = false;
    // Tested before error: when ProgramEnded was called during the command, its result no longer
    // counts.
    if (finished_) // the program ended while the command ran
        return false;
    if (!error.empty()) {
        Finish(1, "line " + std::to_string(c.line) + ": " + error);
        return false;
    }
    ++next_;
    return true;
}

} // namespace platform::script
