// Reading and writing colour codes.
//
// The reader makes one pass from left to right. Every part of a valid code is
// ASCII, so the first character it cannot read is either ASCII or the first
// byte of a multi-byte character (or a stray byte): its offset is always at a
// character boundary.
#include "models/ColorCode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "models/Perceptual.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Longest number the reader takes, in characters.
constexpr std::size_t kMaxNumberLength = 64;

// Beyond this size an opponent axis or chroma gives the same clamped colour
// in every direction; larger values are scaled down to it, keeping their
// direction, so that the arithmetic stays finite.
constexpr double kMaxOpponent = 1e6;

// Red is in the high byte here, whereas PackedColor keeps it in the low byte, so an entry cannot
// be used as a PackedColor directly.
struct NamedColor {
    const char* name;
    std::uint32_t rgb; // 0xRRGGBB
};

// The CSS named colours, sorted by name for binary search.
constexpr NamedColor kNamedColors[] = {
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"grey", 0x808080},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};
// This checks the number of entries, not their order. A name added out of order would compile, but
// FindName's binary search could then miss it or its neighbours.
static_assert(std::size(kNamedColors) == 148);

// Also the size of FindName's buffer, so a longer name in the table needs a larger value here.
constexpr std::size_t kLongestName = 20; // "lightgoldenrodyellow"

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// The value 0 to 15 of a hex digit in either case, or -1 for another character.
int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
// Changes ASCII capitals only; the bytes of a multi-byte character pass through as they are.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
// Only a is lowered, so b must already be in lower case, as the literals passed by the callers
// are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != b[i]) {
            return false;
        }
    }
    return true;
}

// Looks a word up without regard to case. The result points into the static table, or is null when
// there is no such name.
const NamedColor* FindName(std::string_view word) {
    // Must come before the copy: a longer word would run past the end of the buffer.
    if (word.size() > kLongestName) {
        return nullptr;
    }
    char lower[kLongestName];
    for (std::size_t i = 0; i < word.size(); ++i) {
        lower[i] = Lower(word[i]);
    }
    const std::string_view key(lower, word.size());
    const NamedColor* end = std::end(kNamedColors);
    // lower_bound gives the first name not less than the key, which need not be equal: "grex"
    // stops at "grey". Hence the comparison afterwards.
    const NamedColor* it = std::lower_bound(
        std::begin(kNamedColors), end, key,
        [](const NamedColor& n, std::string_view k) { return std::string_view(n.name) < k; });
    return it != end && std::string_view(it->name) == key ? it : nullptr;
}

// Clamps first, then rounds halves up: 127.5 becomes 128, and 255 becomes 255.5, whose floor still
// fits a byte.
std::uint8_t RoundByte(double v) { // v in 0..255
    return static_cast<std::uint8_t>(std::floor(std::clamp(v, 0.0, 255.0) + 0.5));
}

ColorCodeResult Success(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    ColorCodeResult res;
    res.ok = true;
    res.r = r;
    res.g = g;
    res.b = b;
    return res;
}

// The offset counts characters from the start of the text given to the reader; ok and the channels
// keep their defaults.
ColorCodeResult Failure(std::size_t offset, const char* message) {
    ColorCodeResult res;
    res.errorOffset = offset;
    res.error = message;
    return res;
}

