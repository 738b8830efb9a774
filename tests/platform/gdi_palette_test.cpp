// The halftone palette, realisation into the system palette, the palette
// messages and remapping a window with UpdateColors.
#include "support/GdiTest.h"

#include "platform/gdi/BitmapTakeover.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>

using namespace gdisupport;
namespace display = platform::display;

namespace {

class GdiPalette : public GdiTest {};

// Realises pal in hdc (foreground unless told) and puts the old one back.
UINT Realise(HDC hdc, HPALETTE pal, bool background = false) {
    HPALETTE old = SelectPalette(hdc, pal, background ? TRUE : FALSE);
    UINT n = RealizePalette(hdc);
    SelectPalette(hdc, old, TRUE);
    return n;
}

// A palette of n greys-with-a-tint that share nothing with the halftone one.
HPALETTE Foreign(int n, int tint) {
    LOGPALETTE lp;
    lp.palNumEntries = WORD(n);
    for (int i = 0; i < n; ++i)
        lp.palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(tint), 0};
    return CreatePalette(&lp);
}

TEST_F(GdiPalette, TheHalftonePaletteHoldsTheCubeTheStaticColoursAndGreys) {
    HPALETTE pal = CreateHalftonePalette(nullptr);
    ASSERT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 256u);
    PALETTEENTRY e[256];
    ASSERT_EQ(GetPaletteEntries(pal, 0, 256, e), 256u);
    std::set<COLORREF> colours;
    for (auto& p : e)
        colours.insert(RGB(p.peRed, p.peGreen, p.peBlue));
    for (int r = 0; r < 256; r += 51)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 51)
                EXPECT_TRUE(colours.count(RGB(r, g, b))) << r << "," << g << "," << b;
    display::SystemPalette sys = display::CurrentSystemPalette();
    for (int i = 0; i < 256; ++i)
        if (sys.reserved[i]) {
            EXPECT_EQ(RGB(e[i].peRed, e[i].peGreen, e[i].peBlue), sys.entry[i]) << i;
        }
    int greys = 0;
    for (auto& p : e)
        greys += p.peRed == p.peGreen && p.peGreen == p.peBlue && p.peRed % 51 != 0;
    EXPECT_GE(greys, 20);
    EXPECT_EQ(GetPaletteEntries(pal, 250, 20, e), 6u);
    WORD count = 0;
    EXPECT_EQ(GetObject(pal, sizeof count, &count), int(sizeof count));
    EXPECT_EQ(count, 256);
    DeleteObject(pal);

    LOGPALETTE bad;
    bad.palNumEntries = 0;
    EXPECT_EQ(CreatePalette(&bad), nullptr);
    bad.palNumEntries = 1;
    bad.palVersion = 0x200;
    EXPECT_EQ(CreatePalette(&bad), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST_F(GdiPalette, RealisationCountsChangedEntries) {
    HWND active = MakeTop(0, 0, 10, 10);
    ASSERT_EQ(GetActiveWindow(), active);
    HDC screen = GetDC(active); // the active window's context realises in the foreground
    HPALETTE half = CreateHalftonePalette(screen);
    EXPECT_EQ(Realise(screen, half), 0u) << "nothing to realise at 32 bits";

    display::SetDepth(8);
    UINT first = Realise(screen, half);
    EXPECT_GT(first, 0u);
    EXPECT_LE(first, 236u) << "static entries are never taken";
    EXPECT_EQ(Realise(screen, half), 0u) << "the same colours again change nothing";
    EXPECT_EQ(Realise(screen, half, true), 0u);

    // A background palette only takes entries that are still free.
    int freeEntries = 236 - int(first);
    HPALETTE other = Foreign(100, 7);
    UINT background = Realise(screen, other, true);
    EXPECT_EQ(int(background), std::min(100, freeEntries));
    // A foreground one takes what it needs; then the halftone palette has to
    // take entries back.
    HPALETTE another = Foreign(100, 9);
    EXPECT_EQ(Realise(screen, another), 100u);
    EXPECT_GT(Realise(screen, half), 0u);
    EXPECT_EQ(Realise(screen, half), 0u);

    // A depth change resets the system palette.
    display::SetDepth(8);
    EXPECT_EQ(Realise(screen, half), first);
    EXPECT_EQ(RealizePalette(screen), 0u) << "the default palette is always in place";
    for (HPALETTE p : {half, other, another})
        DeleteObject(p);
    ReleaseDC(active, screen);
}

// Only the active window's contexts realise in the foreground: memory
// contexts, the screen's context and other windows' contexts realise in the
// background, taking free entries only.
TEST_F(GdiPalette, OnlyTheActiveWindowsContextsRealiseInTheForeground) {
    display::SetDepth(8);
    HWND inactive = MakeTop(0, 0, 10, 10);
    HWND child = MakeChild(inactive, 0, 0, 5, 5);
    HWND active = MakeTop(20, 0, 10, 10);
    HWND activeChild = MakeChild(active, 0, 0, 5, 5);
    ASSERT_EQ(GetActiveWindow(), active);
    HDC memory = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HDC inactiveDc = GetDC(inactive), childDc = GetDC(child), activeDc = GetDC(active),
        activeChildDc = GetDC(activeChild);
    HPALETTE half = CreateHalftonePalette(nullptr);
    HPALETTE other = Foreign(100, 7);
    struct Case {
        const char* what;
        HDC dc;
        bool forceBackground;
        bool foreground;
    } cases[] = {
        {"memory context", memory, false, false},
        {"screen context", screen, false, false},
        {"inactive window", inactiveDc, false, false},
        {"child of an inactive window", childDc, false, false},
        {"active window, forced background", activeDc, true, false},
        {"active window", activeDc, false, true},
        {"child of the active window", activeChildDc, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display::SetDepth(8); // resets the system palette
        UINT first = Realise(activeDc, half);
        ASSERT_GT(first, 0u);
        UINT freeEntries = 236 - first;
        ASSERT_LT(freeEntries, 100u);
        EXPECT_EQ(Realise(c.dc, other, c.forceBackground), c.foreground ? 100u : freeEntries);
    }
    for (HDC dc : {inactiveDc, childDc, activeDc, activeChildDc})
        ReleaseDC(WindowFromDC(dc), dc);
    ReleaseDC(nullptr, screen);
    DeleteDC(memory);
    DeleteObject(half);
    DeleteObject(other);
}

// Activation asks the window to realise its palette: a window that realises
// in its WM_QUERYNEWPALETTE handler does so in the foreground.
TEST_F(GdiPalette, ActivationSendsQueryNewPaletteToTheNewActiveWindow) {
    display::SetDepth(8);
    HWND a = MakeTop(0, 0, 10, 10);
    HWND b = MakeTop(20, 0, 10, 10);
    HPALETTE half = CreateHalftonePalette(nullptr);
    UINT changed = 0;
    std::vector<HWND> asked;
    for (HWND w : {a, b})
        On(w, WM_QUERYNEWPALETTE, [&](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
            asked.push_back(h);
            HDC dc = GetDC(h);
            changed = Realise(dc, half);
            ReleaseDC(h, dc);
            return changed > 0;
        });
    ASSERT_EQ(SetActiveWindow(a), b);
    EXPECT_EQ(asked, std::vector<HWND>{a});
    EXPECT_GT(changed, 0u) << "realised in the foreground while becoming active";
    EXPECT_EQ(SetActiveWindow(a), a);
    EXPECT_EQ(asked.size(), 1u) << "already active: not asked again";
    for (HWND w : {a, b}) // the handlers' captures end here
        testsupport::Answer(w, WM_QUERYNEWPALETTE, 0);
    DeleteObject(half);
}

TEST_F(GdiPalette, ForegroundChangesArePostedToEveryTopLevelWindow) {
    display::SetDepth(8);
    HWND a = MakeTop(0, 0, 10, 10), b = MakeTop(20, 0, 10, 10);
    std::vector<std::pair<HWND, WPARAM>> got;
    for (HWND w : {a, b})
        On(w, WM_PALETTECHANGED, [&](HWND h, UINT, WPARAM wp, LPARAM) -> LRESULT {
            got.emplace_back(h, wp);
            return 0;
        });
    platform::PumpUntilIdle(2000);
    SetActiveWindow(a);
    HDC dc = GetDC(a);
    HPALETTE half = CreateHalftonePalette(dc);
    ASSERT_GT(Realise(dc, half), 0u);
    EXPECT_TRUE(got.empty()) << "posted, not sent";
    platform::PumpUntilIdle(2000);
    // Every top-level window, bottom of the z-order (b, now that a is active) first.
    EXPECT_EQ(got, (std::vector<std::pair<HWND, WPARAM>>{{b, WPARAM(a)}, {a, WPARAM(a)}}));
    got.clear();
    EXPECT_EQ(Realise(dc, half), 0u);
    HPALETTE other = Foreign(5, 3);
    EXPECT_GT(Realise(dc, other, true), 0u);
    platform::PumpUntilIdle(2000);
    EXPECT_TRUE(got.empty()) << "no change, or a background change: no message";
    ReleaseDC(a, dc);
    DeleteObject(half);
    DeleteObject(other);
}

TEST_F(GdiPalette, FillsAtEightBitsMatchTheRealisedPaletteOrTheStaticColours) {
    display::SetDepth(8);
    HWND top = MakeTop(0, 0, 4, 1);
    HDC dc = GetDC(top);
    RECT px{0, 0, 1, 1};
    FillSolidRect(dc, &px, RGB(51, 102, 153));
    EXPECT_EQ(Shown(top, 0, 0), 0x008080u) << "nearest static colour";
    HPALETTE half = CreateHalftonePalette(dc);
    HPALETTE old = SelectPalette(dc, half, FALSE);
    RealizePalette(dc);
    FillSolidRect(dc, &px, RGB(51, 102, 153));
    EXPECT_EQ(Shown(top, 0, 0), 0x336699u);
    HBRUSH brush = CreateSolidBrush(RGB(200, 50, 100));
    RECT next{1, 0, 2, 1};
    FillRect(dc, &next, brush);
    EXPECT_EQ(Shown(top, 1, 0), 0xCC3366u) << "nearest halftone colour";
    DeleteObject(brush);
    SelectPalette(dc, old, TRUE);
    ReleaseDC(top, dc);
    DeleteObject(half);
}

TEST_F(GdiPalette, UpdateColorsRemapsAWindowAfterThePaletteChanged) {
    display::SetDepth(8);
    HWND top = MakeTop(0, 0, 6, 6);
    HDC dc = GetDC(top);
    HPALETTE half = CreateHalftonePalette(dc);
    HPALETTE old = SelectPalette(dc, half, FALSE);
    RealizePalette(dc);
    RECT all{0, 0, 6, 6}, part{0, 0, 3, 6};
    FillSolidRect(dc, &all, RGB(51, 153, 204));
    FillSolidRect(dc, &part, RGB(255, 102, 0));
    SelectPalette(dc, old, TRUE);
    display::Image before;
    display::CaptureClient(top, &before);

    // Another palette takes every free entry: the window's indices now show
    // other colours.
    HPALETTE other = Foreign(236, 77);
    ASSERT_EQ(Realise(dc, other), 236u);
    display::Image clobbered;
    display::CaptureClient(top, &clobbered);
    EXPECT_NE(clobbered.pixels, before.pixels);

    // Realising the halftone palette again and remapping brings the colours
    // back without a repaint.
    EXPECT_GT(Realise(dc, half), 0u);
    EXPECT_TRUE(UpdateColors(dc));
    display::Image after;
    display::CaptureClient(top, &after);
    EXPECT_EQ(after.pixels, before.pixels);

    HDC mem = CreateCompatibleDC(dc);
    EXPECT_FALSE(UpdateColors(mem)) << "a memory context shows nothing to remap";
    DeleteDC(mem);
    ReleaseDC(top, dc);
    DeleteObject(half);
    DeleteObject(other);
}

// The 216 cube colours as 0x00RRGGBB, red slowest.
std::vector<std::uint32_t> CubeColours() {
    std::vector<std::uint32_t> cube;
    for (int i = 0; i < 216; ++i)
        cube.push_back(
            std::uint32_t(((i / 36) * 51) << 16 | ((i / 6 % 6) * 51) << 8 | (i % 6) * 51));
    return cube;
}

// Another window realises its own palettes in the foreground and then the
// first window realises the halftone palette again: the halftone colours go
// back to the very entries they had, so the indices the window's pixels (and
// its device bitmaps) hold show the right colours again without a repaint,
// whatever the other palettes shared with the halftone one and wherever they
// put those colours.
TEST_F(GdiPalette, TheHalftonePaletteComesBackToTheSameEntriesAfterAnotherWindowsPalette) {
    const std::vector<std::uint32_t> cube = CubeColours();
    auto make = [&](const char* kind) {
        if (!std::strcmp(kind, "foreign"))
            return Foreign(236, 77);
        LOGPALETTE lp;
        if (!std::strcmp(kind, "cube reversed")) {
            lp.palNumEntries = 216;
            for (int i = 0; i < 216; ++i) {
                std::uint32_t c = cube[std::size_t(215 - i)];
                lp.palPalEntry[i] = PALETTEENTRY{BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
            }
        } else { // some cube colours among colours of its own
            lp.palNumEntries = 60;
            for (int i = 0; i < 60; ++i) {
                std::uint32_t c = i % 2 ? cube[std::size_t(i * 3)] : std::uint32_t(i * 0x030201);
                lp.palPalEntry[i] = PALETTEENTRY{BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
            }
        }
        return CreatePalette(&lp);
    };
    struct Case {
        const char* what;
        std::vector<const char*> theirs; // realised in turn
    } cases[] = {
        {"a palette sharing nothing", {"foreign"}},
        {"a palette with some cube colours", {"mixed"}},
        {"one that takes every entry, then the cube in another order",
         {"foreign", "cube reversed"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        display::SetDepth(8); // a fresh system palette
        HWND mine = MakeTop(0, 0, 36, 6), theirs = MakeTop(40, 0, 4, 4);
        HPALETTE half = CreateHalftonePalette(nullptr);
        std::vector<HPALETTE> others;
        for (const char* kind : k.theirs)
            others.push_back(make(kind));
        UINT changed = 0;
        On(mine, WM_QUERYNEWPALETTE, [&](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
            HDC dc = GetDC(h);
            changed = Realise(dc, half);
            ReleaseDC(h, dc);
            return changed > 0;
        });
        On(theirs, WM_QUERYNEWPALETTE, [&](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
            HDC dc = GetDC(h);
            changed = 0;
            for (HPALETTE pal : others)
                changed += Realise(dc, pal);
            ReleaseDC(h, dc);
            return changed > 0;
        });
        SetActiveWindow(mine);
        display::SystemPalette layout = display::CurrentSystemPalette();
        // The cube drawn from a device bitmap made under the halftone palette.
        HDC dc = GetDC(mine);
        HPALETTE old = SelectPalette(dc, half, FALSE);
        RealizePalette(dc);
        BITMAPINFO bi;
        bi.bmiHeader.biWidth = 36;
        bi.bmiHeader.biHeight = -6;
        bi.bmiHeader.biBitCount = 32;
        HBITMAP cubeBitmap =
            CreateDIBitmap(dc, &bi.bmiHeader, CBM_INIT, cube.data(), &bi, DIB_RGB_COLORS);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ oldBitmap = SelectObject(mem, cubeBitmap);
        BitBlt(dc, 0, 0, 36, 6, mem, 0, 0, SRCCOPY);
        SelectPalette(dc, old, TRUE);
        display::Image before;
        display::CaptureClient(mine, &before);
        EXPECT_EQ(before.pixels, cube);

        SetActiveWindow(theirs);
        EXPECT_GT(changed, 0u);
        display::Image during;
        display::CaptureClient(mine, &during);
        EXPECT_NE(during.pixels, before.pixels) << "the other palette took entries";

        SetActiveWindow(mine);
        EXPECT_GT(changed, 0u) << "the halftone colours were taken back";
        display::SystemPalette now = display::CurrentSystemPalette();
        PALETTEENTRY e[256];
        ASSERT_EQ(GetPaletteEntries(half, 0, 256, e), 256u);
        std::set<COLORREF> statics;
        for (int i = 0; i < 256; ++i)
            if (layout.reserved[i])
                statics.insert(layout.entry[i]);
        for (int i = 0; i < 256; ++i) {
            COLORREF c = RGB(e[i].peRed, e[i].peGreen, e[i].peBlue);
            if (!statics.count(c)) { // an entry the halftone palette brought
                EXPECT_EQ(layout.entry[i], c) << "entry " << i;
                EXPECT_EQ(now.entry[i], c) << "entry " << i;
            }
        }
        display::Image after;
        display::CaptureClient(mine, &after);
        EXPECT_EQ(after.pixels, cube) << "shown right again without a repaint";
        // And the bitmap made before the fight still draws the cube.
        old = SelectPalette(dc, half, FALSE);
        RealizePalette(dc);
        RECT all{0, 0, 36, 6};
        FillSolidRect(dc, &all, RGB(0, 0, 0));
        BitBlt(dc, 0, 0, 36, 6, mem, 0, 0, SRCCOPY);
        SelectPalette(dc, old, TRUE);
        display::CaptureClient(mine, &after);
        EXPECT_EQ(after.pixels, cube);

        SelectObject(mem, oldBitmap);
        DeleteDC(mem);
        DeleteObject(cubeBitmap);
        ReleaseDC(mine, dc);
        for (HWND w : {mine, theirs}) {
            testsupport::Answer(w, WM_QUERYNEWPALETTE, 0);
            DestroyWindow(w);
        }
        DeleteObject(half);
        for (HPALETTE pal : others)
            DeleteObject(pal);
    }
}

// The process's shared halftone palette: the halftone colours, never
// counted or deleted, matched against like any realised palette, and
// realised again only when the system palette changed since.
TEST_F(GdiPalette, TheSharedHalftonePaletteStaysOutOfTheCountsAndRealisesLikeAnyOther) {
    const int palettes = GdiLiveCount(GdiKind::Palette);
    HPALETTE shared = platform::gdi::SharedHalftonePalette();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(platform::gdi::SharedHalftonePalette(), shared);
    EXPECT_EQ(GdiLiveCount(GdiKind::Palette), palettes);
    EXPECT_TRUE(DeleteObject(shared));
    HPALETTE made = CreateHalftonePalette(nullptr);
    PALETTEENTRY a[256], b[256];
    ASSERT_EQ(GetPaletteEntries(shared, 0, 256, a), 256u) << "still alive after DeleteObject";
    ASSERT_EQ(GetPaletteEntries(made, 0, 256, b), 256u);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    DeleteObject(made);

    display::SetDepth(8);
    HWND top = MakeTop(0, 0, 4, 1);
    ASSERT_EQ(GetActiveWindow(), top);
    platform::PumpUntilIdle(2000);
    HDC dc = GetDC(top);
    const UINT first = Realise(dc, shared);
    ASSERT_GT(first, 0u);
    EXPECT_EQ(Realise(dc, shared), 0u);
    HPALETTE other = Foreign(100, 9);
    EXPECT_EQ(Realise(dc, other), 100u);
    platform::PumpUntilIdle(2000);
    const int posted = Count(top, WM_PALETTECHANGED);
    // The other palette took the free entries first, then some of the
    // halftone palette's, which it now takes back.
    EXPECT_EQ(Realise(dc, shared), 100u - (236u - first));
    platform::PumpUntilIdle(2000);
    EXPECT_EQ(Count(top, WM_PALETTECHANGED), posted + 1);
    HPALETTE old = SelectPalette(dc, shared, FALSE);
    RECT px{0, 0, 1, 1};
    FillSolidRect(dc, &px, RGB(51, 102, 153));
    EXPECT_EQ(Shown(top, 0, 0), 0x336699u) << "matched against its realised colours";
    SelectPalette(dc, old, TRUE);
    EXPECT_EQ(GdiLiveCount(GdiKind::Palette), palettes + 1); // other
    ReleaseDC(top, dc);
    DeleteObject(other);
}

TEST_F(GdiPalette, WorkersRealiseAndMakeBitmapsAtTheSameTime) {
    display::SetDepth(8);
    HWND top = MakeTop(0, 0, 8, 8);
    std::vector<std::uint32_t> cube;
    for (int i = 0; i < 216; ++i)
        cube.push_back(
            std::uint32_t(((i / 36) * 51) << 16 | ((i / 6 % 6) * 51) << 8 | (i % 6) * 51));
    std::vector<std::thread> workers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                HDC dc = GetDC(top);
                HPALETTE half = CreateHalftonePalette(dc);
                HPALETTE old = SelectPalette(dc, half, FALSE);
                RealizePalette(dc);
                BITMAPINFO bi;
                bi.bmiHeader.biWidth = 216;
                bi.bmiHeader.biHeight = 1;
                bi.bmiHeader.biBitCount = 32;
                HBITMAP bm =
                    CreateDIBitmap(dc, &bi.bmiHeader, CBM_INIT, cube.data(), &bi, DIB_RGB_COLORS);
                SelectPalette(dc, old, TRUE);
                DeleteObject(half);
                ReleaseDC(top, dc);
                if (Pixels(bm) != cube)
                    ++wrong;
                DeleteObject(bm);
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(wrong.load(), 0);
    platform::PumpUntilIdle(2000);
    EXPECT_EQ(Count(top, WM_PALETTECHANGED), 1) << "only the first realisation changed anything";
}

} // namespace
