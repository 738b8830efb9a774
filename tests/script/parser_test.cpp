// The script language: every command, quoting, comments and bad lines.
#include "platform/script/Script.h"

#include "platform/core/Window.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::script;

namespace {

// The names are indexed by the numeric value of Op, so they must stand in the order of the
// enumeration. A new operation needs its name at the matching place, or later ones are mislabelled
// and the last reads past the end.
const char* OpName(Op op) {
    static const char* kNames[] = {"depth", "click", "press",         "move",         "release",
                                   "drag",  "key",   "type",          "wait",         "dump",
                                   "shot",  "quit",  "clipboard set", "clipboard get",
                                   "screen move", "screen click"};
    return kNames[int(op)];
}

// A command as one line of text, so a table can state what each line means.
std::string Describe(const Command& c) {
    std::string s = OpName(c.op);
    // Commands without a window, such as `wait` or a bare `dump`, leave the caption empty and
    // print no brackets.
    if (!c.window.empty())
        s += " [" + c.window + "]";
    switch (c.op) {
    case Op::Depth:
        s += " " + std::to_string(c.depth);
        break;
    case Op::Click:
    case Op::Press:
    case Op::Move:
    case Op::Release:
    case Op::Drag:
        s += " " + std::to_string(c.id);
        // A click may leave out its point. Printing coordinates only when hasPoint is set keeps
        // "no point given" apart from an explicit 0,0.
        if (c.hasPoint)
            s += " " + std::to_string(c.pt.x) + "," + std::to_string(c.pt.y);
        // A drag adds its end point and step count, and a move prints no button because it takes
        // none. `drag Main 3 0 0 40 50` reads back as "drag [Main] 3 0,0 40,50 x10", which shows
        // the default of 10 steps.
        if (c.op == Op::Drag)
            s += " " + std::to_string(c.pt2.x) + "," + std::to_string(c.pt2.y) + " x" +
                 std::to_string(c.steps);
        else if (c.op != Op::Move)
            s += c.button == Button::Left    ? " left"
                 : c.button == Button::Right ? " right"
                                             : " double";
        break;
    case Op::ScreenMove:
    case Op::ScreenClick:
        s += " " + std::to_string(c.pt.x) + "," + std::to_string(c.pt.y);
        // Two names are enough here, as the parser refuses `double` for a screen click.
        if (c.op == Op::ScreenClick)
            s += c.button == Button::Left ? " left" : " right";
        break;
    case Op::Key:
        // Modifiers are printed in the fixed order alt, ctrl, shift, the order the language itself
        // demands: `shift+alt+a` is an unknown key. The key code is decimal, so `key a` and `key
        // A` would both give vk65.
        s += std::string(c.key.alt ? " alt" : "") + (c.key.ctrl ? " ctrl" : "") +
             (c.key.shift ? " shift" : "") + " vk" + std::to_string(c.key.vk);
        break;
    case Op::Type:
    case Op::ClipboardSet:
        // The angle brackets make blanks at either end visible. In `type  two` only the first
        // blank separates the command from its text, so the result is "< two>".
        s += " <" + c.text + ">";
        break;
    case Op::Shot:
        // The id is printed even when the script gives none; it is then 0, as in "shot [Main] 0
        // out.png".
        s += " " + std::to_string(c.id) + " " + c.text;
        break;
    default:
        break;
    }
    return s;
}

// One row of the table. The line is a C string and ends at its first zero byte, so input
// containing such a byte cannot be stated here and is tested through ParseScript instead.
struct Case {
    const char* line;
    const char* expected; // Describe() of the command, "" for nothing, or "error: ..."
};

// Folds the three outcomes of ParseLine into one string: a command, an error, or neither. No
// command and no error means a blank line or a comment. The error has to start out empty, since
// that is what tells the last two apart.
std::string Parse(const char* line) {
    std::string error;
    auto c = ParseLine(line, &error);
    if (c)
        return Describe(*c);
    return error.empty() ? "" : "error: " + error;
}

TEST(ScriptParser, EveryCommandAndEveryBadLine) {
    // Rows are grouped by command, good lines next to the bad ones that resemble them. After a
    // click's control id, a number starts a point, so `7 3` lacks its Y, while a word is taken as
    // the button. Quoting matters beyond blanks: a quoted "1" is no control id, and a quoted
    // command is refused. Command and button words ignore case. A # begins a comment except inside
    // quotes or in the text of `type` and `clipboard set`, which is kept verbatim.
    const Case cases[] = {
        // Blank lines and comments.
        {"", ""},
        {"   \t ", ""},
        {"# a comment", ""},
        {"   # indented comment", ""},
        {"wait # trailing comment", "wait"},
        {"wait\r", "wait"},
        // depth
        {"depth 8", "depth 8"},
        {"DEPTH 32", "depth 32"},
        {"depth 0", "error: depth: bad depth '0' (1 .. 32)"},
        {"depth 33", "error: depth: bad depth '33' (1 .. 32)"},
        {"depth x", "error: depth: bad depth 'x' (1 .. 32)"},
        {"depth", "error: depth: missing N"},
        {"depth 8 9", "error: depth: unexpected '9'"},
        // click
        {"click \"Main Window\" 1000", "click [Main Window] 1000 left"},
        {"click Main 0 5 -6", "click [Main] 0 5,-6 left"},
        {"click Main 7 right", "click [Main] 7 right"},
        {"click Main 7 DOUBLE", "click [Main] 7 double"},
        {"click Main 7 3 4 double", "click [Main] 7 3,4 double"},
        {"click Main 7 3", "error: click: missing Y"},
        {"click Main 7 3 y", "error: click: bad Y 'y'"},
        {"click Main 7 3 4 middle", "error: click: bad button 'middle' (left, right or double)"},
        {"click Main 7 3 4 left 9", "error: click: unexpected '9'"},
        {"click Main", "error: click: missing control id"},
        {"click", "error: click: missing window caption"},
        {"click \"\" 1", "error: click: empty window caption"},
        {"click Main -1", "error: click: bad control id '-1' (0 .. 65535)"},
        {"click Main 65536", "error: click: bad control id '65536' (0 .. 65535)"},
        {"click Main 1 99999999999 0", "error: click: bad X '99999999999'"},
        // quoting
        {"click \"say \\\"hi\\\" \\\\ there\" 1", "click [say \"hi\" \\ there] 1 left"},
        {"click \"a # b\" 1", "click [a # b] 1 left"},
        {"click \"open 1", "error: unterminated quote"},
        {"click \"a\"b 1", "error: a blank must follow a closing quote"},
        {"\"click\" a 1", "error: a command cannot be quoted"},
        {"click Main \"1\"", "error: click: bad control id '1' (0 .. 65535)"},
        // press, move, release
        {"press Main 3 10 20", "press [Main] 3 10,20 left"},
        {"press Main 3 10 20 right", "press [Main] 3 10,20 right"},
        {"press Main 3 10 20 double", "error: press: bad button 'double' (left or right)"},
        {"press Main 3 10", "error: press: missing Y"},
        {"move Main 3 -5 +7", "move [Main] 3 -5,7"},
        {"move Main 3 1 2 left", "error: move: unexpected 'left'"},
        {"release Main 3 1 2 right", "release [Main] 3 1,2 right"},
        // drag
        {"drag Main 3 0 0 40 50", "drag [Main] 3 0,0 40,50 x10"},
        {"drag Main 3 0 0 40 50 200", "drag [Main] 3 0,0 40,50 x200"},
        {"drag Main 3 0 0 40 50 0", "error: drag: bad STEPS '0' (1 .. 1000000)"},
        {"drag Main 3 0 0 40", "error: drag: missing Y2"},
        // key
        {"key a", "key vk65"},
        {"key Z", "key vk90"},
        {"key 7", "key vk55"},
        {"key tab", "key vk9"},
        {"key shift+tab", "key shift vk9"},
        {"key alt+f4", "key alt vk115"},
        {"key alt+ctrl+shift+F12", "key alt ctrl shift vk123"},
        {"key alt+space", "key alt vk32"},
        {"key enter", "key vk13"},
        {"key escape", "key vk27"},
        {"key pageup", "key vk33"},
        {"key pagedown", "key vk34"},
        {"key home", "key vk36"},
        {"key end", "key vk35"},
        {"key backspace", "key vk8"},
        {"key delete", "key vk46"},
        {"key up", "key vk38"},
        {"key f13", "error: key: unknown key 'f13'"},
        {"key f0", "error: key: unknown key 'f0'"},
        {"key f01", "error: key: unknown key 'f01'"},
        {"key shift+alt+a", "error: key: unknown key 'shift+alt+a'"},
        {"key alt+", "error: key: unknown key 'alt+'"},
        {"key", "error: key: missing key name"},
        {"key a b", "error: key: unexpected 'b'"},
        // type: the rest of the line, verbatim
        {"type hello, world", "type <hello, world>"},
        {"type  two # not a comment \"x\"", "type < two # not a comment \"x\">"},
        {"type caf\xC3\xA9", "type <caf\xC3\xA9>"},
        {"type", "error: type: missing TEXT"},
        {"type bad \xC3", "error: type: TEXT is not valid UTF-8"},
        {"type bad \xC0\x80", "error: type: TEXT is not valid UTF-8"},
        {"type bad \xED\xA0\x80", "error: type: TEXT is not valid UTF-8"},
        // clipboard: set takes the rest of the line, verbatim
        {"clipboard set #FF8000 # not a comment", "clipboard set <#FF8000 # not a comment>"},
        {"clipboard set  two", "clipboard set < two>"},
        {"CLIPBOARD SET", "clipboard set <>"},
        {"clipboard get", "clipboard get"},
        {"clipboard get # comment", "clipboard get"},
        {"clipboard get x", "error: clipboard get: unexpected words after it"},
        {"clipboard", "error: clipboard: expected 'set TEXT' or 'get'"},
        {"clipboard put x", "error: clipboard: expected 'set TEXT' or 'get'"},
        {"clipboard set bad \xC3", "error: clipboard set: TEXT is not valid UTF-8"},
        {"key insert", "key vk45"},
        // wait, dump, quit
        {"wait now", "error: wait: unexpected 'now'"},
        {"dump", "dump"},
        {"dump \"Main Window\"", "dump [Main Window]"},
        {"dump a b", "error: dump: unexpected 'b'"},
        {"quit", "quit"},
        {"quit 0", "error: quit: unexpected '0'"},
        // shot
        {"shot Main out.png", "shot [Main] 0 out.png"},
        {"shot Main 12 \"my dir/out.PNG\"", "shot [Main] 12 my dir/out.PNG"},
        {"shot Main 12", "error: shot: file name '12' must end in .png"},
        {"shot Main 12 out.bmp", "error: shot: file name 'out.bmp' must end in .png"},
        {"shot Main \"\"", "error: shot: file name '' must end in .png"},
        {"shot Main x 1.png", "error: shot: bad control id 'x' (0 .. 65535)"},
        {"shot Main", "error: shot: missing FILE.png"},
        {"shot Main 1 a.png b.png", "error: shot: unexpected 'b.png'"},
        // screen: mouse input at screen coordinates
        {"screen move 10 20", "screen move 10,20"},
        {"SCREEN Move -3 0 # comment", "screen move -3,0"},
        {"screen click 5 6", "screen click 5,6 left"},
        {"screen click 5 6 right", "screen click 5,6 right"},
        {"screen click 5 6 double", "error: screen click: bad button 'double' (left or right)"},
        {"screen move 5 6 left", "error: screen move: unexpected 'left'"},
        {"screen move 5", "error: screen move: missing Y"},
        {"screen click x 6", "error: screen click: bad X 'x'"},
        {"screen", "error: screen: expected 'move X Y' or 'click X Y [left|right]'"},
        {"screen \"move\" 1 2", "error: screen: expected 'move X Y' or 'click X Y [left|right]'"},
        {"screen press 1 2", "error: screen: expected 'move X Y' or 'click X Y [left|right]'"},
        // unknown
        {"frobnicate 1 2", "error: unknown command 'frobnicate'"},
        {"\x01\xFF", "error: unknown command '\x01\xFF'"},
    };
    // The rows share one expectation, so the line is added to the message to tell which one
    // failed. The check does not stop the loop, and one run reports the mismatches together.
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.line), c.expected) << "line: " << c.line;
}