// Unpacks red from the low byte, then green, then blue.
ColorCodeResult FromPacked(PackedColor c) {
    return Success(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// kNone is a plain number; kKeywordNone is the word "none", which counts as zero.
enum class Unit { kNone, kPercent, kDeg, kRad, kGrad, kTurn, kKeywordNone };

// Both positions serve error offsets. unitAt is set only after a number has been read, so for
// "none" it keeps its initial value.
struct Value {
    double number = 0.0;
    Unit unit = Unit::kNone;
    std::size_t at = 0;     // where the value starts
    std::size_t unitAt = 0; // where its unit starts
};

enum class Function { kRgb, kHsl, kLab, kLch, kOklab, kOklch };

// What a value of a function may be.
enum class Kind {
    kNumberOrPercent, // rgb channels, lightness, opponent axes, chroma, alpha
    kHue,             // a number of degrees or an angle
};

// A cursor over one text, used for a single Parse. Parse picks ParseHex or ParseWord by the first
// character, ParseWord goes on to ParseFunction after a "(", and that reads its values through
// ReadValue and ReadNumber. A successful result passes through Finish, which refuses trailing
// text. The text is only viewed, so it must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    ColorCodeResult Parse();

private:
    bool AtEnd() const { return pos_ >= s_.size(); }
    // Gives a zero character at the end, so callers can compare without a bounds check. A zero
    // byte inside the text looks the same, which is why the loops ask AtEnd.
    char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(s_[pos_])) {
            ++pos_;
        }
    }
    // Moves pos_ past the run and returns where it began; when nothing matches, the two are equal.
    std::size_t ScanWhile(bool (*pred)(char)) {
        const std::size_t start = pos_;
        while (!AtEnd() && pred(s_[pos_])) {
            ++pos_;
        }
        return start;
    }
    // Nothing but blanks may follow a complete code.
    ColorCodeResult Finish(ColorCodeResult ok) {
        SkipBlanks();
        if (!AtEnd()) {
            return Failure(pos_, "unexpected text after the colour");
        }
        return ok;
    }

    ColorCodeResult ParseHex(std::size_t start, std::size_t end);
    ColorCodeResult ParseWord();
    ColorCodeResult ParseFunction(Function f);
    // Both readers return false with *error filled in, and the caller passes that error on
    // unchanged.
    bool ReadValue(Kind kind, Value* out, ColorCodeResult* error);
    bool ReadNumber(double* out, ColorCodeResult* error);

    std::string_view s_;
    std::size_t pos_ = 0;
};

ColorCodeResult Reader::Parse() {
    SkipBlanks();
    if (AtEnd()) {
        // Offset 0 is reported even when the text consists of blanks.
        return Failure(0, "empty colour code");
    }
    if (Peek() == '#') {
        ++pos_;
        // Takes any letter, not just a to f, so that "#12g456" is reported as a bad digit at
        // offset 3 and not as a short code with text after it.
        const std::size_t start = ScanWhile([](char c) { return IsLetter(c) || IsDigit(c); });
        return ParseHex(start, pos_);
    }
    if (IsLetter(Peek()) || IsDigit(Peek())) {
        return ParseWord();
    }
    return Failure(pos_, "not a colour code");
}

// Hex digits in s_[start, end): 3, 4, 6 or 8 of them.
ColorCodeResult Reader::ParseHex(std::size_t start, std::size_t end) {
    // Bad digits are looked for before the length is judged, so a mistyped character is named even
    // when the count is wrong too.
    for (std::size_t i = start; i < end; ++i) {
        if (HexValue(s_[i]) < 0) {
            return Failure(i, "not a hex digit");
        }
    }
    const std::size_t n = end - start;
    if (n > 8) {
        // Points at the ninth digit, the first one too many.
        return Failure(start + 8, "too many hex digits");
    }
    if (n != 3 && n != 4 && n != 6 && n != 8) {
        // Points just past the last digit, where another is missing: offset 6 for "#12345".
        return Failure(end, "a hex code has 3, 4, 6 or 8 digits");
    }
    std::uint8_t c[3];
    // Only three channels are taken. A fourth digit or a fourth pair has been checked as hex but
    // does not affect the colour.
    for (int i = 0; i < 3; ++i) {
        if (n <= 4) {
            const int d = HexValue(s_[start + i]);
            // Multiplying by 17 repeats the digit: A is 10, giving 170, which is AA.
            c[i] = std::uint8_t(d * 17);
        } else {
            c[i] = std::uint8_t(HexValue(s_[start + 2 * i]) * 16 + HexValue(s_[start + 2 * i + 1]));
        }
    }
    return Finish(Success(c[0], c[1], c[2]));
}

