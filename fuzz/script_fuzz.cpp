// The script parser with any bytes: a complete command list or one error
// naming its line, and every parsed value within the language's limits.
#include "FuzzInput.h"
#include "platform/script/Script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace platform::script;

namespace {
bool InCoordRange(POINT p) {
    return p.x >= -1'000'000 && p.x <= 1'000'000 && p.y >= -1'000'000 && p.y <= 1'000'000;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParseResult r = ParseScript(text);
    if (r.error.empty()) {
        FUZZ_CHECK(r.errorLine == 0);
        int line = 0;
        for (const Command& c : r.commands) {
            // Line numbers rise strictly: a line gives at most one command, and a skipped number
            // is a line that gave none.
            FUZZ_CHECK(c.line > line);
            line = c.line;
            switch (c.op) {
            case Op::Depth:
                FUZZ_CHECK(c.depth >= 1 && c.depth <= 32);
                break;
            case Op::Drag:
                // A drag has its own step count and end point, then shares the checks of window,
                // start point and button below.
                FUZZ_CHECK(c.steps >= 1 && c.steps <= 1'000'000 && InCoordRange(c.pt2));
                [[fallthrough]];
            case Op::Press:
            case Op::Move:
            case Op::Release:
                FUZZ_CHECK(InCoordRange(c.pt) && !c.window.empty());
                FUZZ_CHECK(c.button != Button::Double);
                break;
            case Op::Click:
                // The point is checked only when the click has one.
                FUZZ_CHECK(!c.window.empty() && (!c.hasPoint || InCoordRange(c.pt)));
                break;
            case Op::ScreenMove:
            case Op::ScreenClick:
                FUZZ_CHECK(InCoordRange(c.pt) && c.window.empty() && c.button != Button::Double);
                break;
            case Op::Key:
                FUZZ_CHECK(c.key.vk != 0);
                break;
            default:
                break;
            }
        }
    } else {
        FUZZ_CHECK(r.errorLine >= 1);
        // A backward search from position 0 can match only at the start, so this tests for a
        // prefix.
        FUZZ_CHECK(r.error.rfind("line " + std::to_string(r.errorLine) + ": ", 0) == 0);
    }
    // Each line alone parses the same way it did inside the script.
    std::size_t start = 0;
    int lineNo = 0;
    // The <= lets an empty last line be parsed too: in a text of one letter and a newline, lines
    // start at 0 and 2, and 3 ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        ++lineNo;
        std::string error;
        const auto one = ParseLine(text.substr(start, end - start), &error);
        // A line before the failing one may give no command, but then it must give no error
        // either.
        if (r.error.empty() || lineNo < r.errorLine)
            FUZZ_CHECK(one.has_value() || error.empty());
        else if (lineNo == r.errorLine)
            FUZZ_CHECK(!one.has_value() && !error.empty());
        // The whole parse names a single error, so later lines have nothing to be compared with.
        if (lineNo >= r.errorLine && !r.error.empty())
            break;
        start = end + 1;
    }
    // A name longer than nine bytes must give no key.
    FUZZ_CHECK(KeyFromName(text) == 0 || size <= 9);
    return 0;
}