TEST(ScriptParser, ScriptsNumberTheirLinesAndStopAtTheFirstBadOne) {
    // Comments and blank lines produce no command but still count, so the three commands carry the
    // numbers 3, 4 and 5. Both line endings are mixed in, and leading blanks before `wait` do no
    // harm.
    ParseResult ok = ParseScript("# tour\r\n\nclick Main 1\r\n  wait\ntype a b\n");
    ASSERT_EQ(ok.error, "");
    ASSERT_EQ(ok.commands.size(), 3u);
    EXPECT_EQ(ok.commands[0].line, 3);
    EXPECT_EQ(ok.commands[1].line, 4);
    EXPECT_EQ(ok.commands[2].line, 5);
    // The text of `type` runs to the end of its line without taking in the newline.
    EXPECT_EQ(ok.commands[2].text, "a b");

    ParseResult bad = ParseScript("wait\n\nclick Main\nbogus\n");
    EXPECT_EQ(bad.error, "line 3: click: missing control id");
    EXPECT_EQ(bad.errorLine, 3);

    // An empty script is valid and simply has nothing to do.
    EXPECT_EQ(ParseScript("").commands.size(), 0u);
    // The explicit length 9 covers "wait", the zero byte and "quit"; without it the view would end
    // after "wait", a valid command. A zero byte neither separates words nor ends the line, so the
    // whole run of bytes is one unknown command. The expected message is put together in pieces
    // because a plain literal would be cut off at the same byte.
    EXPECT_EQ(ParseScript(std::string_view("wait\0quit", 9)).error,
              std::string("line 1: unknown command 'wait") + '\0' + "quit'");
}

} // namespace