// A colour name, hex digits without "#", or a function's name.
ColorCodeResult Reader::ParseWord() {
    const std::size_t start = ScanWhile([](char c) { return IsLetter(c) || IsDigit(c); });
    const std::string_view word = s_.substr(start, pos_ - start);
    // Allows blanks between a function's name and its "(". After a plain word they do no harm,
    // since Finish skips blanks as well.
    SkipBlanks();
    if (Peek() == '(') {
        ++pos_;
        struct Name {
            const char* name;
            Function f;
        };
        static constexpr Name kFunctions[] = {
            {"rgb", Function::kRgb},     {"rgba", Function::kRgb},    {"hsl", Function::kHsl},
            {"hsla", Function::kHsl},    {"lab", Function::kLab},     {"lch", Function::kLch},
            {"oklab", Function::kOklab}, {"oklch", Function::kOklch},
        };
        for (const Name& n : kFunctions) {
            if (EqualsIgnoringCase(word, n.name)) {
                return ParseFunction(n.f);
            }
        }
        return Failure(start, "unknown colour function");
    }
    // pos_ may already be beyond some blanks, so the end is computed from the word itself.
    const std::size_t end = start + word.size();
    // The word is not empty, because Parse comes here only at a letter or digit. One that starts
    // with a digit cannot be a name and goes straight to ParseHex.
    if (IsLetter(word[0])) {
        // Names are tried before hex digits: "facade" matches no name and is therefore read as the
        // code FACADE.
        if (const NamedColor* named = FindName(word)) {
            const std::uint32_t v = named->rgb;
            return Finish(Success(v >> 16, (v >> 8) & 0xFF, v & 0xFF));
        }
        if (EqualsIgnoringCase(word, "transparent")) {
            return Failure(start, "transparent has no colour");
        }
        // Decides which error the user gets: "bluish" is an unknown name, while "1z" goes to
        // ParseHex, which points at the z.
        const bool allHex =
            std::all_of(word.begin(), word.end(), [](char c) { return HexValue(c) >= 0; });
        if (!allHex) {
            return Failure(start, "unknown colour name");
        }
    }
    return ParseHex(start, end);
}

// A CSS number at pos_: [+-] digits [. digits] [e [+-] digits], with at
// least one digit before the exponent.
bool Reader::ReadNumber(double* out, ColorCodeResult* error) {
    // The scan runs on the local p; pos_ moves only once the number has been accepted.
    const std::size_t start = pos_;
    std::size_t p = pos_;
    bool negative = false;
    if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) {
        negative = s_[p] == '-';
        ++p;
    }
    const std::size_t body = p;
    std::size_t digits = 0;
    while (p < s_.size() && IsDigit(s_[p])) {
        ++p;
        ++digits;
    }
    // A point counts only when a digit follows, so "1." is read as 1 and the point is left over.
    // ".5" is accepted, as no digit is needed before the point.
    if (p + 1 < s_.size() && s_[p] == '.' && IsDigit(s_[p + 1])) {
        ++p;
        while (p < s_.size() && IsDigit(s_[p])) {
            ++p;
            ++digits;
        }
    }
    if (digits == 0) {
        *error = Failure(start, "expected a number");
        return false;
    }
    bool negativeExponent = false;
    // The exponent is tried with a second index and taken only when it has a digit. In "2em" the
    // number is 2 and "em" remains for ReadValue to judge as a unit.
    if (p < s_.size() && (s_[p] == 'e' || s_[p] == 'E')) {
        std::size_t q = p + 1;
        const bool minus = q < s_.size() && s_[q] == '-';
        if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) {
            ++q;
        }
        if (q < s_.size() && IsDigit(s_[q])) {
            negativeExponent = minus;
            while (q < s_.size() && IsDigit(s_[q])) {
                ++q;
            }
            p = q;
        }
    }
    // The length includes sign, point and exponent.
    if (p - start > kMaxNumberLength) {
        *error = Failure(start, "number too long");
        return false;
    }
    // from_chars takes no '+' and the same digits otherwise; the pattern is
    // already checked.
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(s_.data() + body, s_.data() + p, v);
    // from_chars reports too large and too small with the same error and leaves v alone, so the
    // exponent's sign tells them apart: "1e-999" becomes 0, "1e999" is refused.
    if (ec == std::errc::result_out_of_range && ptr == s_.data() + p && negativeExponent) {
        v = 0.0; // too small for a double: as good as zero
        ec = std::errc();
    }
    if (ec != std::errc() || ptr != s_.data() + p || !std::isfinite(v)) {
        *error = Failure(start, "number out of range");
        return false;
    }
    *out = negative ? -v : v;
    pos_ = p;
    return true;
}

