// Fonts, measurement, DrawText layout, text drawing under clips, colours and
// depths, embossed text, and the fit of every dialog text in its control.
// No test compares glyph pixels with a stored picture: they differ between
// FreeType versions. Layout is checked through measurement and through where
// ink lands.
#include "support/GdiTest.h"

#include "platform/gdi/FontEngine.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace gdisupport;
using namespace platform;

namespace {

// Exercises text measurement, layout and drawing through the GDI-style calls, mostly on small
// in-memory canvases and in a few tests on real windows. Extent and Metrics supply the font's own
// numbers, and the expected widths, heights and positions are largely worked out from those, so
// they hold for whatever dialog face is loaded. InkBox and Snapshot then turn drawn pixels into
// bounds or vectors that can be compared with those expectations. Tests that select a font of
// their own put the old one back before deleting it, because a font still held by a context
// refuses to be deleted.
class GdiText : public GdiTest {};

constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// The size starts at -1 so that a call which fails without writing cannot pass for the zero width
// of an empty string. The length goes in as a byte count, so UTF-8 text is measured by its bytes,
// not its characters.
SIZE Extent(HDC dc, const std::string& s) {
    SIZE size{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32(dc, s.c_str(), int(s.size()), &size)) << s;
    return size;
}

// EXPECT is used because gtest's ASSERT macros compile only in functions that return void; a
// failed call is reported and the caller carries on with whatever is returned.
TEXTMETRIC Metrics(HDC dc) {
    TEXTMETRIC tm;
    EXPECT_TRUE(GetTextMetrics(dc, &tm));
    return tm;
}

// The bounds of every pixel that is not the background (empty when none).
RECT InkBox(const MemCanvas& c, std::uint32_t background) {
    // The box starts inside out, left and top at the far edges and right and bottom at 0, so the
    // first inked pixel sets all four sides through min and max.
    RECT r{c.w, c.h, 0, 0};
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.At(x, y) != background) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                // Right and bottom are exclusive, as in any RECT: a single inked pixel at (3, 5)
                // gives {3, 5, 4, 6}, one wide and one high.
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    // Without ink, right is still 0 and left still c.w, so the zero rectangle comes back; callers
    // test for "nothing drawn" by comparing right with 0.
    return r.right > r.left ? r : RECT{};
}

// Each pixel of a canvas, for comparing two drawings.
std::vector<std::uint32_t> Snapshot(const MemCanvas& c) {
    // Pixels go in row by row, so (x, y) sits at y * w + x. Two snapshots are comparable only when
    // the canvases have the same size.
    std::vector<std::uint32_t> px;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            px.push_back(c.At(x, y));
    return px;
}

// A memory context on a fresh canvas, white text on black, transparent.
struct TextCanvas : MemCanvas {
    // White on black lets InkBox(c, kBlack) find the text. TRANSPARENT matters because a new
    // context is OPAQUE with a white background colour, which would fill the whole text cell with
    // what looks like ink.
    TextCanvas(int w, int h) : MemCanvas(w, h, RGB(0, 0, 0)) {
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
    }
};

// --- Fonts and measurement ------------------------------------------------------

TEST_F(GdiText, TheDialogFontFitsTheBaseUnits) {
    // One pixel is enough for a canvas that is only measured on; the selected font decides the
    // numbers, not the bitmap.
    MemCanvas c(1, 1);
    TEXTMETRIC tm = Metrics(c.dc);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Both divisions in the base unit formula round down, so a quotient s.cx / 26 of 11 or 12
    // gives 6: (11 + 1) / 2 and (12 + 1) / 2. The extent may therefore lie anywhere from 286 to
    // 337.
    SIZE s = Extent(c.dc, alphabet);
    // The dialog base units are (extent / 26 + 1) / 2 and tmHeight.
    EXPECT_EQ((s.cx / 26 + 1) / 2, 6) << "alphabet extent " << s.cx;
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    EXPECT_LE(tm.tmHeight, 13);
    EXPECT_GE(tm.tmHeight, 12);
    // The height of an extent is the full cell height of the font, whichever letters the string
    // holds.
    EXPECT_EQ(s.cy, tm.tmHeight);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmInternalLeading, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
}

TEST_F(GdiText, ExtentsAddUpAndGrowWithTheText) {
    MemCanvas c(1, 1);
    // An empty string is valid input and measures 0 wide, unlike the null pointer further down,
    // which fails even with a count of 0.
    EXPECT_EQ(Extent(c.dc, "").cx, 0);
    // Starting at 0 makes the first string prove that a lone "i" has a width at all; after that
    // each string extends the one before it and must come out wider.
    int previous = 0;
    for (const char* s : {"i", "ii", "iii", "iiiW", "iiiW W"}) {
        int w = Extent(c.dc, s).cx;
        EXPECT_GT(w, previous) << s;
        previous = w;
    }
    // No kerning: a string is as wide as its parts.
    for (auto [a, b] : {std::pair{"AV", "To"}, std::pair{"Show ", "Sphere"}})
        EXPECT_EQ(Extent(c.dc, std::string(a) + b).cx, Extent(c.dc, a).cx + Extent(c.dc, b).cx);
    // Shows that the dialog font is proportional; the monospace test below relies on the same pair
    // of letters to tell faces apart.
    EXPECT_GT(Extent(c.dc, "W").cx, Extent(c.dc, "i").cx);
    // Counts are bytes; control characters take no room; a two-byte UTF-8
    // character is one glyph, a stray byte one glyph of its own.
    SIZE s;
    // Three of the six bytes are counted, so the function must stop at the count and not run on to
    // the terminating zero.
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, "abcdef", 3, &s));
    EXPECT_EQ(s.cx, Extent(c.dc, "abc").cx);
    EXPECT_EQ(Extent(c.dc, "a\tb\n").cx, Extent(c.dc, "ab").cx);
    EXPECT_EQ(Extent(c.dc, "\xC3\xA9").cx, Extent(c.dc, "e").cx); // é
    // A lead byte without its continuation byte must still take up room, so damaged text stays
    // visible and is not dropped.
    EXPECT_GT(Extent(c.dc, "\xC3").cx, 0);
    // A count of -1 is an error here, whereas DrawText takes -1 to mean "up to the terminating
    // zero".
    EXPECT_FALSE(GetTextExtentPoint32(c.dc, "abc", -1, &s));
    EXPECT_FALSE(GetTextExtentPoint32(c.dc, nullptr, 0, &s));
    EXPECT_FALSE(GetTextExtentPoint32(c.dc, "abc", 3, nullptr));
}

