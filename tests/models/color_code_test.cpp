// Reading and writing colour codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "models/ColorCode.h"
#include "models/Perceptual.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC defines these macros itself, while Clang is asked through __has_feature. That query sits in
// a nested #if because a preprocessor without __has_feature could not parse the call, even behind
// a defined() test in the same condition.
#define TINTARA_MODELS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(undefined_behavior_sanitizer)
#define TINTARA_MODELS_SANITIZED 1
#endif
#endif

namespace {

// Steps through the cube for the read-back test (odd: every byte value
// appears in every channel); sanitizer builds take larger ones.
#ifdef TINTARA_MODELS_SANITIZED
constexpr std::uint32_t kStride = 127;
#else
// Sharing no factor with 256, the stride takes the low byte through all 256 values before it
// repeats; an even one would never reach an odd red. It must not be a multiple of 61 either, or
// every colour would take the slower hsl() and oklch() path in FormatsReadBack.
constexpr std::uint32_t kStride = 7;
#endif

// The std::string owns its characters, so the result does not depend on the temporary text that
// View() is called on.
std::string Hex(const ColorCodeResult& r) {
    return std::string(FormatColorCode(r.r, r.g, r.b).View());
}

// Every form, with the colour it reads as ("" when it is not read) and where
// reading stops.
TEST(ColorCode, Table) {
    // A non-null hex means that the text must be read, and errorOffset is then ignored. Otherwise
    // errorOffset counts bytes from the start of the text, leading blanks and '#' included.
    struct Case {
        std::string text;
        const char* hex; // nullptr: an error at errorOffset
        std::size_t errorOffset;
    };
    // As a number this is about 7.8e999, beyond the largest double, so the error points at its
    // first digit: offset 4 after "rgb(" and 8 after "rgb(1 2 ". After '#' the same digits are
    // hex, and reading stops at the ninth one.
    const std::string thousandDigits(1000, '7');
    const std::string megabyte(1 << 20, 'x');
    // Halves round up: 50% of 255 is 127.5 and becomes 128, or 80 in hex, while 127.49 becomes 7F.
    // An offset names the first byte that does not fit. In "rgb(1, 2)" that is the closing bracket
    // at 8, where a third value is due, and in "#12" it is the end of the text at 3.
    const Case cases[] = {
        // Hex, with and without '#', alpha ignored, blanks around.
        {"#0a3", "#00AA33", 0},
        {"#0A3F", "#00AA33", 0},
        {"#00A342", "#00A342", 0},
        {"  #00a342\t\n", "#00A342", 0},
        {"#00A34280", "#00A342", 0},
        {"00a342", "#00A342", 0},
        {"abc", "#AABBCC", 0}, // no colour's name, but hex digits
        // rgb(): commas or blanks, numbers or percentages, clamped, rounded.
        {"rgb(255, 0, 0)", "#FF0000", 0},
        {"RGB(255 0 0)", "#FF0000", 0},
        {"rgb( 10 , 20 , 30 )", "#0A141E", 0},
        {"rgb (10 20 30)", "#0A141E", 0},
        {"rgba(1, 2, 3, 0.5)", "#010203", 0},
        {"rgb(1 2 3 / 50%)", "#010203", 0},
        {"rgb(100%, 50%, 0%)", "#FF8000", 0},
        {"rgb(256 -1 100%)", "#FF00FF", 0},
        {"rgb(127.5 127.49 0.5)", "#807F01", 0},
        {"rgb(1e2 2.55E2 +3)", "#64FF03", 0},
        {"rgb(.5 1e-999 none)", "#010000", 0},
        // hsl(): degrees or angle units, clamped saturation and lightness.
        {"hsl(0, 100%, 50%)", "#FF0000", 0},
        {"hsl(120 100% 25%)", "#008000", 0},
        {"hsl(-30 150% 50%)", "#FF0080", 0},
        {"hsl(90deg 100% 50%)", "#80FF00", 0},
        {"hsl(0.5turn 100% 50%)", "#00FFFF", 0},
        {"hsl(200grad 100% 50%)", "#00FFFF", 0},
        {"hsl(3.141592653589793rad 100% 50%)", "#00FFFF", 0},
        {"hsl(720 100% 50%)", "#FF0000", 0},
        {"hsla(240, 100%, 50%, 0.3)", "#0000FF", 0},
        {"hsl(0 0% 200%)", "#FFFFFF", 0},
        {"hsl(1e300turn 100% 50%)", "#FF0000", 0},
        // Named colours, any case, both greys.
        {"red", "#FF0000", 0},
        {"RebeccaPurple", "#663399", 0},
        {"grey", "#808080", 0},
        {"GRAY", "#808080", 0},
        {"LightGoldenrodYellow", "#FAFAD2", 0},
        {" navy ", "#000080", 0},
        {"aliceblue", "#F0F8FF", 0},
        {"yellowgreen", "#9ACD32", 0},
        // The perceptual functions, from published values of sRGB red.
        {"lab(54.29 80.80 69.89)", "#FF0000", 0},
        {"lch(54.29 106.84 40.86)", "#FF0000", 0},
        {"oklab(0.62796 0.22486 0.12585)", "#FF0000", 0},
        {"oklch(0.62796 0.25768 29.2339)", "#FF0000", 0},
        {"oklch(62.796% 64.42% 29.2339deg / 0.5)", "#FF0000", 0},
        {"lab(100% 0 0)", "#FFFFFF", 0},
        {"lab(150 0 0)", "#FFFFFF", 0},
        {"oklch(0.5 -1 0)", "#636363", 0},
        {"oklab(-3 0 0)", "#000000", 0},
        // Out of the sRGB gamut: each channel clamps.
        {"oklch(0.7 0.4 150)", "#00D600", 0},
        {"lab(50 1e300 -1e300)", "#0000FF", 0},
        {"lch(50 1e300 0)", "#FF00FF", 0},
        // Bad input: where reading stops.
        {"", nullptr, 0},
        {"   ", nullptr, 0},
        {"#12", nullptr, 3},
        {"#12345", nullptr, 6},
        {"#123456789", nullptr, 9},
        {"#GGGGGG", nullptr, 1},
        {"12G456", nullptr, 2},
        {"#", nullptr, 1},
        {"purplex", nullptr, 0},
        {"transparent", nullptr, 0},
        {"red blue", nullptr, 4},
        {"rgb(1, 2)", nullptr, 8},
        {"rgb(1 2 3", nullptr, 9},
        {"rgb(1 2 3))", nullptr, 10},
        {"rgb(1 2 3 4)", nullptr, 10},
        {"rgb(1, 2 3)", nullptr, 9},
        {"rgb(1 2 3 /)", nullptr, 11},
        {"rgb(1 2 3) red", nullptr, 11},
        {"rgb()", nullptr, 4},
        {"rgb(1., 2, 3)", nullptr, 5},
        {"rgb(-, 2, 3)", nullptr, 4},
        {"rgb(1px 0 0)", nullptr, 5},
        {"rgb(10deg 0 0)", nullptr, 6},
        {"rgb(a 0 0)", nullptr, 4},
        {"hsl(10% 50% 50%)", nullptr, 6},
        {"lab(1, 2, 3)", nullptr, 5},
        {"foo(1 2 3)", nullptr, 0},
        {"rgb(1e999 0 0)", nullptr, 4},
        {"rgb(" + thousandDigits + " 0 0)", nullptr, 4},
        {"rgb(1 2 " + thousandDigits + ")", nullptr, 8},
        {"#" + thousandDigits, nullptr, 9},
        {megabyte, nullptr, 0},
        {std::string(1 << 20, 'a'), nullptr, 8}, // hex digits, too many
        {"rgb(" + megabyte, nullptr, 4},
        {"rgb(1 2 3" + std::string(1 << 20, ' '), nullptr, 9 + (1 << 20)},
        // Bytes that are not ASCII: the offset of the first one.
        {"\xC3\xA9", nullptr, 0},
        {"#12345\xC3\xA9", nullptr, 6},
        {"#123456\xFF", nullptr, 7},
        {"r\xE9"
         "d",
         nullptr, 0},
        {"rgb(1\xE2\x80\x89"
         "2 3)",
         nullptr, 5},
        {std::string("#FFF\0", 5), nullptr, 4},
    };
    for (const Case& c : cases) {
        // Some rows are a megabyte long, so failure messages show only the first 60 bytes.
        const std::string shown = c.text.size() > 60 ? c.text.substr(0, 60) + "..." : c.text;
        const ColorCodeResult r = ParseColorCode(c.text);
        if (c.hex) {
            // The message tests r.error first, since streaming a null char pointer is undefined.
            EXPECT_TRUE(r.ok) << shown << ": " << (r.error ? r.error : "") << " at "
                              << r.errorOffset;
            EXPECT_EQ(Hex(r), c.hex) << shown;
        } else {
            EXPECT_FALSE(r.ok) << shown;
            EXPECT_EQ(r.errorOffset, c.errorOffset) << shown << ": " << (r.error ? r.error : "");
            // This has to stop the test rather than just record a failure, because strlen on the
            // next line must not be given a null pointer.
            ASSERT_NE(r.error, nullptr) << shown;
            EXPECT_GT(std::strlen(r.error), 0u) << shown;
        }
    }
}

// Different spellings of one colour: percentages against their CSS
// references, angle units, alpha, clamping.
TEST(ColorCode, SameColour) {
    // The percentage rows fix what 100% stands for: 40% equal to 50 makes it 125 for lab's a and
    // b, 50% equal to 75 makes it 150 for lch chroma, and 50% equal to 0.2 makes it 0.4 for oklch
    // chroma.
    const char* pairs[][2] = {
        {"lab(50% 40% -80%)", "lab(50 50 -100)"},
        {"lch(50% 50% 90)", "lch(50 75 90)"},
        {"oklab(50% 25% -25%)", "oklab(0.5 0.1 -0.1)"},
        {"oklch(60% 50% 200)", "oklch(0.6 0.2 200)"},
        {"lch(50 30 -90)", "lch(50 30 270)"},
        {"oklch(0.6 0.1 1turn)", "oklch(0.6 0.1 0)"},
        {"hsl(0.25turn 50% 50%)", "hsl(90 50% 50%)"},
        {"hsl(100grad 50% 50%)", "hsl(90, 50%, 50%)"},
        {"hsl(90 50 50)", "hsl(90 50% 50%)"},
        {"hsl(-30 150% 50%)", "hsl(330 100% 50%)"},
        {"rgb(50% 0% 100%)", "rgb(127.5 0 255)"},
        {"rgb(1 2 3 / 0.5)", "rgb(1 2 3)"},
        {"darkslategrey", "DarkSlateGray"},
        {"#ABC", "#AABBCC"},
    };
    for (const auto& p : pairs) {
        const ColorCodeResult a = ParseColorCode(p[0]);
        const ColorCodeResult b = ParseColorCode(p[1]);
        // Both texts must be read before their bytes are compared; two failed reads could
        // otherwise hold equal values and pass.
        ASSERT_TRUE(a.ok && b.ok) << p[0] << " / " << p[1];
        EXPECT_EQ(a.Packed(), b.Packed()) << p[0] << " / " << p[1];
    }
}

TEST(ColorCode, Formats) {
    struct Case {
        std::uint8_t r, g, b;
        const char* hex;
        const char* rgb;
        const char* hsl;
        const char* oklch;
    };
    // The last row shows a hue just short of a turn: 360 - 60 / 255 is 359.76, written as 359.8.
    // In the row before it, 132 is the largest byte and 28 the smallest, so lightness is 160 /
    // 510, or 31.4%, and saturation 104 / 160, or 65%. A null oklch leaves that form unchecked.
    const Case cases[] = {
        {255, 0, 0, "#FF0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)",
         "oklch(0.62796 0.25768 29.23)"},
        {0, 0, 0, "#000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)", "oklch(0 0 0)"},
        {255, 255, 255, "#FFFFFF", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)", "oklch(1 0 0)"},
        {128, 128, 128, "#808080", "rgb(128, 128, 128)", "hsl(0, 0%, 50.2%)", "oklch(0.59987 0 0)"},
        {0x1C, 0x50, 0x84, "#1C5084", "rgb(28, 80, 132)", "hsl(210, 65%, 31.4%)", nullptr},
        {255, 0, 1, "#FF0001", "rgb(255, 0, 1)", "hsl(359.8, 100%, 50%)", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatColorCode(c.r, c.g, c.b).View(), c.hex);
        EXPECT_EQ(FormatRgbCode(c.r, c.g, c.b).View(), c.rgb);
        EXPECT_EQ(FormatHslCode(c.r, c.g, c.b).View(), c.hsl);
        if (c.oklch) {
            EXPECT_EQ(FormatOklchCode(c.r, c.g, c.b).View(), c.oklch);
        }
    }
}

// What the formatters write reads back as the same bytes: every kStride-th
// colour for the hex and rgb() codes, every 61st of those for hsl() and
// oklch().
TEST(ColorCode, FormatsReadBack) {
    std::uint64_t failures = 0;
    for (std::uint32_t c = 0; c < (1u << 24); c += kStride) {
        // Red is the low byte, matching the layout of Packed(), so the result can be compared with
        // c directly. Blue needs no mask because c stays below 1 << 24.
        const std::uint8_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = c >> 16;
        ColorCodeText texts[4] = {FormatColorCode(r, g, b), FormatRgbCode(r, g, b), {}, {}};
        // n counts the filled entries of texts. It grows to 4 only for multiples of 61, and the
        // loop below must not read past it, as an empty text is not a colour.
        int n = 2;
        if (c % 61 == 0) {
            texts[n++] = FormatHslCode(r, g, b);
            texts[n++] = FormatOklchCode(r, g, b);
        }
        for (int i = 0; i < n; ++i) {
            const ColorCodeResult res = ParseColorCode(texts[i].View());
            if (!res.ok || res.Packed() != c) {
                // Every failure is counted but only the first ten are printed, so a broken
                // formatter does not produce millions of messages. The count is checked after the
                // sweep.
                if (++failures <= 10) {
                    ADD_FAILURE() << texts[i].View() << " read as " << Hex(res) << " for "
                                  << std::hex << c;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0u);
}

} // namespace
