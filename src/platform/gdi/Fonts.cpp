// Font objects, text metrics and measurement, and the text colours, modes
// and alignment of a context.
#include "platform/gdi/GdiInternal.h"

#include <cstring>
#include <utility>

namespace platform::gdi {

namespace {

// Only face, height, weight and italic reach the font engine, so logical fonts that differ only in
// underline, strike-out or the other fields resolve to the same shared font.
fonts::FontRequest RequestOf(const LOGFONT& lf) {
    fonts::FontRequest r;
    // The name may fill all 32 bytes with no terminating zero, so the length is bounded by the
    // array.
    r.face.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    r.height = lf.lfHeight;
    r.weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    r.italic = lf.lfItalic != 0;
    return r;
}

// Reads or writes one field of a context's text state; `fail` for a stale
// context.
template <class T, class F> T WithState(HDC hdc, T fail, F&& f) {
    // The lock is held until f has returned, so finding the context and reading or exchanging its
    // field are one step for other threads.
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    return dc ? f(dc->dc->st) : fail;
}

} // namespace

// Leaves `realized` empty, so making a stock font opens no face; RealizeFont does that on first
// use.
Object StockFont(int index) {
    Object o;
    o.kind = Kind::Font;
    o.stock = true;
    o.font = std::make_unique<FontObj>();
    o.font->lf.lfHeight = -fonts::kDialogEm; // 8 points at 96 pixels per inch
    o.font->lf.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
    std::strcpy(o.font->lf.lfFaceName, "MS Sans Serif");
    return o;
}

fonts::Font* RealizeFont(Object& font) {
    // A failed open leaves `realized` null, so the next call tries again; a successful one is kept
    // for the object's life.
    if (!font.font->realized)
        font.font->realized = fonts::Open(RequestOf(font.font->lf));
    return font.font->realized.get();
}

// The caller holds the lock: *lf points into the font's object, not to a copy. It is set even when
// opening the face then fails, and left untouched when the context's font handle is not found.
fonts::Font* SelectedFont(const DcObj& dc, const LOGFONT** lf) {
    Object* f = FindOfKind(dc.st.font, Kind::Font);
    if (!f)
        return nullptr;
    if (lf)
        *lf = &f->font->lf;
    return RealizeFont(*f);
}

// count is in bytes, but advances are added per decoded character: a valid two-byte sequence adds
// one advance. The sum is kept in 64 bits and capped at 2^30, so very long text cannot overflow
// the int result.
int TextWidth(fonts::Font& font, const char* text, std::size_t count) {
    const char* p = text;
    const char* end = text + count;
    long long width = 0;
    while (p < end)
        width += font.Advance(fonts::NextChar(&p, end));
    return int(std::min<long long>(width, 1 << 30));
}

} // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf || lf->lfHeight < -fonts::kMaxHeight || lf->lfHeight > fonts::kMaxHeight ||
        lf->lfWeight < 0 || lf->lfWeight > 1000)
        return nullptr;
    // Opened before the table is locked: finding a face may take a while the
    // first time.
    auto obj = std::make_unique<FontObj>();
    obj->lf = *lf;
    // Opening here makes a missing face fail the creation, before any handle exists, and spares
    // later calls the search.
    obj->realized = fonts::Open(RequestOf(*lf));
    if (!obj->realized)
        return nullptr;
    auto lock = Lock();
    Object o;
    o.kind = Kind::Font;
    o.font = std::move(obj);
    return static_cast<HFONT>(Insert(std::move(o)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName) {
    // The default initialisers zero the whole structure, so copying at most 31 characters below
    // leaves a terminator, and a null faceName leaves the name empty, which selects the dialog
    // face.
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Compared with zero before narrowing: a plain cast would turn 0x100 into 0.
    lf.lfItalic = BYTE(italic != 0);
    lf.lfUnderline = BYTE(underline != 0);
    lf.lfStrikeOut = BYTE(strikeOut != 0);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    if (!tm)
        return FALSE;
    // Held to the end, because lf points into the font's table object and is read after the
    // metrics.
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    const LOGFONT* lf = nullptr;
    fonts::Font* font = dc ? SelectedFont(*dc->dc, &lf) : nullptr;
    if (!font)
        return FALSE;
    const fonts::Metrics& m = font->GetMetrics();
    *tm = TEXTMETRIC{};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = m.externalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = m.weight;
    tm->tmItalic = BYTE(m.italic);
    // Taken from the logical font, since the shared font knows nothing of these two styles.
    tm->tmUnderlined = lf->lfUnderline ? 1 : 0;
    tm->tmStruckOut = lf->lfStrikeOut ? 1 : 0;
    tm->tmPitchAndFamily = lf->lfPitchAndFamily;
    tm->tmCharSet = lf->lfCharSet;
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC hdc, const char* text, int count, SIZE* size) {
    if (!text || count < 0 || !size)
        return FALSE;
    auto lock = Lock();
    Object* dc = FindOfKind(hdc, Kind::DC);
    fonts::Font* font = dc ? SelectedFont(*dc->dc, nullptr) : nullptr;
    if (!font)
        return FALSE;
    size->cx = TextWidth(*font, text, std::size_t(count));
    // The line height does not depend on the text, so a count of 0 gives a width of 0 and a full
    // line's height.
    size->cy = font->GetMetrics().height;
    return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    // The mask drops the top byte (0xFF102030 is stored as 0x102030), so no colour set here can be
    // mistaken for CLR_INVALID when it is returned later.
    return WithState(hdc, CLR_INVALID,
                     [&](DcState& st) { return std::exchange(st.textColor, color & 0xFFFFFF); });
}

COLORREF GetTextColor(HDC hdc) {
    return WithState(hdc, CLR_INVALID, [](DcState& st) { return st.textColor; });
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return WithState(hdc, CLR_INVALID,
                     [&](DcState& st) { return std::exchange(st.bkColor, color & 0xFFFFFF); });
}

COLORREF GetBkColor(HDC hdc) {
    return WithState(hdc, CLR_INVALID, [](DcState& st) { return st.bkColor; });
}

int SetBkMode(HDC hdc, int mode) {
    // Refusing other values keeps 0 out of the state, so a returned 0 means failure.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return WithState(hdc, 0, [&](DcState& st) { return std::exchange(st.bkMode, mode); });
}

int GetBkMode(HDC hdc) {
    return WithState(hdc, 0, [](DcState& st) { return st.bkMode; });
}

UINT SetTextAlign(HDC hdc, UINT align) {
    return WithState(hdc, GDI_ERROR, [&](DcState& st) {
        // The mask is 1 | 6 | 24 = 31, which also covers TA_RIGHT (2) and TA_BOTTOM (8); higher
        // bits are dropped, so 0x102 is stored as 2.
        return std::exchange(st.textAlign, align & (TA_UPDATECP | TA_CENTER | TA_BASELINE));
    });
}

UINT GetTextAlign(HDC hdc) {
    return WithState(hdc, GDI_ERROR, [](DcState& st) { return st.textAlign; });
}