TEST_F(GdiText, LogicalFontsChooseSizeWeightAndFace) {
    MemCanvas c(1, 1);
    const std::string text = "Adjust Properties";
    // The width in the dialog font is the yardstick for the "wider" column of the table.
    const int regular = Extent(c.dc, text).cx;
    // One font request with the limits its realised font must keep. Heights are an inclusive range
    // because the exact cell height depends on the face and its hinting.
    struct Case {
        const char* name;
        LOGFONT lf;
        int minHeight, maxHeight; // tmHeight
        bool wider;               // than the dialog font
        LONG weight;
    };
    auto lf = [](LONG height, LONG weight, const char* face) {
        LOGFONT f;
        f.lfHeight = height;
        f.lfWeight = weight;
        // Copies at most LF_FACESIZE - 1 bytes, so the last byte of the name field is not written
        // here.
        std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
        return f;
    };
    // The sign of the height picks its meaning: a negative value is the em height, a positive one
    // the whole cell, and 0 the default size. An em of 24 thus gives a cell of 26 to 30 pixels,
    // while a cell height of 20 must come out no taller than 20.
    const Case cases[] = {
        {"dialog face by name", lf(-11, FW_NORMAL, "MS Sans Serif"), 12, 13, false, FW_NORMAL},
        {"unknown face", lf(0, FW_NORMAL, "No Such Face 42"), 12, 13, false, FW_NORMAL},
        {"bold", lf(-11, FW_BOLD, "MS Sans Serif"), 12, 13, true, FW_BOLD},
        {"em height 24", lf(-24, FW_NORMAL, ""), 26, 30, true, FW_NORMAL},
        {"cell height 20", lf(20, FW_NORMAL, ""), 18, 20, true, FW_NORMAL},
        {"cell height 1", lf(1, FW_NORMAL, ""), 1, 3, false, FW_NORMAL},
    };
    for (const Case& k : cases) {
        HFONT font = CreateFontIndirect(&k.lf);
        ASSERT_NE(font, nullptr) << k.name;
        // The old font is kept because the new one has to be selected out again before it can be
        // deleted.
        HGDIOBJ old = SelectObject(c.dc, font);
        TEXTMETRIC tm = Metrics(c.dc);
        EXPECT_GE(tm.tmHeight, k.minHeight) << k.name;
        EXPECT_LE(tm.tmHeight, k.maxHeight) << k.name;
        EXPECT_EQ(tm.tmWeight, k.weight) << k.name;
        // Has to be measured while the font is still selected; the same call after the restore
        // would give the regular width.
        int w = Extent(c.dc, text).cx;
        // "Not wider" accepts equal widths as well as smaller ones: the dialog face asked for by
        // name measures the same as the default, and the font of cell height 1 measures less.
        if (k.wider)
            EXPECT_GT(w, regular) << k.name;
        else
            EXPECT_LE(w, regular) << k.name;
        // With the font still in the context, DeleteObject would return FALSE and the next check
        // would fail.
        SelectObject(c.dc, old);
        EXPECT_TRUE(DeleteObject(font));
    }
    // CreateFont is CreateFontIndirect with the fields spelt out.
    HFONT italic = CreateFont(-11, 0, 0, 0, FW_NORMAL, TRUE, TRUE, FALSE, 0, 0, 0, 0, 0, "Arial");
    ASSERT_NE(italic, nullptr);
    LOGFONT back;
    // GetObject returns the number of bytes it copied, so a full LOGFONT is the sign of success.
    // It gives back the font as requested, here the height of -11, not the cell height that was
    // realised.
    EXPECT_EQ(GetObject(italic, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lfHeight, -11);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_EQ(back.lfUnderline, 1);
    EXPECT_STREQ(back.lfFaceName, "Arial");
    HGDIOBJ old = SelectObject(c.dc, italic);
    // The metrics must carry the style flags of the selected font too, not just the stored
    // LOGFONT.
    TEXTMETRIC tm = Metrics(c.dc);
    EXPECT_EQ(tm.tmItalic, 1);
    EXPECT_EQ(tm.tmUnderlined, 1);
    SelectObject(c.dc, old);
    EXPECT_TRUE(DeleteObject(italic));
}

// Characters the face lacks all show one missing-glyph box, kept once: the
// glyph cache grows only with characters the face has, whatever a text holds.
TEST_F(GdiText, CharactersTheFaceLacksShareOneMissingGlyph) {
    // Asks the font engine directly, since the sharing of glyphs cannot be seen through the GDI
    // calls.
    auto font = platform::fonts::Open(platform::fonts::FontRequest{});
    ASSERT_NE(font, nullptr);
    // The glyph is kept by reference and the checks compare addresses, not contents. Two equal
    // boxes stored separately would fail, and so would a cache that moves its glyphs when another
    // is looked up.
    const platform::fonts::Glyph& missing = font->GlyphOf(0x10FFFD); // private use: in no face
    EXPECT_EQ(&font->GlyphOf(0xF0000), &missing);
    EXPECT_EQ(&font->GlyphOf(0x3FFFD), &missing);
    EXPECT_GT(missing.advance, 0) << "the box is shown";
    EXPECT_FALSE(missing.runs.empty());
    // Without a character that the face does have, an engine that answers the missing glyph for
    // everything would pass this test.
    EXPECT_NE(&font->GlyphOf(0x100), &missing) << "A with macron is in every dialog face";
}

// An installed face other than the dialog face is found by its name in any
// letter case; a name no family has falls back to the dialog face, also
// after installed faces were asked for.
TEST_F(GdiText, InstalledFacesAreFoundByNameInAnyCase) {
    MemCanvas c(1, 1);
    // Whether the font of a face name sets "iiii" as wide as "WWWW".
    auto monospaced = [&](const char* face) {
        HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, face);
        // Creating a font works for unknown names as well, so a non-null handle says nothing about
        // whether the face was found; the widths below have to decide that.
        EXPECT_NE(font, nullptr) << face;
        HGDIOBJ old = SelectObject(c.dc, font);
        // In a proportional face four i's are much narrower than four W's, so equal widths mean
        // that a fixed-pitch face was really loaded.
        const bool mono = Extent(c.dc, "iiii").cx == Extent(c.dc, "WWWW").cx;
        SelectObject(c.dc, old);
        DeleteObject(font);
        return mono;
    };
    // Holds the first of the candidate faces that turns out to be installed; once it is set, the
    // loop stops creating fonts.
    const char* mono = nullptr;
    for (const char* face : {"Liberation Mono", "DejaVu Sans Mono"})
        if (!mono && monospaced(face))
            mono = face;
    // Which faces exist depends on the machine, so having neither skips the test and does not fail
    // it.
    if (!mono)
        GTEST_SKIP() << "no monospaced face installed";
    std::string lower = mono, upper = mono;
    // The cast to unsigned char is required: std::tolower and std::toupper are undefined for
    // negative values other than EOF, which a plain char may hold.
    for (char& ch : lower)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (char& ch : upper)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(monospaced(lower.c_str()));
    EXPECT_TRUE(monospaced(upper.c_str()));
    // "Liberation Mon" is a real family name short of its last letter, so it catches a lookup that
    // accepts prefixes. An empty name asks for no family and must give the proportional dialog
    // face.
    for (const char* face : {"Liberation Mon", "No Such Mono 7", ""})
        EXPECT_FALSE(monospaced(face)) << face;
}

TEST_F(GdiText, StockFontsAndTheDefaultFontOfEveryContext) {
    MemCanvas c(1, 1);
    HGDIOBJ gui = GetStockObject(DEFAULT_GUI_FONT);
    HGDIOBJ system = GetStockObject(SYSTEM_FONT);
    // The two stock fonts must be different objects, or the SelectObject checks below could not
    // tell them apart.
    ASSERT_TRUE(gui && system && gui != system);
    LOGFONT lf;
    ASSERT_EQ(GetObject(gui, sizeof lf, &lf), int(sizeof lf));
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(lf.lfHeight, -11);
    // Four bytes cannot hold a LOGFONT, so nothing is reported as copied.
    EXPECT_EQ(GetObject(gui, 4, &lf), 0) << "too small a buffer";
    // Every context starts with the dialog font; SelectObject hands it back.
    EXPECT_EQ(SelectObject(c.dc, system), gui);
    // The system font is bold and the dialog font is not, so the weight shows which of them the
    // context is using.
    EXPECT_EQ(Metrics(c.dc).tmWeight, FW_BOLD);
    EXPECT_EQ(SelectObject(c.dc, gui), system);
    // Deleting reports success yet must leave the font usable: it is still selected here, and the
    // next line measures with it.
    EXPECT_TRUE(DeleteObject(gui)) << "deleting a stock object is harmless";
    EXPECT_EQ(Metrics(c.dc).tmWeight, FW_NORMAL);
}

