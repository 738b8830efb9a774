// Handles, stock objects, selection, deletion, live counts and contexts.
#include "support/GdiTest.h"

#include <cstdint>
#include <thread>
#include <vector>

using namespace gdisupport;

namespace {

// Exercises a GDI layer through its handle-based calls, from creating and selecting objects to
// deleting them and releasing contexts. Most tests follow one object's life: it is made, held by a
// context or a saved state, let go, and then deleted. A held object refuses deletion, so the order
// of restoring and deleting matters throughout. Leaks are found by comparing live counts with a
// reading taken earlier in the same test, not with zero. The remaining tests cover clipping,
// device capabilities, window contexts that outlive their window, and use from several threads.
class GdiObjects : public GdiTest {};

TEST_F(GdiObjects, EveryKindIsCountedWhileAliveAndStaleHandlesFail) {
    // Baselines for each kind, so the checks below measure only what this test adds or removes.
    int pens = GdiLiveCount(GdiKind::Pen), brushes = GdiLiveCount(GdiKind::Brush),
        regions = GdiLiveCount(GdiKind::Region), bitmaps = GdiLiveCount(GdiKind::Bitmap),
        palettes = GdiLiveCount(GdiKind::Palette), dcs = GdiLiveCount(GdiKind::DC);
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HRGN rgn = CreateRectRgn(0, 0, 10, 10);
    HDC screen = GetDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, 4, 4);
    HPALETTE pal = CreateHalftonePalette(screen);
    HDC mem = CreateCompatibleDC(screen);
    ASSERT_TRUE(pen && brush && rgn && bm && pal && mem && screen);
    EXPECT_EQ(GdiLiveCount(GdiKind::Pen), pens + 1);
    EXPECT_EQ(GdiLiveCount(GdiKind::Brush), brushes + 1);
    EXPECT_EQ(GdiLiveCount(GdiKind::Region), regions + 1);
    EXPECT_EQ(GdiLiveCount(GdiKind::Bitmap), bitmaps + 1);
    EXPECT_EQ(GdiLiveCount(GdiKind::Palette), palettes + 1);
    // Two contexts are alive: the one from GetDC and the memory context.
    EXPECT_EQ(GdiLiveCount(GdiKind::DC), dcs + 2);

    for (HGDIOBJ o : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(rgn), HGDIOBJ(bm), HGDIOBJ(pal)})
        EXPECT_TRUE(DeleteObject(o));
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);

    // Every handle is stale now: each call fails with its documented result.
    for (HGDIOBJ o : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(rgn), HGDIOBJ(bm), HGDIOBJ(pal)})
        EXPECT_FALSE(DeleteObject(o));
    EXPECT_FALSE(DeleteDC(mem));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
    EXPECT_EQ(SelectObject(mem, GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 0);
    EXPECT_EQ(RealizePalette(mem), GDI_ERROR);
    EXPECT_EQ(SelectPalette(mem, nullptr, FALSE), nullptr);
    EXPECT_EQ(SetROP2(mem, R2_NOT), 0);
    EXPECT_FALSE(MoveToEx(mem, 0, 0, nullptr));
    EXPECT_EQ(GetPixel(mem, 0, 0), CLR_INVALID);
    EXPECT_FALSE(ReadBitmapPixels(bm, nullptr, nullptr, nullptr));
    BITMAP info;
    EXPECT_EQ(GetObject(bm, sizeof info, &info), 0);
    // With a null buffer a live palette answers with its number of entries, so 0 here means the
    // handle itself was refused.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 0u);
    EXPECT_EQ(SelectClipRgn(mem, nullptr), RGN_ERROR);
    // Made-up values are never taken for objects.
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(std::uintptr_t(0x1234))));
    // Back at the baseline: both contexts were counted out once, and the failed second attempts
    // did not lower the count again.
    EXPECT_EQ(GdiLiveCount(GdiKind::DC), dcs);
}

