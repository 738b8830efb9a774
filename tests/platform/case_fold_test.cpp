// Case folding of single characters for mnemonics and list letters.
#include "platform/base/CaseFold.h"

#include <gtest/gtest.h>

namespace {

TEST(CaseFold, FoldsEveryCaseVariantToOneCharacter) {
    const struct {
        char32_t in, out;
    } cases[] = {
        {U'A', U'a'},
        {U'z', U'z'},
        {U'7', U'7'},
        {U'\u0158', U'\u0159'},
        {U'\u0159', U'\u0159'}, // Ř ř
        {U'\u0178', U'\u00FF'},
        {U'\u00FF', U'\u00FF'}, // Ÿ ÿ
        {U'\u0141', U'\u0142'}, // Ł
        {U'\u03A3', U'\u03C3'},
        {U'\u03C2', U'\u03C3'}, // Σ ς
        {U'\u0416', U'\u0436'},
        {U'\u0401', U'\u0451'},         // Ж Ё
        {U'\u212A', U'k'},              // Kelvin sign
        {U'\u1E9E', U'\u00DF'},         // capital sharp s
        {U'\u01C5', U'\u01C6'},         // title-case Dž
        {U'\U00010400', U'\U00010428'}, // Deseret
        {U'\u0130', U'\u0130'},
        {U'\u0131', U'\u0131'}, // dotted I, dotless i: no simple folding
        {U'\u4E2D', U'\u4E2D'},
        {char32_t(0x110000), char32_t(0x110000)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::FoldCase(c.in), c.out) << std::hex << unsigned(c.in);
    // Characters with the same low byte stay apart.
    EXPECT_FALSE(platform::SameLetter(U'\u0158', U'x'));
    EXPECT_FALSE(platform::SameLetter(U'\u0142', U'B'));
}

} // namespace