TEST_F(GdiText, FontsAreCountedAndStaleHandlesFailCleanly) {
    // Counts are compared with this starting value and not with zero, because other fonts, such as
    // stock ones, may be alive already.
    const int fonts = GdiLiveCount(GdiKind::Font);
    LOGFONT lf;
    lf.lfHeight = -15;
    HFONT font = CreateFontIndirect(&lf);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GdiLiveCount(GdiKind::Font), fonts + 1);
    {
        // The canvas lives in an inner scope so that the context and its saved states are gone
        // before the font is deleted for good.
        MemCanvas c(4, 4);
        HGDIOBJ old = SelectObject(c.dc, font);
        EXPECT_FALSE(DeleteObject(font)) << "selected into a context";
        // The state is saved while the font is selected, so the saved copy becomes a second holder
        // of it.
        int saved = SaveDC(c.dc);
        // Now the context itself uses the old font and the saved state is the one remaining
        // holder, which must be enough to refuse the deletion.
        SelectObject(c.dc, old);
        EXPECT_FALSE(DeleteObject(font)) << "held by a saved state";
        EXPECT_TRUE(RestoreDC(c.dc, saved));
        // An em height of 15 needs a cell of at least 15 pixels, while the dialog font has at most
        // 13, so the metrics prove which font came back.
        EXPECT_GE(Metrics(c.dc).tmHeight, 15) << "the saved font is back";
        // SelectObject returns the font it replaces, which confirms the restored handle and frees
        // the font for deletion.
        EXPECT_EQ(SelectObject(c.dc, old), font);
    }
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GdiLiveCount(GdiKind::Font), fonts);
    // The handle is stale from here on: a second delete, GetObject and SelectObject must each fail
    // by return value.
    EXPECT_FALSE(DeleteObject(font));
    LOGFONT out;
    EXPECT_EQ(GetObject(font, sizeof out, &out), 0);
    MemCanvas c(4, 4);
    EXPECT_EQ(SelectObject(c.dc, font), nullptr);

    // Bad arguments make nothing.
    const int total = GdiLiveTotal();
    EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
    // Two heights far too large, one of each sign, and the two weights just outside the range 0 to
    // 1000.
    for (auto [height, weight] :
         {std::pair{5000, 400}, std::pair{-5000, 400}, std::pair{-11, -1}, std::pair{-11, 1001}}) {
        LOGFONT bad;
        bad.lfHeight = height;
        bad.lfWeight = weight;
        EXPECT_EQ(CreateFontIndirect(&bad), nullptr) << height << " " << weight;
    }
    // A face name that fills all 32 bytes without a terminating zero.
    LOGFONT full;
    // Creating the font must stop at the end of the field, since no terminator within it marks
    // where the name ends.
    std::memset(full.lfFaceName, 'x', LF_FACESIZE);
    HFONT unterminated = CreateFontIndirect(&full);
    EXPECT_NE(unterminated, nullptr);
    EXPECT_TRUE(DeleteObject(unterminated));
    EXPECT_EQ(GdiLiveTotal(), total);
}

TEST_F(GdiText, StaleContextsAndDestroyedWindowsFail) {
    HDC screen = GetDC(nullptr);
    // The context is created and deleted on purpose, to leave a handle value that no longer names
    // anything.
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(DeleteDC(dc));
    SIZE s;
    TEXTMETRIC tm;
    RECT r{0, 0, 50, 50};
    // Each call reports failure with its own value. The colour calls need CLR_INVALID because 0 is
    // black, and the alignment calls need GDI_ERROR because 0 is TA_LEFT | TA_TOP, both valid
    // answers.
    EXPECT_FALSE(TextOut(dc, 0, 0, "a", 1));
    EXPECT_EQ(DrawText(dc, "a", 1, &r, 0), 0);
    // DT_CALCRECT draws nothing but still needs the context for its font, so it fails as well.
    EXPECT_EQ(DrawText(dc, "a", 1, &r, DT_CALCRECT), 0);
    EXPECT_FALSE(GetTextExtentPoint32(dc, "a", 1, &s));
    EXPECT_FALSE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(GetTextColor(dc), CLR_INVALID);
    EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(GetBkColor(dc), CLR_INVALID);
    EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
    EXPECT_EQ(GetBkMode(dc), 0);
    EXPECT_EQ(SetTextAlign(dc, TA_BASELINE), GDI_ERROR);
    EXPECT_EQ(GetTextAlign(dc), GDI_ERROR);
    EXPECT_FALSE(DrawState(dc, nullptr, nullptr, LPARAM("a"), 0, 0, 0, 0, 0, DST_TEXT));

    // A context whose window is gone still measures, but draws nothing.
    HWND top = MakeTop(0, 0, 50, 50);
    // The context is taken before the window goes, so it outlives its window but keeps its font.
    // That is why measuring goes on working while TextOut, DrawText and DrawState have no surface
    // to draw on.
    HDC wdc = GetDC(top);
    DestroyWindow(top);
    EXPECT_TRUE(GetTextExtentPoint32(wdc, "a", 1, &s));
    EXPECT_FALSE(TextOut(wdc, 0, 0, "a", 1));
    EXPECT_EQ(DrawText(wdc, "a", 1, &r, 0), 0);
    EXPECT_FALSE(DrawState(wdc, nullptr, nullptr, LPARAM("a"), 0, 0, 0, 0, 0, DST_TEXT));
    // The context must still be released, and the call must succeed although the window handle is
    // dead.
    EXPECT_EQ(ReleaseDC(top, wdc), 1);

    // Bad arguments on a good context.
    MemCanvas c(4, 4);
    EXPECT_FALSE(TextOut(c.dc, 0, 0, nullptr, 0));
    EXPECT_FALSE(TextOut(c.dc, 0, 0, "a", -1));
    // A count of -1 means "up to the terminating zero" for DrawText; other negative counts are
    // errors.
    EXPECT_EQ(DrawText(c.dc, "a", -2, &r, 0), 0);
    EXPECT_EQ(DrawText(c.dc, nullptr, 1, &r, 0), 0);
    EXPECT_EQ(DrawText(c.dc, "a", 1, nullptr, 0), 0);
    // 3 is neither TRANSPARENT nor OPAQUE. The call returns 0, and the next line checks that the
    // mode kept its initial value.
    EXPECT_EQ(SetBkMode(c.dc, 3), 0);
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_FALSE(GetTextMetrics(c.dc, nullptr));
    // The text travels in the LPARAM, so 0 is a null string here.
    EXPECT_FALSE(DrawState(c.dc, nullptr, nullptr, 0, 0, 0, 0, 0, 0, DST_TEXT));
}

