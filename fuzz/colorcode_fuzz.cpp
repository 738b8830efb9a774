// The colour code reader with any bytes: a colour, or an error whose offset
// lies within the text at the start of a UTF-8 character; and every code the
// program writes reads back into the same bytes.
#include "FuzzInput.h"

#include "models/ColorCode.h"

#include <cstring>
#include <string_view>

namespace {

// True when text is valid UTF-8 (no overlong forms, surrogates or values
// past U+10FFFF).
bool ValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= text.size()) {
                return false;
            }
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        const std::uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += n + 1;
    }
    return true;
}

void CheckReadsBack(const ColorCodeText& text, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    FUZZ_CHECK(text.size > 0 && text.size < sizeof text.text && text.text[text.size] == '\0');
    const ColorCodeResult back = ParseColorCode(text.View());
    if (!back.ok || back.r != r || back.g != g || back.b != b) {
        std::fprintf(stderr, "%s read as %d %d %d\n", text.text, back.r, back.g, back.b);
    }
    FUZZ_CHECK(back.ok && back.r == r && back.g == g && back.b == b);
}

void CheckAllFormats(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    CheckReadsBack(FormatColorCode(r, g, b), r, g, b);
    CheckReadsBack(FormatRgbCode(r, g, b), r, g, b);
    CheckReadsBack(FormatHslCode(r, g, b), r, g, b);
    CheckReadsBack(FormatOklchCode(r, g, b), r, g, b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ColorCodeResult res = ParseColorCode(text);
    if (res.ok) {
        FUZZ_CHECK(res.error == nullptr);
        CheckAllFormats(res.r, res.g, res.b);
    } else {
        FUZZ_CHECK(res.error != nullptr && std::strlen(res.error) > 0);
        FUZZ_CHECK(res.errorOffset <= size);
        // The reader stops at the first character it cannot read: everything
        // before it was read, so it is whole UTF-8 characters and the offset
        // is the start of the next (or of a stray byte, in text that is not
        // UTF-8).
        FUZZ_CHECK(ValidUtf8(text.substr(0, res.errorOffset)));
    }
    // The first three bytes as a colour: its codes read back into it.
    fuzz::Input in(data, size);
    const auto r = in.Read<std::uint8_t>();
    const auto g = in.Read<std::uint8_t>();
    const auto b = in.Read<std::uint8_t>();
    CheckAllFormats(r, g, b);
    return 0;
}