// A stale handle must not come back to life when its slot is reused, however
// many objects were made and deleted in between. The hook stands in for the
// create/delete pairs (2^24 - 1 of them wrapped the old 24-bit generation).
TEST_F(GdiObjects, StaleHandlesStayStaleWhenTheirSlotIsReusedAfterManyGenerations) {
    // The first two values sit on either side of the 24-bit limit. The third is 2147495993, which
    // fits in 32 unsigned bits but would be negative as a signed 32-bit integer.
    for (std::uint32_t pairs : {(1u << 24) - 1, 1u << 24, (1u << 31) + 12345u}) {
        SCOPED_TRACE(pairs);
        HPEN stale = CreatePen(PS_SOLID, 0, RGB(1, 2, 3));
        ASSERT_TRUE(DeleteObject(stale));
        platform::AgeFreeGdiSlots(pairs);
        // Enough brushes to take every free slot, the stale pen's included.
        int before = GdiLiveCount(GdiKind::Brush);
        // The brushes are all kept alive until the checks are done, so the stale pen's old slot is
        // occupied while its handle is tried.
        std::vector<HBRUSH> brushes;
        for (int i = 0; i < 5000; ++i)
            brushes.push_back(CreateSolidBrush(RGB(4, 5, 6)));
        // A lookup that went by slot alone would find a live brush here and delete it, which the
        // count below would also show as one too few.
        EXPECT_FALSE(DeleteObject(stale)) << "the stale pen deleted a brush";
        EXPECT_EQ(SelectObject(nullptr, stale), nullptr);
        EXPECT_EQ(GdiLiveCount(GdiKind::Brush), before + 5000);
        for (HBRUSH b : brushes)
            EXPECT_TRUE(DeleteObject(b));
    }
}

TEST_F(GdiObjects, BadArgumentsMakeNothing) {
    // The total spans the kinds, so a failing call that left any counted object behind would show
    // up at the end.
    int before = GdiLiveTotal();
    EXPECT_EQ(CreatePen(PS_SOLID, -1, 0), nullptr);
    EXPECT_EQ(CreatePen(3, 1, 0), nullptr); // a style this layer does not draw
    EXPECT_EQ(CreateRectRgnIndirect(nullptr), nullptr);
    // The brush is a live object of the wrong kind, so the call has to check what a handle refers
    // to and not just that it exists.
    EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(GetStockObject(WHITE_BRUSH))), nullptr);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(screen, 0, 5), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(screen, 5, -1), nullptr);
    // 65536 * 65536 is 2^32 pixels, which wraps to 0 in 32-bit arithmetic, so the size limit must
    // hold without relying on such a product.
    EXPECT_EQ(CreateCompatibleBitmap(screen, 1 << 16, 1 << 16), nullptr); // too large
    // Released before the final comparison, as the screen context would otherwise count as one
    // extra object.
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetStockObject(12), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GdiLiveTotal(), before);
}

TEST_F(GdiObjects, StockObjectsAreNeverCountedNorDeleted) {
    int before = GdiLiveTotal();
    for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                  WHITE_PEN, BLACK_PEN, NULL_PEN, DEFAULT_PALETTE}) {
        HGDIOBJ o = GetStockObject(i);
        ASSERT_NE(o, nullptr) << i;
        // Deletion reports success but has no effect: the same index gives the same handle again
        // afterwards.
        EXPECT_TRUE(DeleteObject(o)) << i; // harmless
        EXPECT_EQ(GetStockObject(i), o) << i;
    }
    EXPECT_NE(GetSysColorBrush(COLOR_BTNFACE), nullptr);
    EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_BTNFACE)));
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
    EXPECT_EQ(GdiLiveTotal(), before);
    // A stock brush still paints after being "deleted".
    MemCanvas c(2, 2);
    RECT r{0, 0, 2, 2};
    EXPECT_TRUE(FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
    EXPECT_EQ(c.At(1, 1), 0xFFFFFFu);
}