TEST_F(GdiText, TextStateIsSavedAndRestoredWithTheContext) {
    MemCanvas c(4, 4);
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(c.dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_EQ(GetTextAlign(c.dc), UINT(TA_LEFT | TA_TOP));
    int saved = SaveDC(c.dc);
    // Every setter returns the value it replaces, which doubles as a check of the defaults read
    // above.
    EXPECT_EQ(SetTextColor(c.dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkColor(c.dc, RGB(4, 5, 6)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(c.dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetTextAlign(c.dc, TA_BASELINE | TA_CENTER), UINT(TA_LEFT | TA_TOP));
    EXPECT_EQ(GetTextColor(c.dc), RGB(1, 2, 3));
    // One restore must bring back both colours, the background mode and the alignment together.
    EXPECT_TRUE(RestoreDC(c.dc, saved));
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(c.dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_EQ(GetTextAlign(c.dc), UINT(TA_LEFT | TA_TOP));
}

// --- DrawText layout --------------------------------------------------------------

TEST_F(GdiText, DrawTextMeasuresLinesAsTheFlagsSay) {
    MemCanvas c(1, 1);
    // Every expected height is a line count times this cell height, so no extra spacing between
    // lines is allowed for.
    const int h = Metrics(c.dc).tmHeight;
    auto width = [&](const char* s) { return int(Extent(c.dc, s).cx); };
    const int narrow = width("Values Units") - 1; // "Values Units" does not fit on one line
    // One text and format with the number of lines and the width of the widest line that
    // DT_CALCRECT must report.
    struct Case {
        const char* text;
        UINT format;
        int rectWidth;
        int lines;
        int calcWidth;
    };
    // A CR LF pair, a lone CR and a lone LF each end one line, so "a\r\nbb\rccc\n\nd" gives a, bb,
    // ccc, an empty line and d: five. DT_SINGLELINE overrides word break and gives line feeds no
    // width. The blank at a wrap is not measured, but blanks inside a line or at the end of the
    // text are. With room for "Phong" the last word is still "Background", which sets the width
    // although it exceeds the rectangle.
    const Case cases[] = {
        {"Values", 0, 200, 1, width("Values")},
        {"", 0, 200, 0, 0},
        {"R\ne\nd", 0, 200, 3, width("R")},
        {"R\ne\nd\n", 0, 200, 3, width("R")}, // a final line feed adds no line
        {"a\r\nbb\rccc\n\nd", 0, 200, 5, width("ccc")},
        {"R\ne\nd", DT_SINGLELINE, 200, 1, width("Red")},
        {"Values Units", 0, narrow, 1, width("Values Units")}, // no word break asked
        {"Values Units", DT_WORDBREAK, narrow, 2, width("Values")},
        {"Values  Units Angles", DT_WORDBREAK, width("Values  Units"), 2, width("Values  Units")},
        {"Values Units", DT_WORDBREAK | DT_SINGLELINE, narrow, 1, width("Values Units")},
        {"Normalized", DT_WORDBREAK, 10, 1, width("Normalized")}, // a long word stays whole
        {"Phong Highlight\nBackground", DT_WORDBREAK, width("Phong"), 3, width("Background")},
        {"B l u e ", DT_WORDBREAK, 500, 1, width("B l u e ")}, // trailing blanks stay
        {"&Close", 0, 200, 1, width("Close")},
        {"&&Close", 0, 200, 1, width("&Close")},
        {"&Close", DT_NOPREFIX, 200, 1, width("&Close")},
        {"Close&", 0, 200, 1, width("Close")},
    };
    for (const Case& k : cases) {
        // A corner away from (0, 0) shows that measuring keeps left and top and moves only right
        // and bottom.
        RECT r{10, 20, 10 + k.rectWidth, 500};
        int height = DrawText(c.dc, k.text, -1, &r, k.format | DT_CALCRECT);
        EXPECT_EQ(height, k.lines * h) << '"' << k.text << '"';
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 20);
        EXPECT_EQ(r.right - r.left, k.calcWidth) << '"' << k.text << '"';
        EXPECT_EQ(r.bottom - r.top, k.lines * h) << '"' << k.text << '"';
    }
    // A count cuts the text.
    RECT r{0, 0, 200, 200};
    // The first three bytes are "R\ne", which makes two lines.
    EXPECT_EQ(DrawText(c.dc, "R\ne\nd", 3, &r, DT_CALCRECT), 2 * h);
}

TEST_F(GdiText, DrawTextPlacesLinesInTheRectangle) {
    const RECT rect{20, 10, 140, 60};
    struct Case {
        UINT format;
        const char* text;
    };
    const Case cases[] = {
        {DT_LEFT, "Values"},
        {DT_CENTER, "Values"},
        {DT_RIGHT, "Values"},
        {DT_SINGLELINE | DT_VCENTER | DT_CENTER, "Values"},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, "Values"},
        {DT_CENTER, "V\na\nl"},
        {DT_WORDBREAK | DT_RIGHT, "Adjust Properties Sphere View"},
    };
    for (const Case& k : cases) {
        TextCanvas c(160, 80);
        const TEXTMETRIC tm = Metrics(c.dc);
        // The text is laid out twice, on separate copies of the rectangle: once with DT_CALCRECT
        // for the size of the block, once to draw it.
        RECT calc = rect;
        int height = DrawText(c.dc, k.text, -1, &calc, k.format | DT_CALCRECT);
        RECT r = rect;
        int result = DrawText(c.dc, k.text, -1, &r, k.format);
        EXPECT_EQ(r.left, rect.left); // drawing leaves the rectangle alone
        EXPECT_EQ(r.bottom, rect.bottom);
        RECT ink = InkBox(c, kBlack);
        // Fatal, because an empty ink box would make the position checks below meaningless.
        ASSERT_GT(ink.right, ink.left) << k.text;
        // Where the block of lines (calcWidth x height) should be.
        int blockW = calc.right - calc.left, rectW = rect.right - rect.left;
        int top = rect.top, left = rect.left;
        if (k.format & DT_CENTER)
            left += (rectW - blockW) / 2;
        else if (k.format & DT_RIGHT)
            left += rectW - blockW;
        // Vertical placement counts only together with DT_SINGLELINE. With a 13-pixel font in the
        // 50-pixel rectangle, centring gives 10 + (50 - 13) / 2 = 28 and bottom alignment 60 - 13
        // = 47.
        if ((k.format & DT_SINGLELINE) && (k.format & DT_VCENTER))
            top += (rect.bottom - rect.top - tm.tmHeight) / 2;
        else if ((k.format & DT_SINGLELINE) && (k.format & DT_BOTTOM))
            top = rect.bottom - tm.tmHeight;
        // For DT_VCENTER and DT_BOTTOM the result runs from the top of the rectangle to the bottom
        // of the text, not just over the text: 18 + 13 = 31 in the centred example, and the full
        // 50 at the bottom.
        EXPECT_EQ(result, (k.format & (DT_VCENTER | DT_BOTTOM)) ? top - rect.top + height : height)
            << k.text;
        // Ink lies inside the block, give or take a pixel of side bearing.
        EXPECT_GE(ink.left, left - 1) << k.text;
        EXPECT_LE(ink.left, left + 2) << k.text;
        EXPECT_LE(ink.right, left + blockW + 1) << k.text;
        EXPECT_GE(ink.right, left + blockW - 3) << k.text;
        EXPECT_GE(ink.top, top) << k.text;
        // Ink starts below the cell's top by about the internal leading, the room kept for
        // accents; two more pixels allow for letters shorter than the ascent.
        EXPECT_LE(ink.top, top + tm.tmInternalLeading + 2) << k.text;
        EXPECT_LE(ink.bottom, top + height) << k.text;
    }
}

TEST_F(GdiText, PrefixesUnderlineTheirLetterAndDoubleAmpersandsAreLiteral) {
    // Two canvases of the same size receive the same word at the same place, so a pixel-by-pixel
    // difference isolates the underline.
    TextCanvas plain(100, 20), prefixed(100, 20);
    RECT r{5, 2, 95, 18};
    DrawText(plain.dc, "Exit", -1, &r, 0);
    DrawText(prefixed.dc, "E&xit", -1, &r, 0);
    const TEXTMETRIC tm = Metrics(plain.dc);
    // The x's columns follow from the widths of the text before it and up to its end, which works
    // because extents add up without kerning.
    const int x0 = 5 + Extent(plain.dc, "E").cx, x1 = 5 + Extent(plain.dc, "Ex").cx;
    // The only difference is the underline: below the baseline, under the x
    // and covering its whole advance.
    std::set<int> columns;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            if (plain.At(x, y) != prefixed.At(x, y)) {
                // The prefix may only add ink; a differing pixel that is not white would mean a
                // letter had changed or moved.
                EXPECT_EQ(prefixed.At(x, y), kWhite);
                EXPECT_GE(y, 2 + tm.tmAscent) << "underline above the baseline";
                EXPECT_LT(y, 2 + tm.tmHeight);
                EXPECT_GE(x, x0);
                EXPECT_LT(x, x1);
                columns.insert(x);
            }
    // Columns are kept in a set, so an underline more than one row thick still counts each column
    // once. The total must equal the advance of the x, with no gaps.
    EXPECT_EQ(int(columns.size()), x1 - x0);

    // "&&" draws as one "&", the same pixels as DT_NOPREFIX with one "&".
    TextCanvas doubled(100, 20), literal(100, 20);
    DrawText(doubled.dc, "A&&B", -1, &r, 0);
    DrawText(literal.dc, "A&B", -1, &r, DT_NOPREFIX);
    EXPECT_EQ(Snapshot(doubled), Snapshot(literal));
    // Two blank canvases would compare equal as well, so this makes sure that something was drawn.
    EXPECT_NE(InkBox(literal, kBlack).right, 0);
}

// --- Drawing ---------------------------------------------------------------------

TEST_F(GdiText, BoldShowsAndUnderlineAndStrikeOutSpanTheText) {
    // A summary of one drawing, reduced to row counts so that weights and line styles can be
    // compared without a stored picture.
    struct Ink {
        int total = 0;
        std::vector<int> rows;     // inked pixels per row
        std::vector<int> fullRows; // rows inked in every column of the advance
    };
    // Draws the same 17 bytes at (2, 2) in the default size with the given style, on a canvas wide
    // enough for the bold version too.
    auto inkOf = [](LONG weight, BYTE underline, BYTE strikeOut) {
        TextCanvas c(120, 20);
        LOGFONT lf;
        lf.lfWeight = weight;
        lf.lfUnderline = underline;
        lf.lfStrikeOut = strikeOut;
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(c.dc, font);
        TextOut(c.dc, 2, 2, "Adjust Properties", 17);
        // Measured with the styled font still selected, since bold text has a different advance.
        const int width = Extent(c.dc, "Adjust Properties").cx;
        Ink ink;
        for (int y = 0; y < c.h; ++y) {
            int n = 0;
            // Assumes the row is full and lets a blank column inside [2, 2 + width) clear it;
            // columns outside the advance do not count.
            bool full = true;
            for (int x = 0; x < c.w; ++x) {
                bool on = c.At(x, y) == kWhite;
                n += on;
                if (x >= 2 && x < 2 + width)
                    full = full && on;
            }
            ink.total += n;
            ink.rows.push_back(n);
            if (full)
                ink.fullRows.push_back(y);
        }
        SelectObject(c.dc, old);
        DeleteObject(font);
        return ink;
    };
    const Ink plain = inkOf(FW_NORMAL, 0, 0);
    // The gaps between letters keep a row of plain text from being full, so a full row in the
    // later drawings must be an underline or a strike-out.
    EXPECT_TRUE(plain.fullRows.empty());
    // Strokes of bold text are visibly heavier, not just spaced wider.
    EXPECT_GT(inkOf(FW_BOLD, 0, 0).total, plain.total * 13 / 10);
    // One underline row across the whole text; the letters are untouched
    // (the row may run through descenders, which it then covers).
    const Ink lined = inkOf(FW_NORMAL, 1, 0);
    // Fatal, because fullRows[0] is read in the loop below.
    ASSERT_EQ(lined.fullRows.size(), 1u) << "one underline row across the whole text";
    for (int y = 0; y < int(lined.rows.size()); ++y) {
        // The underline row itself is left out, as its count covers the whole advance; the other
        // rows must match the plain drawing exactly.
        if (y != lined.fullRows[0]) {
            EXPECT_EQ(lined.rows[y], plain.rows[y]) << "row " << y;
        }
    }
    const Ink both = inkOf(FW_NORMAL, 1, 1);
    EXPECT_EQ(both.fullRows.size(), 2u) << "underline and strike-out";
    // EXPECT above does not stop the test, so the size is checked again before the vector is
    // indexed.
    if (both.fullRows.size() == 2u) {
        // Rows are gathered from top to bottom, so element 0 of the two is the upper line, the
        // strike-out.
        EXPECT_LT(both.fullRows[0], lined.fullRows[0]) << "the strike-out runs above the underline";
    }
}

TEST_F(GdiText, DrawingStaysInsideTheRectangleAndTheClip) {
    // Too long for the 60-pixel width and, with three or more lines, too high for the 22-pixel
    // height of the rectangle, so clipping has work to do on both axes.
    const char* text = "Phong Highlight Phong Highlight\nSecond line\nThird line";
    {
        TextCanvas c(120, 60);
        RECT r{10, 8, 70, 30};
        DrawText(c.dc, text, -1, &r, DT_WORDBREAK);
        RECT ink = InkBox(c, kBlack);
        EXPECT_GE(ink.left, r.left);
        EXPECT_GE(ink.top, r.top);
        EXPECT_LE(ink.right, r.right);
        EXPECT_LE(ink.bottom, r.bottom);
        // Staying inside the rectangle would also hold for no ink at all, so some must be there.
        EXPECT_GT(ink.bottom, ink.top);
    }
    {
        TextCanvas c(120, 60);
        RECT r{10, 8, 70, 30};
        // The same rectangle without clipping or wrapping: the first line runs past x = 70, and
        // three lines of at least 12 pixels from y = 8 end at 44 or lower, past 30.
        DrawText(c.dc, text, -1, &r, DT_NOCLIP);
        RECT ink = InkBox(c, kBlack);
        EXPECT_GT(ink.right, r.right);
        EXPECT_GT(ink.bottom, r.bottom);
    }
    {
        // The context's clip region holds TextOut and DrawText in.
        TextCanvas c(120, 60);
        HRGN clip = CreateRectRgn(15, 5, 50, 20);
        SelectClipRgn(c.dc, clip);
        // SelectClipRgn works on a copy of the region, so the handle can be deleted at once while
        // the clip stays in force.
        DeleteObject(clip);
        // Opaque blue cells leave no black pixel where text covers the clip, so the ink box must
        // equal the clip region exactly and not just lie within it.
        SetBkMode(c.dc, OPAQUE);
        SetBkColor(c.dc, RGB(0, 0, 255));
        TextOut(c.dc, 0, 0, "Phong Highlight", 15);
        // Starts at y = 10, above the end of the TextOut cell, so the two drawings together cover
        // rows 5 to 19 of the clip without a gap.
        RECT r{0, 10, 120, 60};
        DrawText(c.dc, text, -1, &r, DT_NOCLIP);
        SelectClipRgn(c.dc, nullptr); // to read every pixel back
        RECT ink = InkBox(c, kBlack);
        EXPECT_EQ(ink.left, 15);
        EXPECT_EQ(ink.top, 5);
        EXPECT_EQ(ink.right, 50);
        EXPECT_EQ(ink.bottom, 20);
    }
    {
        // Far-off and extreme coordinates draw nothing and do not fail.
        TextCanvas c(20, 20);
        // Adding the text width to an x this close to INT_MAX exceeds 32 bits, so positions must
        // be handled without signed overflow.
        EXPECT_TRUE(TextOut(c.dc, INT_MAX - 5, INT_MIN + 5, "Wide", 4));
        EXPECT_TRUE(TextOut(c.dc, -1000, 3, "Wide", 4));
        RECT corner{INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX};
        DrawText(c.dc, "Wide", -1, &corner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EXPECT_EQ(InkBox(c, kBlack).right, 0);
        // The middle of the widest rectangle is about (0, 0).
        RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
        EXPECT_GT(DrawText(c.dc, "Wide", -1, &huge, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 0);
        RECT ink = InkBox(c, kBlack);
        // The text is centred on x = 0, so its left half falls off the canvas: ink begins in
        // column 0 and reaches about half the text's width.
        EXPECT_EQ(ink.left, 0);
        EXPECT_LE(ink.right, Extent(c.dc, "Wide").cx / 2 + 2);
    }
}

TEST_F(GdiText, TextLandsAtTheContextsOriginInAChildWindow) {
    HWND top = MakeTop(0, 0, 200, 100, true);
    HWND child = MakeChild(top, 60, 30, 100, 40);
    // Pending window work is finished first, so that a late paint does not cover the text drawn
    // directly below.
    PumpUntilIdle(2000);
    HDC dc = GetDC(child);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    // Part of the text lies outside the child: it is cut at the child's edge.
    EXPECT_TRUE(TextOut(dc, -10, 2, "Adjust Properties Sphere View", 29));
    ReleaseDC(child, dc);
    display::Image img;
    // The picture is taken of the top window, so the child's pixels appear in it shifted by the
    // child's position (60, 30).
    ASSERT_TRUE(display::CaptureClient(top, &img));
    // The same inside-out starting box as in InkBox, here looking for one colour in a captured
    // image.
    RECT red{img.width, img.height, 0, 0};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.At(x, y) == 0xFF0000) {
                red.left = std::min<LONG>(red.left, x);
                red.top = std::min<LONG>(red.top, y);
                red.right = std::max<LONG>(red.right, x + 1);
                red.bottom = std::max<LONG>(red.bottom, y + 1);
            }
    // The text starts at 60 - 10 = 50 in the top window and is cut at the child's left edge, 60.
    // It is also long enough to reach the right edge, 60 + 100 = 160.
    EXPECT_EQ(red.left, 60);
    // The cell starts at 30 + 2 = 32, and 13 is the greatest height the dialog font may have,
    // hence the lower limit two lines down.
    EXPECT_GE(red.top, 32);
    EXPECT_EQ(red.right, 160);
    EXPECT_LE(red.bottom, 32 + 13);
}

TEST_F(GdiText, OpaqueFillsTheTextCellAndTransparentLeavesTheBackground) {
    // Measured in a lambda that runs at once, so the probing canvas is gone again and the metrics
    // can be const.
    const TEXTMETRIC tm = [] {
        MemCanvas c(1, 1);
        return Metrics(c.dc);
    }();
    for (int mode : {OPAQUE, TRANSPARENT}) {
        // Green canvas, red text and blue background colour: the value of a pixel alone tells
        // which of the three put it there, and a blended edge pixel would match none of them.
        MemCanvas c(80, 30, RGB(0, 255, 0));
        SetTextColor(c.dc, RGB(255, 0, 0));
        SetBkColor(c.dc, RGB(0, 0, 255));
        SetBkMode(c.dc, mode);
        ASSERT_TRUE(TextOut(c.dc, 5, 4, "Darkest", 7));
        const int w = Extent(c.dc, "Darkest").cx;
        int text = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                std::uint32_t p = c.At(x, y);
                // The cell is the string's advance by tmHeight from (5, 4), with right and bottom
                // exclusive.
                bool inCell = x >= 5 && x < 5 + w && y >= 4 && y < 4 + tm.tmHeight;
                text += p == 0xFF0000;
                if (!inCell)
                    EXPECT_EQ(p, 0x00FF00u) << x << "," << y << " outside the cell";
                else if (mode == OPAQUE)
                    EXPECT_TRUE(p == 0xFF0000 || p == 0x0000FF) << x << "," << y;
                else
                    EXPECT_TRUE(p == 0xFF0000 || p == 0x00FF00) << x << "," << y;
            }
        // Guards against a cell that was filled, or left alone, without letters in it.
        EXPECT_GT(text, 20);
    }
}

TEST_F(GdiText, TextAlignMovesTheReferencePoint) {
    MemCanvas probe(1, 1);
    const TEXTMETRIC tm = Metrics(probe.dc);
    const int w = Extent(probe.dc, "Neutral").cx;
    struct Case {
        UINT align;
        int left, top; // of the cell for the point (60, 30)
    };
    // The table gives the cell's corner for one reference point. Right alignment puts the cell
    // left of the point, TA_BOTTOM above it, and the baseline mode raises it by the ascent alone.
    // Centring halves with integer division: a width of 45 puts the left edge at 60 - 22 = 38.
    const Case cases[] = {
        {TA_LEFT | TA_TOP, 60, 30},
        {TA_RIGHT | TA_TOP, 60 - w, 30},
        {TA_CENTER | TA_BOTTOM, 60 - w / 2, 30 - tm.tmHeight},
        {TA_LEFT | TA_BASELINE, 60, 30 - tm.tmAscent},
    };
    for (const Case& k : cases) {
        // Text and background colour are both white, so the whole cell shows as ink and its edges
        // can be checked exactly, with no allowance for side bearings.
        MemCanvas c(120, 60, RGB(0, 0, 0));
        SetBkColor(c.dc, RGB(255, 255, 255)); // OPAQUE: the cell shows
        SetTextColor(c.dc, RGB(255, 255, 255));
        SetTextAlign(c.dc, k.align);
        TextOut(c.dc, 60, 30, "Neutral", 7);
        RECT ink = InkBox(c, kBlack);
        EXPECT_EQ(ink.left, k.left) << k.align;
        EXPECT_EQ(ink.top, k.top) << k.align;
        EXPECT_EQ(ink.right, k.left + w) << k.align;
        EXPECT_EQ(ink.bottom, k.top + tm.tmHeight) << k.align;
    }
    // TA_UPDATECP draws at the current position and moves it on.
    MemCanvas c(120, 60);
    SetTextAlign(c.dc, TA_UPDATECP);
    MoveToEx(c.dc, 7, 9, nullptr);
    // The point (100, 100) must be ignored in favour of the current position (7, 9).
    TextOut(c.dc, 100, 100, "Neutral", 7);
    POINT pos;
    // MoveToEx hands back the position it replaces, which is how the test reads where TextOut left
    // it: one text width further on, at the same height.
    MoveToEx(c.dc, 0, 0, &pos);
    EXPECT_EQ(pos.x, 7 + w);
    EXPECT_EQ(pos.y, 9);
}

TEST_F(GdiText, EveryDepthWritesOnlyTheTextAndBackgroundColours) {
    for (int depth : {8, 15, 16, 24, 32}) {
        // The depth is set before the window is made, so the window and its context belong to the
        // new format.
        display::SetDepth(depth);
        HWND top = MakeTop(0, 0, 120, 40);
        PumpUntilIdle(2000);
        HDC dc = GetDC(top);
        RECT all{0, 0, 120, 40};
        FillSolidRect(dc, &all, RGB(250, 250, 250));
        // Colours that are not in any palette: they are matched like a fill.
        SetTextColor(dc, RGB(10, 100, 30));
        SetBkColor(dc, RGB(200, 40, 90));
        TextOut(dc, 2, 2, "Brightest", 9);
        RECT r{2, 20, 118, 38};
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, "&Darkest", -1, &r, 0);
        // Fills one corner pixel with each colour and reads it back, to learn what this depth
        // turns it into. The corner lies outside both texts, which start at x = 2.
        RECT probe{0, 0, 1, 1};
        FillSolidRect(dc, &probe, RGB(10, 100, 30));
        const COLORREF text = GetPixel(dc, 0, 0);
        FillSolidRect(dc, &probe, RGB(200, 40, 90));
        const COLORREF bk = GetPixel(dc, 0, 0);
        // The paper colour is probed last, which also puts the corner back to what it was before
        // the capture.
        FillSolidRect(dc, &probe, RGB(250, 250, 250));
        const COLORREF paper = GetPixel(dc, 0, 0);
        ReleaseDC(top, dc);
        display::Image img;
        ASSERT_TRUE(display::CaptureClient(top, &img));
        std::set<std::uint32_t> colours(img.pixels.begin(), img.pixels.end());
        // A COLORREF keeps red in its low byte and the captured pixels keep it in the high one, so
        // RGB(10, 100, 30) becomes 0x0A641E.
        auto rgb = [](COLORREF c) {
            return std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 |
                   GetBValue(c);
        };
        // Set equality works both ways: a blended or wrongly matched colour adds an element, and a
        // text or background that was not drawn leaves one out.
        EXPECT_EQ(colours, (std::set<std::uint32_t>{rgb(text), rgb(bk), rgb(paper)}))
            << "depth " << depth;
        // With 8 bits per pixel a colour can exist on the screen only as a palette entry, so each
        // captured one has to be found there.
        if (depth == 8) {
            display::SystemPalette pal = display::CurrentSystemPalette();
            for (std::uint32_t c : colours) {
                bool found = false;
                for (COLORREF e : pal.entry)
                    found |= rgb(e) == c;
                EXPECT_TRUE(found) << std::hex << c;
            }
        }
        // The window is destroyed and its messages drained before the next pass changes the depth.
        DestroyWindow(top);
        PumpUntilIdle(2000);
    }
}

TEST_F(GdiText, DisabledTextIsEmbossedInHighlightAndShadow) {
    const std::uint32_t face = 0xC0C0C0;
    // Both canvases start in the button face grey; the plain drawing then serves as the map from
    // which the disabled one is predicted.
    MemCanvas normal(80, 24, RGB(192, 192, 192)), disabled(80, 24, RGB(192, 192, 192));
    SetTextColor(normal.dc, RGB(0, 0, 0));
    ASSERT_TRUE(
        DrawState(normal.dc, nullptr, nullptr, LPARAM("&Radians"), 0, 4, 3, 0, 0, DST_PREFIXTEXT));
    ASSERT_TRUE(DrawState(disabled.dc, nullptr, nullptr, LPARAM("&Radians"), 0, 4, 3, 0, 0,
                          DST_PREFIXTEXT | DSS_DISABLED));
    const COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW);
    auto rgb = [](COLORREF c) {
        return std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    };
    int inked = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x) {
            // The emboss is the text in shadow colour over a highlight copy one pixel right and
            // down. Ink at (10, 5) in the plain drawing means shadow at (10, 5) and highlight at
            // (11, 6), unless (11, 6) is inked too, where the shadow wins.
            bool here = normal.At(x, y) == kBlack;
            // The bounds are tested first, so the first row and column do not read outside the
            // canvas.
            bool upLeft = x > 0 && y > 0 && normal.At(x - 1, y - 1) == kBlack;
            std::uint32_t want = here ? rgb(sh) : upLeft ? rgb(hi) : face;
            EXPECT_EQ(disabled.At(x, y), want) << x << "," << y;
            inked += here;
        }
    EXPECT_GT(inked, 20);
    // DST_TEXT shows the "&"; a length cuts the text; cx and cy clip.
    MemCanvas a(80, 24, RGB(192, 192, 192)), b(80, 24, RGB(192, 192, 192));
    DrawState(a.dc, nullptr, nullptr, LPARAM("R&d"), 0, 4, 3, 0, 0, DST_TEXT);
    RECT r{4, 3, 80, 24};
    // DrawState leaves the background showing between the strokes, so the DrawText twin must not
    // fill its cell, which it would do by default.
    SetBkMode(b.dc, TRANSPARENT);
    DrawText(b.dc, "R&d", -1, &r, DT_NOPREFIX);
    EXPECT_EQ(Snapshot(a), Snapshot(b));
    MemCanvas cut(80, 24, RGB(192, 192, 192));
    // Length 2 leaves "Ra", and the 5 by 6 size limits it to x from 4 to 9 and y from 3 to 9,
    // smaller than the two letters.
    DrawState(cut.dc, nullptr, nullptr, LPARAM("Radians"), 2, 4, 3, 5, 6, DST_TEXT);
    RECT ink = InkBox(cut, face);
    EXPECT_GE(ink.left, 4);
    EXPECT_LE(ink.right, 9);
    EXPECT_LE(ink.bottom, 9);
}