// Reads one value with its unit and checks that the unit suits the kind. The unit must touch the
// number: after "10 deg" the word is left for the caller to deal with.
bool Reader::ReadValue(Kind kind, Value* out, ColorCodeResult* error) {
    out->at = pos_;
    if (IsLetter(Peek())) {
        const std::size_t start = ScanWhile(IsLetter);
        // "none" is accepted for both kinds. With its number 0 and a unit that is neither a
        // percentage nor an angle, Scaled and Degrees treat it as a plain zero.
        if (EqualsIgnoringCase(s_.substr(start, pos_ - start), "none")) {
            out->number = 0.0;
            out->unit = Unit::kKeywordNone;
            return true;
        }
        *error = Failure(start, "expected a number");
        return false;
    }
    if (!ReadNumber(&out->number, error)) {
        return false;
    }
    out->unitAt = pos_;
    out->unit = Unit::kNone;
    if (Peek() == '%') {
        ++pos_;
        out->unit = Unit::kPercent;
    } else if (IsLetter(Peek())) {
        const std::size_t start = ScanWhile(IsLetter);
        const std::string_view unit = s_.substr(start, pos_ - start);
        struct Name {
            const char* name;
            Unit unit;
        };
        static constexpr Name kAngles[] = {
            {"deg", Unit::kDeg}, {"rad", Unit::kRad}, {"grad", Unit::kGrad}, {"turn", Unit::kTurn}};
        bool found = false;
        for (const Name& n : kAngles) {
            if (EqualsIgnoringCase(unit, n.name)) {
                out->unit = n.unit;
                found = true;
            }
        }
        if (!found) {
            *error = Failure(start, "unknown unit");
            return false;
        }
    }
    const bool isAngle = out->unit == Unit::kDeg || out->unit == Unit::kRad ||
                         out->unit == Unit::kGrad || out->unit == Unit::kTurn;
    // These two checks report the unit's position, since the number itself is fine.
    if (kind == Kind::kHue && out->unit == Unit::kPercent) {
        *error = Failure(out->unitAt, "a hue takes no percentage");
        return false;
    }
    if (kind != Kind::kHue && isAngle) {
        *error = Failure(out->unitAt, "only a hue takes an angle");
        return false;
    }
    return true;
}

// A number, or a percentage of the given reference (CSS's 100%).
double Scaled(const Value& v, double hundredPercent) {
    // With a reference of 255, 50% gives 127.5; with 0.4 it gives 0.2. A plain number is returned
    // as it is, whatever the reference.
    return v.unit == Unit::kPercent ? v.number / 100.0 * hundredPercent : v.number;
}

// A hue in degrees, 0 <= h < 360. Whole turns are taken off in the value's
// own unit first, so that a huge number of turns stays exact.
double Degrees(const Value& v) {
    double deg = 0.0;
    switch (v.unit) {
    case Unit::kRad:
        deg = std::fmod(v.number, 2.0 * kPi) * (180.0 / kPi);
        break;
    case Unit::kGrad:
        // 500 grad leaves 100 after the whole turn, which is 90 degrees.
        deg = std::fmod(v.number, 400.0) * 0.9;
        break;
    case Unit::kTurn:
        // 2.25 turns leave 0.25, which is 90 degrees.
        deg = std::fmod(v.number, 1.0) * 360.0;
        break;
    default:
        deg = v.number;
        break;
    }
    deg = std::fmod(deg, 360.0);
    // fmod keeps the sign of its argument, so -90 is still negative here and becomes 270.
    if (deg < 0.0) {
        deg += 360.0;
    }
    // A tiny negative angle plus 360 can round to exactly 360, which must be returned as 0 to stay
    // in the range.
    return deg >= 360.0 ? 0.0 : deg;
}

