// Case folding of single characters, for matching mnemonics and list
// letters regardless of case, independent of the process's locale.
#pragma once

namespace platform {

// The simple case folding of a code point: the lower-case form that every
// case variant of the character shares (Ř and ř give ř; Σ, σ and ς give σ).
// Characters without case, and values that are not code points, are
// returned unchanged.
char32_t FoldCase(char32_t c);

// Whether two characters are the same letter apart from case.
inline bool SameLetter(char32_t a, char32_t b) {
    return FoldCase(a) == FoldCase(b);
}

} // namespace platform