TEST_F(GdiText, WorkersMeasureWhileGlyphsAreCached) {
    // A size no other test uses, so that the threads fill its cache together.
    LOGFONT lf;
    lf.lfHeight = -17;
    HFONT font = CreateFontIndirect(&lf);
    ASSERT_NE(font, nullptr);
    // Mixes one-, two- and three-byte UTF-8 sequences, so the threads decode and look up more than
    // plain ASCII.
    const std::string text =
        "The quick brown fox jumps over the lazy dog 0123456789 \xC3\xA4\xC3\xB6\xC3\xBC "
        "\xE2\x82\xAC \xCE\xA9";
    // Sized before the threads start, one element per worker. Each writes its own element, so the
    // vector needs no lock, and a worker that never got that far leaves -1.
    std::vector<int> widths(4, -1);
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&, i] {
            // Each worker has its own context; the font, and the glyph cache behind it, is what
            // they share.
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, font);
            SIZE s{};
            // Repeating the call keeps the threads overlapping, with some reading the cache while
            // others may still be filling it.
            for (int round = 0; round < 20; ++round)
                GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &s);
            widths[std::size_t(i)] = s.cx;
            // The font must be out of every worker's context, or the deletion at the end would be
            // refused.
            SelectObject(dc, old);
            DeleteDC(dc);
        });
    // Joined before the widths are read, and before the locals that the lambdas capture by
    // reference go out of scope.
    for (auto& w : workers)
        w.join();
    MemCanvas c(1, 1);
    SelectObject(c.dc, font);
    // The reference is measured on one thread after the workers have ended, so a glyph stored
    // wrongly by a race shows as a different width.
    const int expected = Extent(c.dc, text).cx;
    for (int w : widths)
        EXPECT_EQ(w, expected);
    SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_TRUE(DeleteObject(font));
}

