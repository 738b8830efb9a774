// Colour codes as people type and paste them: hex, the CSS colour functions
// and the CSS named colours, read into an RGB byte triple; and the codes the
// program writes.
//
// Pure functions: no state, no allocation, callable from any thread at the
// same time. Reading takes time linear in the length of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "models/ColorModels.h"

// The outcome of ParseColorCode: either a colour (ok) or where and why the
// text could not be read.
struct ColorCodeResult {
    bool ok = false;
    std::uint8_t r = 0, g = 0, b = 0;
    // On failure: the byte offset of the first character that could not be
    // read, from 0 to the text's length (the end, when something is missing).
    // Always at the start of a UTF-8 character.
    std::size_t errorOffset = 0;
    // On failure: a short message in static storage ("unknown colour name").
    const char* error = nullptr;

    PackedColor Packed() const {
        return PackedColor(r) | (PackedColor(g) << 8) | (PackedColor(b) << 16);
    }
};

// Reads a colour code. Letters in any case; blanks (space, tab, line breaks)
// allowed around the code and between its parts:
//   #RGB  #RRGGBB  #RGBA  #RRGGBBAA, and the same without the #
//   rgb(R, G, B)  rgb(R G B)        R, G, B numbers 0..255 or percentages
//   hsl(H, S%, L%)  hsl(H S% L%)    H a number of degrees or an angle with a
//                                   unit: deg, rad, grad, turn
//   lab(L a b)  lch(L C H)  oklab(L a b)  oklch(L C H), percentages allowed:
//                                   lab L 100% = 100, a and b 100% = 125;
//                                   lch C 100% = 150; oklab and oklch L
//                                   100% = 1; a, b and C 100% = 0.4
//   the 148 CSS named colours, grey and gray spelt either way
// An alpha part is read and ignored: four or eight hex digits, a fourth
// value after a comma (rgba(), hsla(), or rgb() and hsl() with commas) or
// after "/" in the space-separated forms. The keyword "none" stands for 0 in
// any value. "transparent" is not read: it has no colour of its own.
//
// Values follow CSS: each clamps to its range (RGB channels to 0..255;
// saturation, lightness and alpha to 0..100%; lab and lch L to 0..100, oklab
// and oklch L to 0..1; chroma below zero to zero; hue goes round the circle).
// Lab, LCh, OKLab and OKLCH colours outside the sRGB gamut clamp each sRGB
// channel. Every result rounds to the nearest byte.
//
// Numbers are CSS numbers (an optional sign, digits, an optional fraction and
// exponent) of at most 64 characters.
ColorCodeResult ParseColorCode(std::string_view text);

// Text of a colour code, in a fixed buffer.
struct ColorCodeText {
    char text[48] = {};
    std::size_t size = 0;

    std::string_view View() const { return {text, size}; }
};

// "#RRGGBB", upper-case hex digits.
ColorCodeText FormatColorCode(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// "rgb(R, G, B)".
ColorCodeText FormatRgbCode(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// "hsl(H, S%, L%)", each with at most one decimal (trailing zeros dropped):
// "hsl(210, 64.6%, 31.4%)". Hue 0 and saturation 0 for greys.
ColorCodeText FormatHslCode(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// "oklch(L C H)": L and C with at most five decimals, H in degrees with at
// most two (trailing zeros dropped): "oklch(0.62796 0.25768 29.23)". Chroma
// and hue 0 for greys. (Four decimals do not read back into the same bytes
// for some bright saturated colours, where one byte near 0 in a channel is a
// change of about 1e-4 in L.)
// All three read back with ParseColorCode into the same bytes.
ColorCodeText FormatOklchCode(std::uint8_t r, std::uint8_t g, std::uint8_t b);
