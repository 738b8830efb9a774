/*
 * Converts between UTF-8 bytes and code points, keeping no state between calls. Decode walks the
 * bytes with DecodeOne, which takes at least one byte each time, so the loop ends on any input.
 * Encode hands each code point to Append, which picks the length from its value.
 */
#include "platform/base/Utf8.h"

namespace platform::utf8 {

std::size_t DecodeOne(const char* s, std::size_t n, char32_t* cp) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    unsigned c = p[0];
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    // Lead bytes C0, C1 and F5..FF never start a well-formed character.
    std::size_t len = c >= 0xC2 && c <= 0xDF   ? 2
                      : c >= 0xE0 && c <= 0xEF ? 3
                      : c >= 0xF0 && c <= 0xF4 ? 4
                                               : 0;
    *cp = kReplacement;
    // Checked before any later byte is read, so a cut-off sequence never reads past n: a final E2
    // 82 gives two U+FFFD, one per call.
    if (len == 0 || len > n)
        return 1;
    // Keeps the lead byte's payload bits. For E2 82 AC the mask is 0x0F, leaving 2, and the loop
    // builds 0x82, then 0x20AC.
    char32_t value = c & (0x7Fu >> len);
    for (std::size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 1;
        value = value << 6 | (p[i] & 0x3F);
    }
    // The smallest value that needs each length, indexed by len: E0 80 80 yields 0, below 0x800,
    // and is refused.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kMin[len] || !IsScalar(value))
        return 1; // overlong, surrogate or beyond U+10FFFF
    *cp = value;
    return len;
}

std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        i += DecodeOne(s.data() + i, s.size() - i, &cp);
        out.push_back(cp);
    }
    return out;
}

void Append(std::string& out, char32_t cp) {
    if (!IsScalar(cp))
        cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | cp >> 6));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | cp >> 12));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | cp >> 18));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

std::string Encode(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s)
        Append(out, cp);
    return out;
}

} // namespace platform::utf8