// --- Dialog texts -------------------------------------------------------------------

// Every text the application's dialogs show, with the room its control gives
// it. Controls are mapped from dialog units corner by corner (x * 6 / 4,
// y * 13 / 8, rounded); a radio button's text starts after its 13-pixel glyph
// and a 4-pixel gap; a push button keeps 3 pixels of frame on each side; a
// group box's text starts 8 pixels in and leaves as much on the right; a
// combobox's field loses its 16-pixel drop button and 3 pixels each side.
enum class Kind { Static, CentredStatic, Radio, Button, GroupBox, ComboItem };

int MapX(int du) {
    return (du * 6 + 2) / 4;
}
// The same rounding with eighths: 39 units are 63.375 pixels and give (507 + 4) / 8 = 63.
int MapY(int du) {
    return (du * 13 + 4) / 8;
}

// One control with every text it may show. The texts are alternatives, so each is measured alone
// against the same room.
struct Control {
    Kind kind;
    int x, y, cx, cy; // dialog units
    std::vector<std::string> texts;
};

// Puts each letter on its own line: "Red" becomes "R\ne\nd\n". The last line feed adds no line, so
// the height is the letter count times the line height.
std::string Vertical(const std::string& s) {
    std::string out;
    for (char c : s)
        (out += c) += '\n';
    return out;
}
// "Red" becomes "R e d ". Unlike the line feed in Vertical, the trailing blank does count towards
// the measured width.
std::string Horizontal(const std::string& s) {
    std::string out;
    for (char c : s)
        (out += c) += ' ';
    return out;
}

