/*
 * Wraps GDI handles in C++ objects and keeps track of which object owns which handle. Drawing
 * objects created here pass through Own and Attach into one locked, process-wide registry, and
 * Detach takes them out again. FromHandleAs looks in that registry first and otherwise hands out a
 * temporary from a per-thread table, which is how the typed SelectObject calls turn the platform's
 * previous handle back into an object. Device contexts are not registered: a CDC just holds its
 * handle, and the painting and client classes must release theirs and detach before the base
 * destructor runs, since that would delete it.
 */
#include "platform/framework/AfxGdi.h"

#include "platform/framework/Wnd.h"

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace {

// Objects that own a handle, from every thread.
struct Owners {
    // Guards byHandle. The temporaries need no lock because each thread has its own table.
    std::mutex mu;
    // At most one owner per handle. The pointers do not own the objects; ~CGdiObject removes its
    // entry through Detach.
    std::unordered_map<HGDIOBJ, CGdiObject*> byHandle;
};

// Never destroyed: drawing objects with static storage duration may still
// deregister while statics are torn down.
Owners& Registry() {
    static Owners* const owners = new Owners;
    return *owners;
}

// This thread's temporary objects, one per handle and C++ type.
struct Temporaries {
    // The type is part of the key because one handle may be asked for as CPen and as CGdiObject,
    // which gives two separate temporaries.
    std::map<std::pair<HGDIOBJ, std::type_index>, std::unique_ptr<CGdiObject>> objects;
    // Every temporary pointer handed out on this thread dangles after this call.
    void Clear() {
        for (auto& entry : objects)
            entry.second->m_hObject = nullptr; // a temporary never deletes its handle
        objects.clear();
    }
    // Runs at thread exit. Without Clear, destroying the map would run ~CGdiObject with handles
    // still set and delete objects the temporaries do not own.
    ~Temporaries() { Clear(); }
};

Temporaries& Temps() {
    thread_local Temporaries temps;
    return temps;
}

template <class T> T* FromHandleAs(HGDIOBJ handle) {
    if (!handle)
        return nullptr;
    {
        Owners& r = Registry();
        std::lock_guard<std::mutex> lock(r.mu);
        auto it = r.byHandle.find(handle);
        // An owner of another type does not match: a handle owned by a CPen but asked for as
        // CBrush falls through to a temporary. Asking for CGdiObject matches any owner.
        if (it != r.byHandle.end())
            if (T* owner = dynamic_cast<T*>(it->second))
                return owner;
    }
    // operator[] makes an empty slot on the first request, so later requests for the same handle
    // and type return the same object until the table is cleared.
    std::unique_ptr<CGdiObject>& slot = Temps().objects[{handle, std::type_index(typeid(T))}];
    if (!slot) {
        slot = std::make_unique<T>();
        // Set directly rather than through Attach, which would register the temporary as the owner
        // and block a real one.
        slot->m_hObject = handle;
    }
    return static_cast<T*>(slot.get());
}

// Attach for a handle just made; a null handle (the platform refused) fails.
BOOL Own(CGdiObject* object, HGDIOBJ handle) {
    if (!handle)
        return FALSE;
    // Attach also refuses a handle that is still registered to another object. The new handle then
    // has no owner, so it is deleted here rather than leaked.
    if (!object->Attach(handle)) {
        ::DeleteObject(handle);
        return FALSE;
    }
    return TRUE;
}

} // namespace

// --- CGdiObject ---------------------------------------------------------------------

CGdiObject::~CGdiObject() {
    // The registration goes even when the platform refuses to delete, so no
    // entry outlives this object.
    if (m_hObject) {
        ::DeleteObject(m_hObject);
        Detach();
    }
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
    return FromHandleAs<CGdiObject>(hObject);
}

void CGdiObject::DeleteTempMap() {
    Temps().Clear();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (!hObject || m_hObject)
        return FALSE;
    Owners& r = Registry();
    std::lock_guard<std::mutex> lock(r.mu);
    // emplace leaves an existing entry alone, so the first owner keeps the handle and this object
    // stays empty.
    if (!r.byHandle.emplace(hObject, this).second)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ handle = m_hObject;
    if (!handle)
        return nullptr;
    Owners& r = Registry();
    std::lock_guard<std::mutex> lock(r.mu);
    auto it = r.byHandle.find(handle);
    // A temporary can carry a handle that is registered to a real owner; detaching the temporary
    // must not remove that owner's entry.
    if (it != r.byHandle.end() && it->second == this)
        r.byHandle.erase(it);
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // The platform is asked first, so a refusal leaves both m_hObject and the registration in
    // place.
    if (!::DeleteObject(m_hObject))
        return FALSE;
    Detach();
    return TRUE;
}

BOOL CGdiObject::CreateStockObject(int nIndex) {
    if (m_hObject)
        return FALSE;
    HGDIOBJ stock = GetStockObject(nIndex);
    // Registered like any other handle, so this fails while another object holds the same stock
    // handle.
    return stock ? Attach(stock) : FALSE;
}

// --- Pens, brushes, regions, bitmaps, palettes --------------------------------------

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) {
    CreatePen(nPenStyle, nWidth, crColor);
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    // The test comes before the platform call, so no pen is created for an object that could not
    // take it. The other Create calls follow the same pattern.
    return m_hObject ? FALSE : Own(this, ::CreatePen(nPenStyle, nWidth, crColor));
}

CPen* CPen::FromHandle(HPEN hPen) {
    return FromHandleAs<CPen>(hPen);
}

