/*
 * Checks the UTF-8 decoder and encoder against literal bytes and against each other. Decoding must
 * give one U+FFFD for each rejected byte, not one for each bad sequence, and then go on with the
 * next byte. The last test turns every scalar value into bytes and back in a single string.
 */
#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

namespace {

using platform::utf8::Decode;
using platform::utf8::Encode;

TEST(Utf8, DecodesWellFormedTextAndReplacesEachBadByte) {
    struct Row {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // Some literals are split after a hex escape because a following letter from a to f would be
    // read as part of it.
    const Row rows[] = {
        {"ascii", "Az~", U"Az~"},
        {"two to four bytes", "\xC5\x98\xE2\x82\xAC\xF0\x9F\x8E\xA8", U"\u0158\u20AC\U0001F3A8"},
        {"the ends of each length", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
         U"\u007F\u0080\u07FF\u0800\uFFFF\U0010FFFF"},
        {"stray continuation",
         "a\x80"
         "b",
         U"a\uFFFDb"},
        {"overlong", "\xC0\x80\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead bytes that start nothing", "\xC1\xF5\xFF", U"\uFFFD\uFFFD\uFFFD"},
        {"broken sequence keeps what follows",
         "\xE2\x82"
         "A",
         U"\uFFFD\uFFFDA"},
        {"truncated at the end", "x\xF0\x9F\x8E", U"x\uFFFD\uFFFD\uFFFD"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Decode(row.bytes), row.expected) << row.name;
}

TEST(Utf8, EncodesScalarValuesAndReplacesTheRest) {
    EXPECT_EQ(Encode(U"\u0158\u20AC\U0001F3A8"), "\xC5\x98\xE2\x82\xAC\xF0\x9F\x8E\xA8");
    // A surrogate and a value past U+10FFFF each come out as EF BF BD, the bytes of U+FFFD.
    EXPECT_EQ(Encode(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // Every scalar value survives a round trip.
    std::u32string all;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp)
        if (platform::utf8::IsScalar(cp))
            all.push_back(cp);
    EXPECT_EQ(Decode(Encode(all)), all);
}

} // namespace