std::vector<Control> DialogControls() {
    const std::vector<std::string> captions = {"Red",
                                               "Green",
                                               "Blue",
                                               "Cyan",
                                               "Magenta",
                                               "Yellow",
                                               "Hue",
                                               "Saturation",
                                               "Intensity",
                                               "Lightness",
                                               "Luminance",
                                               "Blue Chrominance",
                                               "Red Chrominance",
                                               "Violet Chrominance",
                                               "Rho",
                                               "Theta",
                                               "Phi",
                                               "Height",
                                               "Radius"};
    // Every caption is tried both as a column and as a spaced row, since the same list feeds the
    // vertical and the horizontal controls below.
    std::vector<std::string> vertical, horizontal;
    for (const std::string& c : captions) {
        vertical.push_back(Vertical(c));
        horizontal.push_back(Horizontal(c));
    }
    // Spellings without a separator after the last letter, kept next to the generated ones as
    // texts in their own right.
    for (const char* c : {"M\na\ng\ne\nn\nt\na", "C\ny\na\nn", "G\nr\ne\ne\nn", "R\ne\nd"})
        vertical.push_back(c);
    for (const char* c : {"Y e l l o w", "B l u e"})
        horizontal.push_back(c);
    // The "&" takes no width when the prefix is processed, so the spacing around the dash and the
    // words decide how wide a label is.
    const std::vector<std::string> labels = {
        "R -  &Red",
        "G - &Green",
        "G -  &Green",
        "B -  &Blue",
        "C -  &Cyan",
        "C -  Cyan",
        "M - &Magenta",
        "M -  Magenta",
        "Y -  &Yellow",
        "Y -  Yellow",
        "H -  &Hue",
        "S - &Saturation",
        "I -  &Intensity",
        "L - &Lightness",
        "S -  &Saturation",
        "Y -  Luminance",
        "U -  Blue Chrominance",
        "V -  Red Chrominance",
        "Cb -  Blue Chrominance",
        "Cr -  Red Chrominance",
        "I -  Red Chrominance",
        "Q -  Violet Chrominance",
        "R -  &Rho (Irridescence)",
        "T - &Theta (Red/Blue Tint)",
        "P -  &Phi (Green Speciosity)",
        "H -  &Height (Lightness)",
        "R - &Radius (Saturation)",
        "T -  &Theta (Hue)",
    };
    const std::vector<std::string> readouts = {"0.0",    "0.0000", "1.0000", "-0.6150",
                                               "0.6150", "1.7321", "6.2832", "0.8660",
                                               "359",    "255",    "%100.00"};
    // Each row gives the kind, the position and size in dialog units, then the texts. A new or
    // longer dialog text has to be added here to be checked.
    return {
        // The main dialog.
        {Kind::Radio, 23, 39, 104, 8, labels},
        {Kind::Radio, 113, 123, 48, 8, {"Absolute", "Digital", "Percent", "Normalized"}},
        {Kind::Radio, 113, 207, 48, 8, {"Degrees", "Radians"}},
        {Kind::Button, 8, 255, 83, 20, {"Show &Sphere", "E&xit"}},
        {Kind::CentredStatic, 485, 39, 11, 236, vertical},
        {Kind::CentredStatic, 183, 39, 11, 236, vertical},
        {Kind::Static, 245, 6, 237, 11, horizontal},
        {Kind::GroupBox, 16, 23, 154, 82, {"Values"}},
        {Kind::Static, 36, 87, 92, 8, {"K - Blac&k", "K -  Black"}},
        {Kind::Static, 130, 39, 36, 8, readouts},
        {Kind::GroupBox, 16, 110, 78, 132, {"Color View"}},
        {Kind::GroupBox, 103, 110, 67, 77, {"Units"}},
        {Kind::GroupBox, 103, 193, 67, 49, {"Angles"}},
        // The About box (its three lines are examples of the longest wording
        // the resource may use).
        {Kind::Button, 147, 17, 36, 19, {"OK"}},
        {Kind::Static, 42, 7, 60, 10, {"Pigmenta Works"}},
        {Kind::Static, 42, 20, 91, 11, {"Tintara Version 1.0"}},
        {Kind::Static, 42, 34, 74, 18, {"Copyright (C) 2026 Pigmenta Works"}},
        // The sphere dialog.
        {Kind::GroupBox, 4, 3, 96, 141, {"Adjust Properties"}},
        {Kind::GroupBox, 105, 3, 138, 141, {"Sphere View"}},
        {Kind::Static, 50, 33, 32, 10, {"Brightest"}},
        {Kind::Static, 50, 127, 32, 10, {"Darkest"}},
        {Kind::Static, 50, 80, 32, 10, {"Neutral"}},
        {Kind::Button, 79, 149, 88, 19, {"&Close"}},
        {Kind::ComboItem, 10, 14, 84, 46, {"Lighting", "Background", "Phong Highlight"}},
    };
}

