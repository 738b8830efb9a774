/*
 * Turns the text of a driver script into Command records and stops at the first bad line; nothing
 * is executed here. ParseScript cuts the text into lines and hands them to ParseLine, which deals
 * with the verbatim text commands on the raw line first and splits other lines into words. A
 * LineParser then checks those words by position and writes the values into the command. The
 * splitter, the parser and the caller share one error string: no command and an empty string means
 * a line to skip, no command and a message means a bad line.
 */
#include "platform/script/Script.h"

#include "platform/core/Window.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace platform::script {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for a negative char, which bytes of 0x80 and above
    // can be.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The quoted flag outlives the quotes because "5" in quotes is text: ParseInt and ButtonWord
// refuse it, while captions and file names take either form.
struct Word {
    std::string text;
    bool quoted = false;
};

// Splits a line into words; false with *error for an unterminated quote.
bool SplitWords(std::string_view line, std::vector<Word>* words, std::string* error) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        // Tested just where a word begins, so a#b stays one word and a '#' inside quotes is plain
        // text.
        if (line[i] == '#')
            return true; // comment to the end of the line
        Word w;
        if (line[i] == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash before another character is kept, so "C:\tmp" needs no doubling. One
                // right before the last quote escapes it: "dir\" is reported as unterminated.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    c = line[i++];
                w.text += c;
            }
            if (!closed) {
                *error = "unterminated quote";
                return false;
            }
            // Without this test "a"b would quietly become two words.
            if (i < line.size() && !IsBlank(line[i])) {
                *error = "a blank must follow a closing quote";
                return false;
            }
        } else {
            // In a bare word a quote is an ordinary character: a"b is three characters long.
            while (i < line.size() && !IsBlank(line[i]))
                w.text += line[i++];
        }
        words->push_back(std::move(w));
    }
    return true;
}

