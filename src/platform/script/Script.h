// The script language of the driver: one command per line.
//
//   depth N                                 set the display depth (1 .. 32)
//   click WIN ID [X Y] [left|right|double]  press and release (default: centre, left)
//   press WIN ID X Y [left|right]
//   move WIN ID X Y
//   release WIN ID X Y [left|right]
//   drag WIN ID X1 Y1 X2 Y2 [STEPS]         press, STEPS moves (default 10), release
//   key [alt+][ctrl+][shift+]NAME           press and release a key
//   type TEXT                               the rest of the line as characters
//   wait                                    until everything is idle
//   dump [WIN]                              one JSON line per window
//   shot WIN [ID] FILE.png                  a screenshot
//   clipboard set TEXT                      the rest of the line onto the clipboard
//   clipboard get                           prints {"clipboard": "..."}
//   screen move X Y                         move the mouse to a screen point
//   screen click X Y [left|right]           press and release at a screen point
//   quit
//
// Words are separated by blanks; a word in double quotes may hold blanks
// (\" and \\ stand for a quote and a backslash inside it). A word starting
// with '#' outside quotes starts a comment that runs to the end of the line,
// except in `type` and `clipboard set`, whose text is everything after the
// one blank that follows the command. Blank lines are ignored; a trailing carriage return
// is dropped. Key names, modifiers and button words ignore case.
#pragma once

#include "platform/base/Types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::script {

enum class Op {
    Depth,
    Click,
    Press,
    Move,
    Release,
    Drag,
    Key,
    Type,
    Wait,
    Dump,
    Shot,
    Quit,
    ClipboardSet,
    ClipboardGet,
    ScreenMove,
    ScreenClick,
};
enum class Button { Left, Right, Double }; // Double: only for click

// A key with the modifiers held while it is pressed.
struct KeyChord {
    UINT vk = 0;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
};

struct Command {
    Op op = Op::Quit;
    int line = 0;          // 1-based line of the script
    std::string window;    // WIN (empty for `dump` of every window and `screen`)
    int id = 0;            // ID
    bool hasPoint = false; // click: X Y given
    POINT pt;              // X Y (screen coordinates for `screen`), or X1 Y1 of a drag
    POINT pt2;             // X2 Y2 of a drag
    int steps = 10;        // drag
    Button button = Button::Left;
    KeyChord key;     // key
    std::string text; // type, clipboard set: the text (UTF-8); shot: the file
    int depth = 0;    // depth
};

struct ParseResult {
    std::vector<Command> commands; // complete only when error is empty
    std::string error;             // "line N: ..." for the first bad line
    int errorLine = 0;
};

// Parses a whole script; any bytes are accepted as input. Stops at the first
// line that is not a valid command.
ParseResult ParseScript(std::string_view text);

// One line (without its line feed). Returns the command, or nullopt with
// *error set (no line prefix) for a bad line; nullopt with an empty *error
// for a blank or comment line.
std::optional<Command> ParseLine(std::string_view line, std::string* error);

// A key name of the language ("a", "7", "tab", "f4", ...) as a virtual key; 0
// when unknown.
UINT KeyFromName(std::string_view name);

} // namespace platform::script