CBrush::CBrush(COLORREF crColor) {
    CreateSolidBrush(crColor);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    return m_hObject ? FALSE : Own(this, ::CreateSolidBrush(crColor));
}

CBrush* CBrush::FromHandle(HBRUSH hBrush) {
    return FromHandleAs<CBrush>(hBrush);
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) {
    return m_hObject ? FALSE : Own(this, ::CreateRectRgn(x1, y1, x2, y2));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* lpRect) {
    return m_hObject || !lpRect ? FALSE : Own(this, ::CreateRectRgnIndirect(lpRect));
}

CRgn* CRgn::FromHandle(HRGN hRgn) {
    return FromHandleAs<CRgn>(hRgn);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    if (m_hObject)
        return FALSE;
    return Own(this, ::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) {
    return FromHandleAs<CBitmap>(hBitmap);
}

BOOL CPalette::CreatePalette(const LOGPALETTE* lpLogPalette) {
    return m_hObject || !lpLogPalette ? FALSE : Own(this, ::CreatePalette(lpLogPalette));
}

BOOL CPalette::CreateHalftonePalette(CDC* pDC) {
    return m_hObject ? FALSE : Own(this, ::CreateHalftonePalette(pDC ? pDC->m_hDC : nullptr));
}

UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries,
                                 PALETTEENTRY* lpPaletteColors) const {
    return ::GetPaletteEntries(*this, nStartIndex, nNumEntries, lpPaletteColors);
}

CPalette* CPalette::FromHandle(HPALETTE hPalette) {
    return FromHandleAs<CPalette>(hPalette);
}

// --- CDC ------------------------------------------------------------------------------

CDC::~CDC() {
    // Does nothing when a derived destructor has already detached the context.
    DeleteDC();
}

BOOL CDC::Attach(HDC hDC) {
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC hdc = m_hDC;
    m_hDC = nullptr;
    return hdc;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    if (m_hDC)
        return FALSE;
    // Attach rejects null, so a failed creation returns FALSE and leaves this object empty.
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC() {
    if (!m_hDC || !::DeleteDC(m_hDC))
        return FALSE;
    m_hDC = nullptr;
    return TRUE;
}

// The previous pen comes back as its owning CPen if there is one, otherwise as a temporary. A
// caller keeping a temporary to restore later must do so before this thread's temporaries are
// cleared. The brush, bitmap, palette and generic versions work alike.
CPen* CDC::SelectObject(CPen* pPen) {
    return CPen::FromHandle(
        static_cast<HPEN>(::SelectObject(m_hDC, pPen ? pPen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    return CBrush::FromHandle(
        static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush ? pBrush->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return CBitmap::FromHandle(
        static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr)));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject ? pObject->m_hObject : nullptr));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    HGDIOBJ stock = GetStockObject(nIndex);
    // The stock object's kind is known only at run time, so the previous object is looked up as a
    // plain CGdiObject.
    return stock ? CGdiObject::FromHandle(::SelectObject(m_hDC, stock)) : nullptr;
}

int CDC::SelectClipRgn(CRgn* pRgn) {
    return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr);
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
    return CPalette::FromHandle(::SelectPalette(
        m_hDC, pPalette ? static_cast<HPALETTE>(pPalette->m_hObject) : nullptr, bForceBackground));
}

CPoint CDC::MoveTo(int x, int y) {
    POINT previous;
    ::MoveToEx(m_hDC, x, y, &previous);
    return previous;
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    // Turns a size into right and bottom edges: x 10, y 20, cx 30, cy 40 gives the rectangle 10,
    // 20, 40, 60.
    RECT rc{x, y, x + cx, y + cy};
    ::FillSolidRect(m_hDC, &rc, clr);
}

void CDC::FillRect(const RECT* lpRect, CBrush* pBrush) {
    ::FillRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}

BOOL CDC::Rectangle(const RECT* lpRect) {
    return lpRect ? Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

BOOL CDC::Ellipse(const RECT* lpRect) {
    return lpRect ? Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc,
                    dwRop);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush) {
    // The bitmap handle travels in the LPARAM data argument, and DST_BITMAP tells the platform to
    // read it as one. No drawing callback is needed for that type, hence the null.
    return ::DrawState(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hBitmap), 0, pt.x, pt.y,
                       size.cx, size.cy, nFlags | DST_BITMAP);
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush) {
    return DrawState(pt, size, pBitmap ? static_cast<HBITMAP>(pBitmap->m_hObject) : nullptr, nFlags,
                     pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}

// --- CPaintDC and CClientDC -----------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    // If BeginPaint returns null, Attach refuses it and m_hDC stays null, which makes the
    // destructor skip EndPaint.
    if (m_hWnd)
        Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    if (m_hDC) {
        ::EndPaint(m_hWnd, &m_ps);
        // EndPaint has already given the context back; clearing m_hDC keeps ~CDC from calling
        // DeleteDC on it.
        Detach();
    }
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    // A CWnd without a window is left out on purpose: passing its null handle to GetDC would give
    // the screen's context.
    if (m_hWnd || !pWnd)
        Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
    // Detach supplies the handle and clears m_hDC in one step, so ~CDC finds nothing to delete.
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

namespace afx {
std::size_t PermanentGdiCount() {
    Owners& r = Registry();
    std::lock_guard<std::mutex> lock(r.mu);
    return r.byHandle.size();
}
std::size_t TemporaryGdiCount() {
    // Counts objects, not handles: a handle requested as two types counts twice.
    return Temps().objects.size();
}
} // namespace afx
