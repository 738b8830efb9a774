#pragma once
// UTF-8 text as code points: the one decoder and encoder the platform's text
// paths share. Bytes that do not form a character (a stray continuation byte,
// a truncated or overlong sequence, a surrogate, a value above U+10FFFF) read
// as U+FFFD, one for each byte that cannot start a character, so a reader
// never skips valid text that follows a bad byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// True for a Unicode scalar value (not a surrogate, not above U+10FFFF).
constexpr bool IsScalar(char32_t cp) {
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// Reads the character that starts at s[0] (n > 0 bytes available) into *cp
// and returns how many bytes it takes: 1 to 4, and 1 with U+FFFD for a byte
// that does not start a well-formed character.
std::size_t DecodeOne(const char* s, std::size_t n, char32_t* cp);

std::u32string Decode(std::string_view s);

// Appends cp as UTF-8; anything that is not a scalar value as U+FFFD.
void Append(std::string& out, char32_t cp);

std::string Encode(std::u32string_view s);

} // namespace platform::utf8