// Scales (a, b) down to kMaxOpponent along its own direction.
void LimitOpponents(double* a, double* b) {
    const double m = std::max(std::fabs(*a), std::fabs(*b));
    // The larger of the two becomes the limit and the other keeps its ratio: (2e6, 1e6) turns into
    // (1e6, 5e5). Dividing before multiplying keeps huge values from overflowing.
    if (m > kMaxOpponent) {
        *a = *a / m * kMaxOpponent;
        *b = *b / m * kMaxOpponent;
    }
}

// h is in degrees from 0 up to 360; the result has red in the low byte.
PackedColor HslColor(double h, double s, double l) {
    // CSS Color 4's hsl-to-rgb, s and l in 0..1.
    const double a = s * std::min(l, 1.0 - l);
    double c[3];
    const double n[3] = {0.0, 8.0, 4.0};
    // For h = 120, s = 1 and l = 0.5, a is 0.5 and k is 4, 0 and 8. The inner minimum is 1, -3 and
    // 1, the second raised to -1, so the channels are 0, 1 and 0: pure green.
    for (int i = 0; i < 3; ++i) {
        const double k = std::fmod(n[i] + h / 30.0, 12.0);
        c[i] = l - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}));
    }
    return PackedColor(RoundByte(c[0] * 255.0)) | (PackedColor(RoundByte(c[1] * 255.0)) << 8) |
           (PackedColor(RoundByte(c[2] * 255.0)) << 16);
}