TEST_F(GdiObjects, SelectReturnsThePreviousObjectAndSelectedObjectsCannotBeDeleted) {
    HDC mem = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    HBITMAP bm = CreateCompatibleBitmap(mem, 3, 3);
    HPALETTE pal = CreateHalftonePalette(mem);

    // The previous objects are kept because putting them back is what later frees this test's own
    // objects for deletion.
    HGDIOBJ oldPen = SelectObject(mem, pen);
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(mem, brush);
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    HGDIOBJ oldBitmap = SelectObject(mem, bm);
    ASSERT_NE(oldBitmap, nullptr); // the default 1 x 1 bitmap
    BITMAP info;
    // GetObject returns the number of bytes it wrote, so a full BITMAP gives its own size.
    ASSERT_EQ(GetObject(oldBitmap, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 32);
    HPALETTE oldPal = SelectPalette(mem, pal, FALSE);
    EXPECT_EQ(oldPal, GetStockObject(DEFAULT_PALETTE));

    for (HGDIOBJ o : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(bm), HGDIOBJ(pal)})
        EXPECT_FALSE(DeleteObject(o)) << "deleted while selected";
    // Selecting the same object again keeps it selected.
    EXPECT_EQ(SelectObject(mem, pen), pen);
    // A bitmap lives in one memory context at a time; palettes are not
    // selected through SelectObject; window contexts take no bitmap.
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, bm), nullptr);
    EXPECT_EQ(SelectObject(other, pal), nullptr);
    HDC screen = GetDC(nullptr);
    // A fresh bitmap that no context holds, so the refusal below is due to the window context and
    // not to the bitmap being in use.
    HBITMAP loose = CreateCompatibleBitmap(screen, 1, 1);
    EXPECT_EQ(SelectObject(screen, loose), nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_TRUE(DeleteObject(loose));

    // Each call returns the object it replaces. The pen was selected twice in a row, yet one
    // replacement must release it, so reselecting may not add a second hold.
    EXPECT_EQ(SelectObject(mem, oldPen), pen);
    EXPECT_EQ(SelectObject(mem, oldBrush), brush);
    EXPECT_EQ(SelectObject(mem, oldBitmap), bm);
    EXPECT_EQ(SelectPalette(mem, oldPal, TRUE), pal);
    // Free again: another context may take the bitmap, and all can go.
    HGDIOBJ otherOld = SelectObject(other, bm);
    EXPECT_NE(otherOld, nullptr);
    // Putting the default bitmap back releases bm, which could not be deleted while selected here.
    SelectObject(other, otherOld);
    for (HGDIOBJ o : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(bm), HGDIOBJ(pal)})
        EXPECT_TRUE(DeleteObject(o));
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteDC(mem));
}

TEST_F(GdiObjects, DeletingAContextLetsGoOfWhatItHeld) {
    HDC mem = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 0, 0);
    HBITMAP bm = CreateCompatibleBitmap(mem, 2, 2);
    SelectObject(mem, pen);
    SelectObject(mem, bm);
    // The pen and bitmap are still selected at this point. Their deletion below succeeds only if
    // the context drops its holds as it goes.
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(bm));
}

TEST_F(GdiObjects, SaveAndRestoreBringBackSelectionsAndKeepThemAlive) {
    HDC mem = CreateCompatibleDC(nullptr);
    HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 0, RGB(0, 0, 255));
    HGDIOBJ original = SelectObject(mem, red);
    // Set before the first save, so level 1 records the red pen together with R2_NOT, and level 2
    // later records the blue pen with R2_COPYPEN.
    SetROP2(mem, R2_NOT);
    int level = SaveDC(mem);
    EXPECT_EQ(level, 1);
    SelectObject(mem, blue);
    SetROP2(mem, R2_COPYPEN);
    EXPECT_EQ(SaveDC(mem), 2);
    // Blue is the current pen by now, so level 1 is all that keeps red from being deleted.
    EXPECT_FALSE(DeleteObject(red)) << "a saved state still holds it";
    // Only levels 1 and 2 exist. These refused calls must leave the saved states intact, because
    // level 1 is restored next.
    EXPECT_FALSE(RestoreDC(mem, 3));
    EXPECT_FALSE(RestoreDC(mem, 0));
    EXPECT_TRUE(RestoreDC(mem, level)); // drops level 2 as well
    EXPECT_EQ(GetROP2(mem), R2_NOT);
    EXPECT_FALSE(RestoreDC(mem, -1)); // nothing saved any more
    // Blue was held by the selection and by level 2. Restoring level 1 ended both holds.
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_EQ(SelectObject(mem, original), red);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteDC(mem));
}

TEST_F(GdiObjects, RegionsAreNormalisedAndClipSelectionCopiesThem) {
    MemCanvas c(10, 10);
    // The corners (8, 6) and (2, 1) are sorted into left 2, top 1, right 8, bottom 6, as the clip
    // box shows below.
    HRGN rgn = CreateRectRgn(8, 6, 2, 1); // corners in any order
    EXPECT_EQ(SelectClipRgn(c.dc, rgn), SIMPLEREGION);
    EXPECT_TRUE(DeleteObject(rgn)) << "the context keeps a copy, not the region";
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 8);
    EXPECT_EQ(box.bottom, 6);
    HRGN outside = CreateRectRgn(20, 20, 30, 30);
    // The region lies wholly beyond the 10 x 10 canvas, so the clip is empty, which is a valid
    // result and not RGN_ERROR.
    EXPECT_EQ(SelectClipRgn(c.dc, outside), NULLREGION);
    // For a region, SelectObject sets the clip and returns the region type cast to a handle, not a
    // previous object, so there is nothing to put back.
    EXPECT_EQ(SelectObject(c.dc, outside), reinterpret_cast<HGDIOBJ>(std::intptr_t(NULLREGION)));
    EXPECT_TRUE(DeleteObject(outside));
    // A null region removes the clip, and the box grows back to the full canvas.
    EXPECT_EQ(SelectClipRgn(c.dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 10);
}

