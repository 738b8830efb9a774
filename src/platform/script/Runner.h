// Runs a script inside the program's own message loops.
//
// The runner carries out one command each time a message loop falls idle
// (through the pump's idle hook, platform/core/Pump.h), so the windows handle
// each command's input before the next command runs, and a command that
// opens a modal dialog does not block the script: the dialog's loop carries
// it on. A drag takes one turn per event. `wait` lets the loops run until no worker thread runs
// either, up to the driver's wait timeout.
//
// The script ends at its end or at `quit` (status 0), or at the first command
// that cannot be carried out (status 1, with "line N: ..." written to the
// error stream). When it ends the runner posts WM_QUIT with the status, so
// the application's loop (or Run's) ends. When the program ends first (the
// application closes its main window and calls ProgramEnded), the script
// ends with status 0.
//
// User-interface thread.
#pragma once

#include "platform/core/Pump.h"
#include "platform/script/Driver.h"
#include "platform/script/Script.h"

#include <chrono>
#include <ostream>
#include <string_view>
#include <vector>

namespace platform::script {

class Runner {
public:
    // The script is parsed at once; a script that does not parse runs no
    // command and ends with status 1 and the parser's message when started.
    Runner(std::string_view script, Driver& driver, std::ostream& err);
    ~Runner(); // uninstalls

    // Installs the idle hook (the hook it replaces still runs first).
    void Install();
    void Uninstall();

    // Installs, runs the message loop until the script ends, uninstalls, and
    // returns the status.
    int Run();

    // The application ended the program (closed its main dialog).
    void ProgramEnded();

    bool Finished() const { return finished_; }
    int Status() const { return status_; }
    const std::string& Error() const { return error_; }

private:
    bool OnIdle();
    void Finish(int status, std::string error);

    std::vector<Command> commands_;
    std::string parseError_;
    Driver& driver_;
    std::ostream& err_;
    IdleHook previous_;
    bool installed_ = false;
    bool running_ = false; // a command is being carried out
    bool finished_ = false;
    bool waiting_ = false;  // inside `wait`
    bool dragging_ = false; // inside `drag`, one event per turn
    Driver::DragState drag_;
    std::chrono::steady_clock::time_point waitDeadline_;
    std::size_t next_ = 0;
    int status_ = 0;
    std::string error_;
};

} // namespace platform::script