// Starts just behind the "(". Reads three values, an optional alpha and the ")", and converts only
// after that, so a syntax error is reported before any colour is computed.
ColorCodeResult Reader::ParseFunction(Function f) {
    const bool hueFirst = f == Function::kHsl;
    const bool hueLast = f == Function::kLch || f == Function::kOklch;
    const Kind order[3] = {
        hueFirst ? Kind::kHue : Kind::kNumberOrPercent,
        Kind::kNumberOrPercent,
        hueLast ? Kind::kHue : Kind::kNumberOrPercent,
    };
    // The other functions take blanks only: a comma in "lab(50, 0, 0)" reaches ReadNumber and
    // gives "expected a number".
    const bool commasAllowed = f == Function::kRgb || f == Function::kHsl;

    Value v[3];
    ColorCodeResult error;
    bool commas = false;
    SkipBlanks();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            SkipBlanks();
            // The separator after the first value settles the style for the rest. "rgb(1, 2 3)"
            // then fails for want of a comma, and "rgb(1 2, 3)" because a number is expected where
            // the comma stands.
            if (i == 1 && commasAllowed && Peek() == ',') {
                commas = true;
            }
            if (commas) {
                if (Peek() != ',') {
                    return Failure(pos_, Peek() == ')' || AtEnd() ? "expected three values"
                                                                  : "expected ','");
                }
                ++pos_;
                SkipBlanks();
            }
        }
        // Catches a list that ends early, as in "rgb(1 2)" or "rgb(1,)", with a clearer message
        // than ReadNumber would give.
        if (Peek() == ')' || AtEnd()) {
            return Failure(pos_, "expected three values");
        }
        if (!ReadValue(order[i], &v[i], &error)) {
            return error;
        }
    }
    SkipBlanks();
    // Alpha follows the style of the values: a comma after commas, otherwise a slash. It is
    // checked for syntax but not for range, and its value is then dropped.
    if ((commas && Peek() == ',') || (!commas && Peek() == '/')) {
        ++pos_;
        SkipBlanks();
        Value alpha;
        if (!ReadValue(Kind::kNumberOrPercent, &alpha, &error)) {
            return error;
        }
        SkipBlanks();
    }
    if (Peek() != ')') {
        return Failure(pos_, AtEnd() ? "expected ')'" : "expected ')' after the values");
    }
    ++pos_;

    switch (f) {
    case Function::kRgb:
        // Values out of range are not errors: RoundByte clamps, so 300 gives 255 and -5 gives 0.
        return Finish(Success(RoundByte(Scaled(v[0], 255.0)), RoundByte(Scaled(v[1], 255.0)),
                              RoundByte(Scaled(v[2], 255.0))));
    case Function::kHsl: {
        // Saturation and lightness: percentages, or plain numbers of percent.
        const double s = std::clamp(v[1].number / 100.0, 0.0, 1.0);
        const double l = std::clamp(v[2].number / 100.0, 0.0, 1.0);
        return Finish(FromPacked(HslColor(Degrees(v[0]), s, l)));
    }
    case Function::kLab:
    case Function::kLch: {
        // Lightness runs from 0 to 100 here, so 50 and 50% mean the same.
        const double l = std::clamp(Scaled(v[0], 100.0), 0.0, 100.0);
        Lab lab{l, 0.0, 0.0};
        if (f == Function::kLab) {
            // 100% stands for 125 on either axis, and a negative percentage gives a negative
            // value.
            lab.a = Scaled(v[1], 125.0);
            lab.b = Scaled(v[2], 125.0);
        } else {
            // A negative chroma counts as 0. The upper limit is applied before LchToLab, so that
            // the conversion gets a finite chroma of bounded size.
            const double c = std::clamp(Scaled(v[1], 150.0), 0.0, kMaxOpponent);
            lab = LchToLab({l, c, Degrees(v[2])});
        }
        LimitOpponents(&lab.a, &lab.b);
        return Finish(FromPacked(ColorFromLinear(LabToLinear(lab))));
    }
    case Function::kOklab:
    case Function::kOklch: {
        // Lightness runs from 0 to 1 here, unlike in lab(): 50% is 0.5, and a plain 50 is clamped
        // to 1.
        const double l = std::clamp(Scaled(v[0], 1.0), 0.0, 1.0);
        Lab lab{l, 0.0, 0.0};
        if (f == Function::kOklab) {
            // 100% stands for 0.4 on the axes, and likewise for the chroma below.
            lab.a = Scaled(v[1], 0.4);
            lab.b = Scaled(v[2], 0.4);
        } else {
            const double c = std::clamp(Scaled(v[1], 0.4), 0.0, kMaxOpponent);
            lab = LchToLab({l, c, Degrees(v[2])});
        }
        LimitOpponents(&lab.a, &lab.b);
        return Finish(FromPacked(ColorFromLinear(OklabToLinear(lab))));
    }
    }
    // The cases above all return, so this is reached only by a value outside the enumeration.
    return Failure(0, "not a colour code");
}

// Appends x with at most the given number of decimals, trailing zeros and a
// lone point dropped, never "-0".
void AppendNumber(ColorCodeText* t, double x, int decimals) {
    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
    // snprintf returns the length it needed even when it had to cut the text, so a number that
    // does not fit is left out whole instead of being written with digits missing.
    if (n <= 0 || n >= int(sizeof buffer)) {
        return;
    }
    // Zeros are dropped only behind a point. Without this test, 100 written with no decimals would
    // shrink to 1.
    if (std::memchr(buffer, '.', std::size_t(n))) {
        while (buffer[n - 1] == '0') {
            --n;
        }
        if (buffer[n - 1] == '.') {
            --n;
        }
    }
    const char* p = buffer;
    // A small negative value such as -0.04 prints as "-0.0" with one decimal and is "-0" by now;
    // the sign is skipped.
    if (n == 2 && buffer[0] == '-' && buffer[1] == '0') {
        ++p;
        --n;
    }
    // One byte is held back for the terminator. Text that does not fit is cut, and size always
    // stays equal to the length before the terminator.
    const std::size_t room = sizeof t->text - 1 - t->size;
    const std::size_t len = std::min(std::size_t(n), room);
    std::memcpy(t->text + t->size, p, len);
    t->size += len;
    t->text[t->size] = '\0';
}

