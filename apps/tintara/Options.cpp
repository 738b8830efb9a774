/*
 * Turns the command line into an Options value and builds the help text. ParseOptions walks the
 * words once from left to right and stops at the first one it rejects, so of two mistakes only the
 * earlier is reported. A number passes ParseInt for its form and then a check of its own for its
 * range. Combinations that exclude each other are tested after the walk, so the order of the words
 * does not matter there.
 */
#include "Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A whole decimal integer, nothing before or after it.
bool ParseInt(const char* text, int* value) {
    if (!text || !*text)
        return false;
    // strtol reports overflow through errno but never clears it, so a value left by an earlier
    // call would reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // "12x" stops at the x and "abc" at its first letter, so *end catches both. The int bounds
    // matter where long is wider: 3000000000 fits a 64-bit long but not an int.
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX)
        return false;
    *value = int(v);
    return true;
}

bool SupportedDepth(int depth) {
    return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

} // namespace

// On failure *options keeps what was stored up to then: "--depth 9" returns false with depth
// already 9. Use it only after a true result.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
    *options = Options{};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        const bool hasNext = i + 1 < argc && argv[i + 1];
        if (arg == "--help" || arg == "-h") {
            // The walk goes on after this, so "--help --bogus" is still an error.
            options->help = true;
        } else if (arg == "--version") {
            options->version = true;
        } else if (arg == "--headless") {
            options->headless = true;
            // The script file is optional: a following word that is not an
            // option names it.
            if (hasNext && std::strncmp(argv[i + 1], "--", 2) != 0)
                options->scriptFile = argv[++i];
        } else if (arg == "--script") {
            if (!hasNext) {
                *error = "--script needs a script file";
                return false;
            }
            options->script = true;
            options->scriptFile = argv[++i];
        } else if (arg == "--depth") {
            if (!hasNext) {
                *error = "--depth needs a value (8, 15, 16, 24 or 32)";
                return false;
            }
            const char* value = argv[++i];
            // ParseInt must come first: it stores the depth that SupportedDepth then reads.
            if (!ParseInt(value, &options->depth) || !SupportedDepth(options->depth)) {
                *error = std::string("unsupported depth '") + value + "' (use 8, 15, 16, 24 or 32)";
                return false;
            }
        } else if (arg == "--scale") {
            if (!hasNext) {
                *error = "--scale needs a value (a whole number, 1 or more)";
                return false;
            }
            const char* value = argv[++i];
            // An explicit 0 is refused, which leaves 0 in Options to mean that no scale was given.
            if (!ParseInt(value, &options->scale) || options->scale < 1) {
                *error = std::string("bad scale '") + value + "' (use a whole number, 1 or more)";
                return false;
            }
        } else if (arg.rfind("-", 0) == 0) {
            *error = "unknown option '" + arg + "' (see --help)";
            return false;
        } else {
            *error = "unexpected argument '" + arg + "' (see --help)";
            return false;
        }
    }
    // Both options fill the same scriptFile, and main tests headless first, so --script would
    // otherwise be ignored.
    if (options->headless && options->script) {
        *error = "--headless and --script exclude each other";
        return false;
    }
    return true;
}

std::string UsageText(const char* program) {
    const std::string name = program && *program ? program : "tintara";
    return "Usage: " + name +
           " [options]\n"
           "An interactive colour-model explorer.\n"
           "\n"
           "Options:\n"
           "  --headless [SCRIPT]  run on the off-screen display and carry out the\n"
           "                       script (standard input when no file is given)\n"
           "  --script SCRIPT      carry out the script in the real windows\n"
           "  --depth N            start with a display of N bits per pixel:\n"
           "                       8, 15, 16, 24 or 32 (default 32)\n"
           "  --scale N            show every window pixel as N x N screen pixels\n"
           "                       (default: from the display's density)\n"
           "  --help               print this help and exit\n"
           "  --version            print the version and exit\n"
           "\n"
           "Script commands (one per line): depth, click, press, move, release,\n"
           "drag, key, type, wait, dump, shot, quit. The script ends with status 0\n"
           "at its end, at quit or when the main dialog closes, and with status 1\n"
           "and \"line N: ...\" on standard error at the first line that fails.\n";
}
