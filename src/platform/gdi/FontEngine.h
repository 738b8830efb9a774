// Scalable fonts through fontconfig and FreeType: finding a face, sizing it,
// and a thread-safe cache of its glyphs as one-bit pictures. Knows nothing of
// device contexts; the GDI text calls stand on it.
//
// The dialog face. The classic dialog font ("MS Sans Serif" 8 points, and any
// face that is not installed) maps to the first installed face of:
//   1. Liberation Sans (package fonts-liberation2) at 11 pixels per em:
//      ascent 10, descent 3, line height 13, average letter width about 6.2;
//   2. DejaVu Sans (package fonts-dejavu-core) at 10 pixels per em: ascent
//      10, descent 3, line height 13, average letter width about 6.1.
// Both were measured against the dialog base units of 6 x 13 pixels: their
// average letter width rounds to 6, a line is at most 13 pixels high, and the
// longest radio-button label, "P -  Phi (Green Speciosity)", still fits the
// 139 pixels its control leaves it (127 pixels in Liberation Sans, 128 in
// DejaVu Sans; DejaVu Sans at 11 pixels needs 149). Character heights asked of a mapped face are
// scaled by the same factor (11 pixels -> the face's size above). When
// neither face is installed, fontconfig's sans-serif choice is used and a
// warning naming the missing packages goes to standard error once; when no
// scalable face exists at all, opening fails with that message.
//
// Glyphs are rendered in monochrome with the font's hinting for one-bit
// output: crisp like the classic look, and every pixel drawn is the text
// colour, so 8-bit displays need no blending against the palette.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::fonts {

// What a caller asks for, in the terms of a logical font.
struct FontRequest {
    std::string face; // family name; empty, unknown or a classic dialog face: the dialog face
    int height = 0;   // > 0: cell height (ascent + descent); < 0: character (em) height;
                      // 0: the dialog font's size. |height| is at most kMaxHeight.
    // 600 and more is bold: the face's bold, outlines made bolder when it has
    // none, or, where one-bit hinting leaves bold stems one pixel wide (small
    // sizes), the regular face with every stroke one pixel wider.
    int weight = 400;
    bool italic = false; // synthesised (slanted) when the face has no italic
};
constexpr int kMaxHeight = 1024;
constexpr int kDialogEm = 11; // the dialog font's em in pixels, before mapping

// Whole-pixel metrics of an opened font.
struct Metrics {
    int ppem = 0;            // pixels per em
    int ascent = 0;          // baseline to the top of the cell
    int descent = 0;         // baseline to the bottom of the cell
    int height = 0;          // ascent + descent: the line height
    int internalLeading = 0; // height - ppem
    int externalLeading = 0; // extra space the face asks for between lines
    int aveCharWidth = 0;    // mean advance of A-Z and a-z, rounded
    int maxCharWidth = 0;    // largest advance of the printable ASCII characters
    int underlineOffset = 1; // rows below the baseline of the underline's top row
    int underlineThickness = 1;
    int strikeoutOffset = 0; // rows above the baseline of the strike-out line's top row
    int weight = 400;        // of the face used (synthesised bold counts as 700)
    bool italic = false;
    std::string family; // the face used
};

// One glyph as horizontal runs of ink, relative to the pen position on the
// baseline (y grows downwards, so a run above the baseline has y < 0).
struct Glyph {
    struct Run {
        std::int16_t y, x0, x1; // pixels x0 .. x1 - 1 of row y
    };
    int advance = 0;
    int left = 0, top = 0, right = 0, bottom = 0; // bounds of the runs (empty when no runs)
    std::vector<Run> runs;
};

// A face at one size. Shared by every logical font that resolves to it and
// never destroyed (workers may be measuring), so references to glyphs stay
// valid for the life of the process. All members are safe on any thread.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const Metrics& GetMetrics() const { return metrics_; }
    // The glyph of a character (the face's missing-glyph box when it has none;
    // control characters below U+0020 have no ink and no advance).
    const Glyph& GlyphOf(char32_t c);
    int Advance(char32_t c) { return GlyphOf(c).advance; }

private:
    friend class Registry;
    Font() = default;
    const Glyph* Load(char32_t c);                 // needs mu_
    std::unique_ptr<Glyph> Render(unsigned index); // the face's glyph index; needs mu_

    std::mutex mu_; // the FreeType face and the map below
    void* face_ = nullptr;
    bool embolden_ = false, oblique_ = false, widen_ = false;
    Metrics metrics_;
    std::array<std::atomic<const Glyph*>, 256> latin_{};
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> others_; // characters the face has
    const Glyph* missing_ = nullptr; // shared by characters from U+0100 the face lacks
    std::vector<std::unique_ptr<Glyph>> owned_;
};

// Resolves a request to a font (the same object for equal requests). Null,
// with *error set (when given), when no face can be found or the request is
// out of range. Any thread.
std::shared_ptr<Font> Open(const FontRequest& request, std::string* error = nullptr);

// Decodes one character of UTF-8 text at *p (not beyond end) and advances
// *p; a byte that does not start a valid sequence stands for itself
// (Latin-1), so no input is lost or read past its end.
char32_t NextChar(const char** p, const char* end);

} // namespace platform::fonts
