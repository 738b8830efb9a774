// Drawing objects and device contexts: ownership, selection, painting
// contexts, and use from worker threads.
#include "platform/framework/Afx.h"

#include "support/GdiTest.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The tests count live GDI objects before and after the wrappers come and go, so a leak or an
// early deletion shows up as a changed number. Drawing is checked by reading pixels back, from a
// memory context or from the shown window. After each test the fixture frees the temporary
// wrappers and expects no permanent one to remain, and only then lets the base class tear down.
class FrameworkGdiTest : public gdisupport::GdiTest {
protected:
    void TearDown() override {
        CGdiObject::DeleteTempMap();
        CWnd::DeleteTempMap();
        EXPECT_EQ(afx::PermanentGdiCount(), 0u);
        GdiTest::TearDown();
    }
};

TEST_F(FrameworkGdiTest, ObjectsDeleteWhatTheyOwn) {
    const int start = GdiLiveTotal();
    {
        CPen pen(PS_SOLID, 0, RGB(1, 2, 3));
        CBrush brush(RGB(4, 5, 6));
        CRgn region;
        ASSERT_TRUE(region.CreateRectRgn(0, 0, 5, 5));
        CDC memory;
        ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&memory, 4, 3));
        CPalette palette;
        ASSERT_TRUE(palette.CreateHalftonePalette(&memory));
        EXPECT_NE(pen.m_hObject, nullptr);
        EXPECT_NE(brush.m_hObject, nullptr);
        // The six are the pen, brush, region, memory context, bitmap and palette.
        EXPECT_EQ(GdiLiveTotal(), start + 6);

        BITMAP info;
        EXPECT_NE(bitmap.GetBitmap(&info), 0);
        EXPECT_EQ(info.bmWidth, 4);
        EXPECT_EQ(info.bmHeight, 3);

        // Creating into an object that owns one fails and keeps the old one.
        HGDIOBJ old = pen.m_hObject;
        EXPECT_FALSE(pen.CreatePen(PS_SOLID, 0, RGB(9, 9, 9)));
        EXPECT_EQ(pen.m_hObject, old);
        EXPECT_EQ(GdiLiveTotal(), start + 6);
    }
    EXPECT_EQ(GdiLiveTotal(), start);

    // Detach hands the handle over; Attach takes one, but only once.
    HGDIOBJ handle;
    {
        CBrush brush(RGB(1, 1, 1));
        handle = brush.Detach();
        EXPECT_EQ(brush.m_hObject, nullptr);
    }
    // The emptied brush had nothing to delete, so the handle outlives it and is still counted.
    EXPECT_EQ(GdiLiveTotal(), start + 1);
    {
        CBrush first, second;
        ASSERT_TRUE(first.Attach(handle));
        EXPECT_FALSE(second.Attach(handle));
        EXPECT_EQ(CGdiObject::FromHandle(handle), &first);
    }
    // Only the first brush owned the handle; the refused one stayed empty, so the handle is
    // deleted once.
    EXPECT_EQ(GdiLiveTotal(), start);
}

TEST_F(FrameworkGdiTest, SelectObjectReturnsThePreviousObject) {
    const int start = GdiLiveTotal();
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 8, 8));
    CPen red(PS_SOLID, 0, RGB(255, 0, 0)), blue(PS_SOLID, 0, RGB(0, 0, 255));

    // The context starts with a default bitmap that no object here owns, so the result is a
    // temporary wrapper around its handle. It must be selected back before the temporaries are
    // freed below.
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    ASSERT_NE(oldBitmap, nullptr);
    CPen* original = dc.SelectObject(&red);
    ASSERT_NE(original, nullptr);
    EXPECT_NE(original, &red);
    EXPECT_EQ(original, CPen::FromHandle(*original)) << "one temporary per handle";
    EXPECT_EQ(dc.SelectObject(&blue), &red);

    // An object selected into a context cannot be deleted; it stays owned.
    EXPECT_FALSE(blue.DeleteObject());
    EXPECT_NE(blue.m_hObject, nullptr);

    CGdiObject* fromStock = dc.SelectStockObject(BLACK_PEN);
    EXPECT_EQ(fromStock->m_hObject, blue.m_hObject);
    EXPECT_EQ(dc.SelectObject(original)->m_hObject, GetStockObject(BLACK_PEN));
    // Selecting the stock pen took blue out of the context, so the deletion refused earlier now
    // succeeds.
    EXPECT_TRUE(blue.DeleteObject());
    EXPECT_EQ(dc.SelectObject(oldBitmap), &bitmap);

    // Temporaries only hold handles: freeing them deletes nothing.
    EXPECT_GT(afx::TemporaryGdiCount(), 0u);
    CGdiObject::DeleteTempMap();
    EXPECT_EQ(afx::TemporaryGdiCount(), 0u);
    EXPECT_EQ(GdiLiveTotal(), start + 3); // dc, bitmap, red
}