void Append(ColorCodeText* t, const char* s) {
    const std::size_t room = sizeof t->text - 1 - t->size;
    const std::size_t len = std::min(std::strlen(s), room);
    std::memcpy(t->text + t->size, s, len);
    t->size += len;
    t->text[t->size] = '\0';
}

} // namespace

// Each call has its own reader, so no state is carried from one text to the next.
ColorCodeResult ParseColorCode(std::string_view text) {
    return Reader(text).Parse();
}

ColorCodeText FormatColorCode(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    ColorCodeText t;
    const int n = std::snprintf(t.text, sizeof t.text, "#%02X%02X%02X", r, g, b);
    // snprintf's count leaves out the terminator, as size does in the Append functions. The code
    // has a fixed length of 7 characters.
    t.size = std::size_t(n);
    return t;
}

ColorCodeText FormatRgbCode(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    ColorCodeText t;
    const int n = std::snprintf(t.text, sizeof t.text, "rgb(%d, %d, %d)", r, g, b);
    // The longest result, for white, has 18 characters and needs a nineteenth byte for the
    // terminator.
    t.size = std::size_t(n);
    return t;
}

ColorCodeText FormatHslCode(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const double rf = r / 255.0, gf = g / 255.0, bf = b / 255.0;
    const double hi = std::max({rf, gf, bf});
    const double lo = std::min({rf, gf, bf});
    const double l = (hi + lo) / 2.0;
    const double d = hi - lo;
    double h = 0.0, s = 0.0;
    // Greys have no spread between the channels and keep hue and saturation 0, which also avoids
    // dividing by zero. With a spread, l lies strictly between 0 and 1 and the divisor is
    // positive.
    if (d > 0.0) {
        // For 255, 128, 0: d is 1, l is 0.5 and s is 1. Red is highest, so h is 0.50196 sixths of
        // a turn, giving "hsl(30.1, 100%, 50%)".
        s = d / (1.0 - std::fabs(2.0 * l - 1.0));
        // Comparing exactly is sound because hi is a copy of one of the three values.
        if (hi == rf) {
            // When blue exceeds green the quotient is negative; adding 6 brings it into range:
            // -0.5 becomes 5.5, which is 330 degrees.
            h = std::fmod((gf - bf) / d + 6.0, 6.0);
        } else if (hi == gf) {
            h = (bf - rf) / d + 2.0;
        } else {
            h = (rf - gf) / d + 4.0;
        }
        h *= 60.0;
        if (h >= 359.95) { // prints as 360: the same hue as 0
            h = 0.0;
        }
    }
    ColorCodeText t;
    Append(&t, "hsl(");
    AppendNumber(&t, h, 1);
    Append(&t, ", ");
    AppendNumber(&t, s * 100.0, 1);
    Append(&t, "%, ");
    AppendNumber(&t, l * 100.0, 1);
    Append(&t, "%)");
    return t;
}

ColorCodeText FormatOklchCode(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const PackedColor c = PackedColor(r) | (PackedColor(g) << 8) | (PackedColor(b) << 16);
    const PerceptualValues v = PerceptualFromColor(PerceptualModel::kOklch, c);
    // At or below this chroma the colour counts as grey, and chroma and hue are both written as 0
    // in place of the small leftovers of the conversion.
    const bool neutral = v.v[1] <= kOklchNeutralChroma;
    double h = neutral ? 0.0 : v.v[2];
    if (h >= 359.995) { // prints as 360: the same hue as 0
        h = 0.0;
    }
    ColorCodeText t;
    Append(&t, "oklch(");
    // The values are written in the order and with the blanks that ParseFunction expects for
    // oklch: lightness, chroma, hue.
    AppendNumber(&t, v.v[0], 5);
    Append(&t, " ");
    AppendNumber(&t, neutral ? 0.0 : v.v[1], 5);
    Append(&t, " ");
    AppendNumber(&t, h, 2);
    Append(&t, ")");
    return t;
}