TEST_F(GdiText, EveryDialogTextFitsItsControl) {
    MemCanvas c(1, 1);
    const int lineHeight = Metrics(c.dc).tmHeight;
    for (const Control& ctl : DialogControls()) {
        // The size is the difference of two mapped corners, not the mapped size, and the two can
        // differ by a pixel: at x = 485, 11 units run from 728 to 744, which is 16 pixels, while
        // MapX(11) is 17.
        const int width = MapX(ctl.x + ctl.cx) - MapX(ctl.x);
        const int height = MapY(ctl.y + ctl.cy) - MapY(ctl.y);
        int roomW = width, roomH = height;
        UINT format = 0;
        switch (ctl.kind) {
        case Kind::Static:
            // A static wraps its text, so a caption that is too long shows up mainly as too many
            // lines, that is, as height.
            format = DT_WORDBREAK;
            break;
        case Kind::CentredStatic:
            format = DT_WORDBREAK | DT_CENTER;
            break;
        case Kind::Radio:
            // The 48-unit radio buttons at x = 113 are 72 pixels wide, which leaves 55 for the
            // text.
            roomW -= 13 + 4;
            format = DT_SINGLELINE;
            break;
        case Kind::Button:
            // The frame is taken off both axes: the 36-unit OK button at x = 147 is 54 pixels wide
            // and leaves 48.
            roomW -= 2 * 3;
            roomH -= 2 * 3;
            format = DT_SINGLELINE;
            break;
        case Kind::GroupBox:
            roomW -= 2 * 8;
            roomH = lineHeight; // the text sits in the top frame line
            format = DT_SINGLELINE;
            break;
        case Kind::ComboItem:
            // The combobox is 126 pixels wide, and 126 - 22 = 104 remain for the item. One line of
            // height is enough, whatever height the control was given.
            roomW -= 16 + 2 * 3;
            roomH = lineHeight;
            format = DT_SINGLELINE;
            break;
        }
        for (const std::string& text : ctl.texts) {
            // The right edge goes in as the wrapping limit and comes back as the width of the
            // widest line. A word longer than the room is not broken, so it is reported as too
            // wide and not hidden by the wrapping.
            RECT r{0, 0, roomW, 0};
            int h = DrawText(c.dc, text.c_str(), -1, &r, format | DT_CALCRECT);
            EXPECT_LE(r.right, roomW)
                << '"' << text << "\" is too wide: " << r.right << " > " << roomW;
            EXPECT_LE(h, roomH) << '"' << text << "\" is too high: " << h << " > " << roomH;
        }
    }
}

} // namespace