TEST_F(GdiObjects, DeviceCapsFollowTheDisplayDepth) {
    HDC screen = GetDC(nullptr);
    struct Case {
        int depth, palette, sizePalette;
    };
    // One screen context is asked after each depth change, so its answers must follow the current
    // display and not the depth at the time of GetDC.
    for (Case c : {Case{8, RC_PALETTE, 256}, Case{15, 0, 0}, Case{16, 0, 0}, Case{24, 0, 0},
                   Case{32, 0, 0}, Case{4, 0, 0}}) {
        platform::display::SetDepth(c.depth);
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), c.depth);
        EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
        // RASTERCAPS is a set of flags, so the palette bit is masked out and compared with the
        // flag's own value or 0.
        EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, c.palette) << c.depth;
        EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), c.sizePalette) << c.depth;
    }
    EXPECT_EQ(GetDeviceCaps(screen, 9999), 0);
    ReleaseDC(nullptr, screen);
}

TEST_F(GdiObjects, WindowContextsAndTheirFailures) {
    HWND top = MakeTop(10, 10, 40, 30);
    HWND other = MakeTop(60, 10, 40, 30);
    HDC dc = GetDC(top);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), top);
    EXPECT_EQ(DeleteDC(dc), FALSE) << "window contexts go back through ReleaseDC";
    EXPECT_EQ(ReleaseDC(other, dc), 0) << "another window's context";
    PAINTSTRUCT ps;
    // An ordinary GetDC context is placed in the structure by hand. EndPaint must refuse it
    // because it did not come from BeginPaint.
    ps.hdc = dc;
    EXPECT_FALSE(EndPaint(top, &ps)) << "not a paint context";

    // The context is deliberately still out when its window goes. The refused calls above must not
    // have released it.
    DestroyWindow(top);
    // The window is gone: drawing and reading fail, the device still answers,
    // and the context can still be given back.
    RECT r{0, 0, 5, 5};
    EXPECT_FALSE(FillSolidRect(dc, &r, RGB(1, 1, 1)));
    EXPECT_FALSE(LineTo(dc, 3, 3));
    EXPECT_FALSE(Ellipse(dc, 0, 0, 5, 5));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 0, 0, 0), CLR_INVALID);
    EXPECT_EQ(SelectClipRgn(dc, nullptr), RGN_ERROR);
    EXPECT_FALSE(UpdateColors(dc));
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    // The window handle is stale, yet it still has to match the context it was obtained for.
    EXPECT_EQ(ReleaseDC(top, dc), 1);
    EXPECT_EQ(GetDC(top), nullptr);
    EXPECT_EQ(BeginPaint(top, &ps), nullptr);
}

TEST_F(GdiObjects, ObjectsAreMadeAndDeletedFromManyThreadsAtOnce) {
    HWND top = MakeTop(0, 0, 20, 20);
    std::vector<std::thread> threads;
    // Four threads run 200 rounds each, 800 in all. They share the window, while every context and
    // bitmap belongs to a single round.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([top] {
            for (int i = 0; i < 200; ++i) {
                HDC dc = GetDC(top);
                HDC mem = CreateCompatibleDC(dc);
                HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
                HGDIOBJ old = SelectObject(mem, bm);
                RECT r{0, 0, 8, 8};
                FillSolidRect(mem, &r, RGB(i, 0, 0));
                // The old bitmap goes back first, since deleting bm while it is selected would
                // fail and leave one bitmap behind per round.
                SelectObject(mem, old);
                DeleteObject(bm);
                DeleteDC(mem);
                ReleaseDC(top, dc);
            }
        });
    // Every thread must be joined before the vector is destroyed, because destroying a joinable
    // std::thread ends the program.
    for (auto& t : threads)
        t.join();
}

} // namespace
