// Drawing objects and device contexts as C++ objects.
//
// A CGdiObject that owns a GDI object (made by one of its Create calls or
// given to Attach) deletes it when destroyed; Detach hands the handle back
// without deleting it. Creating into an object that already owns one fails
// and keeps the old one. Objects that own a handle are registered, so that
// FromHandle and the SelectObject calls of CDC return the owning object;
// for a handle no object owns (a stock object, a context's default pen) they
// return a temporary object that never deletes its handle and lives until
// the calling thread goes idle (CWinApp::OnIdle) or calls DeleteTempMap.
//
// Drawing objects may be made and used on any thread, as the platform's.
#pragma once

#include "platform/framework/Geometry.h"
#include "platform/framework/MessageMap.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"

#include <cstddef>

class CDC;
class CWnd;

class CGdiObject : public CObject {
public:
    CGdiObject() = default;
    ~CGdiObject() override;

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }

    static CGdiObject* FromHandle(HGDIOBJ hObject);
    // Frees this thread's temporary objects.
    static void DeleteTempMap();

    // Takes ownership of hObject. Fails when this object owns one already or
    // another object owns hObject.
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    // Deletes the owned object. Fails (and keeps it) when the platform
    // refuses, e.g. while it is selected into a device context.
    BOOL DeleteObject();
    // A stock object (never deleted by the platform).
    BOOL CreateStockObject(int nIndex);
    int GetObject(int nCount, void* lpObject) const {
        return ::GetObject(m_hObject, nCount, lpObject);
    }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // Creates the pen at once; m_hObject stays null when that fails.
    CPen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN hPen);
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor);
    BOOL CreateSolidBrush(COLORREF crColor);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH hBrush);
};

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(const RECT* lpRect);
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN hRgn);
};

class CBitmap : public CGdiObject {
public:
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP hBitmap);
};

class CPalette : public CGdiObject {
public:
    BOOL CreatePalette(const LOGPALETTE* lpLogPalette);
    BOOL CreateHalftonePalette(CDC* pDC);
    UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, PALETTEENTRY* lpPaletteColors) const;
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    static CPalette* FromHandle(HPALETTE hPalette);
};

// A device context. A CDC deletes the memory context it holds when
// destroyed; CPaintDC and CClientDC end the painting or release the window's
// context instead. Every call on an object without a context fails as the
// platform does for a null context.
class CDC : public CObject {
public:
    CDC() = default;
    ~CDC() override;

    HDC m_hDC = nullptr;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    // Fails when this object holds a context already.
    BOOL Attach(HDC hDC);
    HDC Detach();
    // A memory context compatible with pDC (null: with the screen).
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();

    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }

    // Each returns the object selected before, or null on failure.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CBitmap* SelectObject(CBitmap* pBitmap); // memory contexts only
    CGdiObject* SelectObject(CGdiObject* pObject);
    HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
    CGdiObject* SelectStockObject(int nIndex);
    // A region selects as the clip region; returns its complexity.
    int SelectObject(CRgn* pRgn) { return SelectClipRgn(pRgn); }
    // A copy of the region becomes the clip region; null removes the clip.
    int SelectClipRgn(CRgn* pRgn);
    int GetClipBox(RECT* lpRect) const { return ::GetClipBox(m_hDC, lpRect); }

    CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    BOOL UpdateColors() { return ::UpdateColors(m_hDC); }

    int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
    int GetROP2() const { return ::GetROP2(m_hDC); }

    // Returns the previous position.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }

    void FillSolidRect(const RECT* lpRect, COLORREF clr) { ::FillSolidRect(m_hDC, lpRect, clr); }
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void FillRect(const RECT* lpRect, CBrush* pBrush);
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(const RECT* lpRect);
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(const RECT* lpRect);
    COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
    BOOL DrawIcon(POINT point, HICON hIcon) { return ::DrawIcon(m_hDC, point.x, point.y, hIcon); }
    BOOL DrawEdge(RECT* lpRect, UINT nEdge, UINT nFlags) {
        return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags);
    }

    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                DWORD dwRop);
    // Draws size.cx x size.cy of the bitmap at pt (DST_BITMAP is implied).
    BOOL DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush = nullptr);
};

// Painting a window in answer to WM_PAINT: BeginPaint when constructed,
// EndPaint when destroyed. For a null or destroyed window the object holds
// no context and draws nothing.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd = nullptr;
};

// A window's client-area context: GetDC when constructed, ReleaseDC when
// destroyed. A null pWnd gives the screen's context; an object without a
// window holds no context.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd = nullptr;
};

namespace afx {
// For tests: drawing objects that own a handle; this thread's temporaries.
std::size_t PermanentGdiCount();
std::size_t TemporaryGdiCount();
} // namespace afx