TEST_F(FrameworkGdiTest, DrawsThroughTheContext) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap canvas;
    ASSERT_TRUE(canvas.CreateCompatibleBitmap(&dc, 20, 10));
    CBitmap* old = dc.SelectObject(&canvas);
    dc.FillSolidRect(0, 0, 20, 10, RGB(0, 0, 0));
    dc.FillSolidRect(CRect(2, 2, 4, 4), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 255, 255));
    // The rectangle's right and bottom are exclusive: it covers 2 and 3 on each axis, and 4 keeps
    // the background.
    EXPECT_EQ(dc.GetPixel(4, 4), RGB(0, 0, 0));

    CPen green(PS_SOLID, 0, RGB(0, 255, 0));
    CPen* oldPen = dc.SelectObject(&green);
    dc.MoveTo(0, 9);
    EXPECT_TRUE(dc.LineTo(5, 9));
    // The line moved the current position to (5, 9) although it did not draw that pixel.
    EXPECT_EQ(dc.MoveTo(10, 0), CPoint(5, 9)) << "MoveTo returns the previous position";
    EXPECT_EQ(dc.GetPixel(4, 9), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(5, 9), RGB(0, 0, 0)) << "lines leave out their end point";
    dc.SelectObject(oldPen);

    // Clipping through a region object, undone by SaveDC / RestoreDC.
    int saved = dc.SaveDC();
    CRgn clip;
    ASSERT_TRUE(clip.CreateRectRgn(10, 0, 20, 10));
    EXPECT_EQ(dc.SelectClipRgn(&clip), SIMPLEREGION);
    // The fill spans the whole bitmap, but the clip admits only columns 10 to 19, so column 9
    // stays black.
    dc.FillSolidRect(0, 0, 20, 10, RGB(0, 0, 255));
    EXPECT_TRUE(dc.RestoreDC(saved));
    CRect box;
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 20, 10));
    EXPECT_EQ(dc.GetPixel(9, 5), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(10, 5), RGB(0, 0, 255));

    // BitBlt and DrawState copy a bitmap.
    CDC source;
    ASSERT_TRUE(source.CreateCompatibleDC(&dc));
    CBitmap tile;
    ASSERT_TRUE(tile.CreateCompatibleBitmap(&dc, 2, 2));
    CBitmap* oldTile = source.SelectObject(&tile);
    source.FillSolidRect(0, 0, 2, 2, RGB(255, 0, 255));
    EXPECT_TRUE(dc.BitBlt(0, 0, 2, 2, &source, 0, 0, SRCCOPY));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 255));
    // A bitmap can be selected into only one context at a time, so the tile is released before
    // DrawState draws from it.
    source.SelectObject(oldTile);
    EXPECT_TRUE(dc.DrawState(CPoint(6, 6), CSize(2, 2), &tile, DSS_NORMAL));
    EXPECT_EQ(dc.GetPixel(7, 7), RGB(255, 0, 255));

    // The canvas is declared after dc and therefore destroyed first; still selected, it could not
    // be deleted.
    dc.SelectObject(old);
}

// Counts its paints and keeps the handle of the last paint context. That handle serves only as
// proof that painting had a context, because CPaintDC gives it up when OnPaint returns.
class CPaintedWnd : public CWnd {
public:
    int paints = 0;
    HDC seen = nullptr;

protected:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        seen = dc.m_hDC;
        ++paints;
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(0, 128, 0));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(FrameworkGdiTest, PaintAndClientContextsBalance) {
    const int contexts = GdiLiveCount(GdiKind::DC);
    CPaintedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 30, 20, nullptr, 0));
    platform::PumpUntilIdle(2000);
    EXPECT_EQ(wnd.paints, 1);
    EXPECT_NE(wnd.seen, nullptr);
    // In a window of 30 by 20 this is the last pixel, so the fill reached the far corner.
    EXPECT_EQ(gdisupport::Shown(wnd.m_hWnd, 29, 19), 0x008000u);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(wnd.m_hWnd, &update, FALSE)) << "CPaintDC validated the window";
    EXPECT_EQ(GdiLiveCount(GdiKind::DC), contexts);

    {
        CClientDC dc(&wnd);
        ASSERT_NE(dc.m_hDC, nullptr);
        EXPECT_EQ(WindowFromDC(dc), wnd.m_hWnd);
        dc.SetPixel(0, 0, RGB(255, 0, 0));
    }
    // Shown gives red in the high byte, while RGB puts it in the low one: RGB(255, 0, 0) is
    // 0x0000FF as a number but reads back here as 0xFF0000.
    EXPECT_EQ(gdisupport::Shown(wnd.m_hWnd, 0, 0), 0xFF0000u);
    EXPECT_EQ(GdiLiveCount(GdiKind::DC), contexts);

    // Without a window the contexts hold nothing and draw nothing.
    wnd.DestroyWindow();
    {
        CPaintDC paint(&wnd);
        CClientDC client(&wnd);
        EXPECT_EQ(paint.m_hDC, nullptr);
        EXPECT_EQ(client.m_hDC, nullptr);
        client.FillSolidRect(0, 0, 5, 5, RGB(1, 2, 3));
        EXPECT_EQ(client.GetDeviceCaps(BITSPIXEL), 0);
    }
    EXPECT_EQ(GdiLiveCount(GdiKind::DC), contexts);
}

TEST_F(FrameworkGdiTest, WorkersUseTheirOwnObjects) {
    const int start = GdiLiveTotal();
    auto work = [] {
        for (int i = 0; i < 200; ++i) {
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            CBitmap bitmap;
            bitmap.CreateCompatibleBitmap(&dc, 4, 4);
            CBitmap* old = dc.SelectObject(&bitmap);
            CPen pen(PS_SOLID, 0, RGB(i, 0, 0));
            CPen* oldPen = dc.SelectObject(&pen);
            dc.LineTo(3, 3);
            // Both old objects go back before the iteration ends, because the pen and bitmap are
            // destroyed before the context that would still hold them.
            dc.SelectObject(oldPen);
            dc.SelectObject(old);
        }
        // SelectObject returned temporary wrappers for the default bitmap and pen; they are freed
        // once the loop no longer uses them.
        CGdiObject::DeleteTempMap();
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back(work);
    // The test's own thread does the same work while the three workers run.
    work();
    for (std::thread& t : workers)
        t.join();
    // The total is comparable only after the joins, since a running worker still holds live
    // objects.
    EXPECT_EQ(GdiLiveTotal(), start);
}

} // namespace