// Accepts a word that is a decimal number as a whole, with lo and hi included. On failure *out
// keeps its value.
bool ParseInt(const Word& w, long long lo, long long hi, long long* out) {
    if (w.quoted || w.text.empty())
        return false;
    const char* first = w.text.data();
    const char* last = first + w.text.size();
    // from_chars reads a minus sign but no plus sign, so the plus is stepped over here.
    if (*first == '+')
        ++first;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    // ec catches a number too large for long long, ptr catches trailing characters such as the x
    // of 12x.
    if (ec != std::errc() || ptr != last || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// Coordinates are client coordinates; they may lie outside the control (a drag
// beyond it), but far less than the clamp of window rectangles.
constexpr long long kCoordLimit = 1'000'000;

// Decodes character by character; n is the number of continuation bytes that the lead byte
// announces, or -1 for a byte that cannot begin a character.
bool ValidUtf8(std::string_view s) {
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
        // The lead byte and its n followers must all be left, which keeps the loop below inside
        // the string: n = 2 with two bytes left fails.
        if (n < 0 || s.size() - i <= std::size_t(n))
            return false;
        // Keeps the payload bits of the lead byte. For E2 82 AC n is 2, the mask is 0x0F and cp
        // runs 0x2, 0x82, 0x20AC.
        std::uint32_t cp = n == 0 ? c : c & (0x3Fu >> n);
        for (int k = 1; k <= n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // kMin refuses characters written longer than necessary: C0 80 decodes to 0, below the
        // 0x80 that two bytes must reach. Surrogates and values past the Unicode range fail too.
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += std::size_t(n) + 1;
    }
    return true;
}

// Checks the words of one line by index, where word 0 is the command name. The checks return false
// through Fail, so callers chain them with || and the first failure's message survives, as later
// checks are not run. The error string is borrowed and must outlive the parser.
class LineParser {
public:
    LineParser(std::vector<Word> words, std::string* error) : w_(std::move(words)), error_(error) {}

    bool Fail(std::string message) {
        *error_ = std::move(message);
        return false;
    }
    std::size_t Count() const { return w_.size(); }
    // No range check: callers compare with Count() first.
    const Word& At(std::size_t i) const { return w_[i]; }

    bool Window(std::size_t i, Command* c) {
        if (i >= w_.size())
            return Fail(name_ + ": missing window caption");
        // An empty window in a Command means that none was named, as for a dump of all windows, so
        // an empty caption cannot be let through.
        if (w_[i].text.empty())
            return Fail(name_ + ": empty window caption");
        c->window = w_[i].text;
        return true;
    }
    bool Id(std::size_t i, Command* c) {
        long long v = 0;
        if (i >= w_.size())
            return Fail(name_ + ": missing control id");
        if (!ParseInt(w_[i], 0, 65535, &v))
            return Fail(name_ + ": bad control id '" + w_[i].text + "' (0 .. 65535)");
        c->id = int(v);
        return true;
    }
    bool Coord(std::size_t i, const char* what, LONG* out) {
        long long v = 0;
        if (i >= w_.size())
            return Fail(name_ + ": missing " + what);
        if (!ParseInt(w_[i], -kCoordLimit, kCoordLimit, &v))
            return Fail(name_ + ": bad " + what + " '" + w_[i].text + "'");
        *out = LONG(v);
        return true;
    }
    // The caller makes sure word i exists. When the word is left out this is not called and the
    // command keeps its default, the left button.
    bool ButtonWord(std::size_t i, bool allowDouble, Command* c) {
        std::string b = Lower(w_[i].text);
        if (b == "left" && !w_[i].quoted)
            c->button = Button::Left;
        else if (b == "right" && !w_[i].quoted)
            c->button = Button::Right;
        else if (b == "double" && allowDouble && !w_[i].quoted)
            c->button = Button::Double;
        else
            return Fail(name_ + ": bad button '" + w_[i].text + "' (" +
                        (allowDouble ? "left, right or double)" : "left or right)"));
        return true;
    }
    // Comes last, with the index of the first word not yet used, so surplus words are an error
    // instead of being ignored.
    bool NoMore(std::size_t i) {
        if (i < w_.size())
            return Fail(name_ + ": unexpected '" + w_[i].text + "'");
        return true;
    }
    void SetName(std::string name) { name_ = std::move(name); }

private:
    std::vector<Word> w_;
    std::string* error_;
    std::string name_;
};

} // namespace

// The virtual keys of letters and digits equal their upper-case ASCII codes, so "a" gives 0x41 and
// "7" gives 0x37 without a table entry.
UINT KeyFromName(std::string_view name) {
    std::string n = Lower(name);
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z')
        return UINT(std::toupper(static_cast<unsigned char>(n[0])));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return UINT(n[0]);
    static const struct {
        const char* name;
        UINT vk;
    } kNames[] = {{"tab", VK_TAB},        {"enter", VK_RETURN},  {"escape", VK_ESCAPE},
                  {"space", VK_SPACE},    {"up", VK_UP},         {"down", VK_DOWN},
                  {"left", VK_LEFT},      {"right", VK_RIGHT},   {"home", VK_HOME},
                  {"end", VK_END},        {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT},
                  {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"insert", VK_INSERT}};
    for (const auto& k : kNames)
        if (n == k.name)
            return k.vk;
    // A lone "f" was already taken as a letter. "f10" gives v = 10 and VK_F1 + 9; "f13" fails the
    // range and "f01" the test for a leading zero.
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
        int v = 0;
        auto [ptr, ec] = std::from_chars(n.data() + 1, n.data() + n.size(), v);
        if (ec == std::errc() && ptr == n.data() + n.size() && v >= 1 && v <= 12 && n[1] != '0')
            return UINT(VK_F1 + v - 1);
    }
    return 0;
}

