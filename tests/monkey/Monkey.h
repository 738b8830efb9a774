// The monkey: a seeded stream of random but plausible input (clicks, double
// and right clicks, drags, keys with and without modifiers, typed text,
// display depth changes and waits) sent through the scripted driver to
// whatever top-level windows exist, one event each time a message loop falls
// idle, so modal loops (dialogs, menus, dropped lists) are driven as well.
//
// After every `wait` the run checks that the GDI-object, window and worker
// counts stay within bounds, that every window `dump` lists is a live
// handle, and whatever the caller adds. When the program has no visible
// window left (its main dialog was closed) it is started again.
//
// A run that fails stops at once and reports the seed, the event number and
// the last events as script lines, so it can be replayed. User-interface
// thread.
#pragma once

#include "platform/core/Window.h"
#include "platform/script/Script.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace monkey {

// Under ThreadSanitizer runs are kept a few hundred events long.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

struct Options {
    std::uint64_t seed = 1;
    long events = 1000;
    // Starts (or restarts) the program; returns its main window, or null.
    // The events then run in the application's message loop.
    std::function<HWND()> start;
    // Or: runs the program to its end (a modal main dialog); the events run
    // in its loops, and when it ends it is run again.
    std::function<void()> run;
    // Further checks after every wait: a message naming what is wrong, or empty.
    std::function<std::string()> check;
    // Control ids clicked more often than the others (buttons that open
    // dialogs, ...).
    std::vector<int> favourites;
    std::vector<int> depths = {8, 15, 16, 24, 32};
    int waitTimeoutMs = 10000;
    // Bounds above the counts before the first start.
    int gdiBound = 400;
    int windowBound = 200;
    // Last events kept for the failure report.
    std::size_t history = 40;
};

struct Result {
    bool ok = true;
    long events = 0;     // events carried out
    long waits = 0;      // waits, each followed by the checks
    long restarts = 0;   // starts after the first
    int maxGdi = 0;      // highest GDI-object count seen after a wait
    std::string failure; // "seed S, event N: ..." and the last events
};

// Starts the program, runs the events in the program's message loops and
// returns when they are done or the first check fails. The program's windows
// are left as they are; depth is set back to what it was.
Result Run(const Options& options);

// A command as a line of the script language.
std::string CommandText(const platform::script::Command& c);

// The number of live windows (top-level windows and their descendants).
int LiveWindowCount();

} // namespace monkey
