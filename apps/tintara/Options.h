// The program's command line.
#pragma once

#include <string>

// What --version prints.
inline constexpr const char* kProgramVersion = "Tintara 1.0";

struct Options {
    bool help = false;
    bool version = false;
    // --headless [SCRIPT]: the off-screen display, driven by the script (from
    // standard input when no file is given).
    bool headless = false;
    // --script FILE: the real windows, driven by the script.
    bool script = false;
    std::string scriptFile; // empty: standard input
    // --depth N: the display depth the program starts with.
    int depth = 32;
    // --scale N: how many screen pixels a window pixel takes (a window
    // backend's concern); 0 until given: chosen from the display's density.
    int scale = 0;
};

// Parses argv[1..argc-1]. Returns false with *error set (one line, naming the
// offending argument) for an unknown option, a missing or bad value or a
// stray argument.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// The text --help prints.
std::string UsageText(const char* program);