std::optional<Command> ParseLine(std::string_view line, std::string* error) {
    std::string scratch;
    // With the scratch string in place, the code below can write *error without testing for null.
    if (!error)
        error = &scratch;
    error->clear();
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);

    // `type` takes the rest of the line verbatim.
    std::size_t start = 0;
    // The first word is found by hand, ahead of SplitWords, which would cut the text at a '#' or
    // refuse an unpaired quote.
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    if (Lower(line.substr(start, end - start)) == "type") {
        Command c;
        c.op = Op::Type;
        // Skips exactly one blank: with two blanks after the command, the text begins with the
        // second.
        if (end < line.size())
            c.text = std::string(line.substr(end + 1));
        if (c.text.empty()) {
            *error = "type: missing TEXT";
            return std::nullopt;
        }
        if (!ValidUtf8(c.text)) {
            *error = "type: TEXT is not valid UTF-8";
            return std::nullopt;
        }
        return c;
    }

    // `clipboard set` takes the rest of the line verbatim too.
    if (Lower(line.substr(start, end - start)) == "clipboard") {
        std::size_t at = end;
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        std::size_t wordEnd = at;
        while (wordEnd < line.size() && !IsBlank(line[wordEnd]))
            ++wordEnd;
        std::string sub = Lower(line.substr(at, wordEnd - at));
        Command c;
        if (sub == "set") {
            c.op = Op::ClipboardSet;
            // Unlike `type`, an empty text is accepted here.
            if (wordEnd < line.size())
                c.text = std::string(line.substr(wordEnd + 1));
            if (!ValidUtf8(c.text)) {
                *error = "clipboard set: TEXT is not valid UTF-8";
                return std::nullopt;
            }
            return c;
        }
        std::size_t rest = wordEnd;
        while (rest < line.size() && IsBlank(line[rest]))
            ++rest;
        if (sub == "get" && (rest == line.size() || line[rest] == '#')) {
            c.op = Op::ClipboardGet;
            return c;
        }
        *error = sub == "get" ? "clipboard get: unexpected words after it"
                              : "clipboard: expected 'set TEXT' or 'get'";
        return std::nullopt;
    }

    std::vector<Word> words;
    if (!SplitWords(line, &words, error))
        return std::nullopt;
    if (words.empty())
        return std::nullopt; // blank or comment
    // A quoted "type" also ends up here, since its first character is the quote and the
    // comparisons above do not match.
    if (words[0].quoted) {
        *error = "a command cannot be quoted";
        return std::nullopt;
    }
    std::string name = Lower(words[0].text);
    // The words now belong to p and must be read through it; the name was copied before the move.
    LineParser p(std::move(words), error);
    p.SetName(name);
    Command c;
    // Captures c by reference and copies it when called, so the fields have to be filled in before
    // done() runs.
    auto done = [&](bool ok) -> std::optional<Command> {
        if (!ok)
            return std::nullopt;
        return c;
    };

    if (name == "depth") {
        c.op = Op::Depth;
        long long v = 0;
        if (p.Count() < 2)
            return done(p.Fail("depth: missing N"));
        if (!ParseInt(p.At(1), 1, 32, &v))
            return done(p.Fail("depth: bad depth '" + p.At(1).text + "' (1 .. 32)"));
        c.depth = int(v);
        return done(p.NoMore(2));
    }
    if (name == "click") {
        c.op = Op::Click;
        if (!p.Window(1, &c) || !p.Id(2, &c))
            return std::nullopt;
        std::size_t i = 3;
        // With four words the last is either a button or a lone X. `click W 7 left` skips this
        // block; `click W 7 5` enters it and fails with a missing Y.
        if (p.Count() >= 5 || (p.Count() == 4 && Lower(p.At(3).text) != "left" &&
                               Lower(p.At(3).text) != "right" && Lower(p.At(3).text) != "double")) {
            if (!p.Coord(3, "X", &c.pt.x) || !p.Coord(4, "Y", &c.pt.y))
                return std::nullopt;
            c.hasPoint = true;
            i = 5;
        }
        if (i < p.Count() && !p.ButtonWord(i++, true, &c))
            return std::nullopt;
        return done(p.NoMore(i));
    }
    if (name == "press" || name == "release" || name == "move") {
        c.op = name == "press" ? Op::Press : name == "release" ? Op::Release : Op::Move;
        c.hasPoint = true;
        if (!p.Window(1, &c) || !p.Id(2, &c) || !p.Coord(3, "X", &c.pt.x) ||
            !p.Coord(4, "Y", &c.pt.y))
            return std::nullopt;
        std::size_t i = 5;
        // A move takes no button, so a word after its Y is left for NoMore to report.
        if (c.op != Op::Move && i < p.Count() && !p.ButtonWord(i++, false, &c))
            return std::nullopt;
        return done(p.NoMore(i));
    }
    if (name == "screen") {
        std::string sub = p.Count() >= 2 && !p.At(1).quoted ? Lower(p.At(1).text) : "";
        if (sub != "move" && sub != "click")
            return done(p.Fail("screen: expected 'move X Y' or 'click X Y [left|right]'"));
        p.SetName("screen " + sub);
        c.op = sub == "move" ? Op::ScreenMove : Op::ScreenClick;
        c.hasPoint = true;
        if (!p.Coord(2, "X", &c.pt.x) || !p.Coord(3, "Y", &c.pt.y))
            return std::nullopt;
        std::size_t i = 4;
        if (c.op == Op::ScreenClick && i < p.Count() && !p.ButtonWord(i++, false, &c))
            return std::nullopt;
        return done(p.NoMore(i));
    }
    if (name == "drag") {
        c.op = Op::Drag;
        c.hasPoint = true;
        if (!p.Window(1, &c) || !p.Id(2, &c) || !p.Coord(3, "X1", &c.pt.x) ||
            !p.Coord(4, "Y1", &c.pt.y) || !p.Coord(5, "X2", &c.pt2.x) ||
            !p.Coord(6, "Y2", &c.pt2.y))
            return std::nullopt;
        std::size_t i = 7;
        if (i < p.Count()) {
            long long v = 0;
            // Without this word the command keeps the default of 10 steps.
            if (!ParseInt(p.At(i), 1, 1'000'000, &v))
                return done(p.Fail("drag: bad STEPS '" + p.At(i).text + "' (1 .. 1000000)"));
            c.steps = int(v);
            ++i;
        }
        return done(p.NoMore(i));
    }
    if (name == "key") {
        c.op = Op::Key;
        if (p.Count() < 2)
            return done(p.Fail("key: missing key name"));
        std::string k = Lower(p.At(1).text);
        for (;;) {
            // Prefixes come off in the fixed order alt, ctrl, shift. In ctrl+alt+x the ctrl is
            // removed, alt+x stays, and KeyFromName does not know it. A pass either shortens k or
            // leaves the loop, so it ends.
            if (k.rfind("alt+", 0) == 0 && !c.key.alt && !c.key.ctrl && !c.key.shift) {
                c.key.alt = true;
                k.erase(0, 4);
            } else if (k.rfind("ctrl+", 0) == 0 && !c.key.ctrl && !c.key.shift) {
                c.key.ctrl = true;
                k.erase(0, 5);
            } else if (k.rfind("shift+", 0) == 0 && !c.key.shift) {
                c.key.shift = true;
                k.erase(0, 6);
            } else {
                break;
            }
        }
        c.key.vk = KeyFromName(k);
        if (c.key.vk == 0)
            return done(p.Fail("key: unknown key '" + p.At(1).text + "'"));
        return done(p.NoMore(2));
    }
    if (name == "wait") {
        c.op = Op::Wait;
        return done(p.NoMore(1));
    }
    if (name == "quit") {
        c.op = Op::Quit;
        return done(p.NoMore(1));
    }
    if (name == "dump") {
        c.op = Op::Dump;
        if (p.Count() >= 2 && !p.Window(1, &c))
            return std::nullopt;
        return done(p.NoMore(p.Count() >= 2 ? 2 : 1));
    }
    if (name == "shot") {
        c.op = Op::Shot;
        if (!p.Window(1, &c))
            return std::nullopt;
        std::size_t fileAt = 2;
        // Four or more words mean that an id precedes the file. Hence `shot W a.png extra` is
        // reported as a bad control id, not as a surplus word.
        if (p.Count() >= 4) {
            if (!p.Id(2, &c))
                return std::nullopt;
            fileAt = 3;
        }
        if (fileAt >= p.Count())
            return done(p.Fail("shot: missing FILE.png"));
        c.text = p.At(fileAt).text;
        std::string lower = Lower(c.text);
        // The length test refuses a bare ".png". The ending is compared in lower case, but c.text
        // keeps the spelling given.
        if (lower.size() <= 4 || lower.compare(lower.size() - 4, 4, ".png") != 0)
            return done(p.Fail("shot: file name '" + c.text + "' must end in .png"));
        return done(p.NoMore(fileAt + 1));
    }
    *error = "unknown command '" + p.At(0).text + "'";
    return std::nullopt;
}

ParseResult ParseScript(std::string_view text) {
    ParseResult r;
    int lineNo = 0;
    std::size_t pos = 0;
    // The <= lets the text after a final line feed count as one more line, which is empty and
    // therefore skipped.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        ++lineNo;
        std::string error;
        if (auto c = ParseLine(line, &error)) {
            c->line = lineNo;
            r.commands.push_back(std::move(*c));
        } else if (!error.empty()) {
            // Commands from the lines before stay in r.commands, so callers must look at the error
            // before using them.
            r.errorLine = lineNo;
            r.error = "line " + std::to_string(lineNo) + ": " + error;
            return r;
        }
        if (nl == std::string_view::npos)
            break;
        pos = nl + 1;
    }
    return r;
}

} // namespace platform::script
