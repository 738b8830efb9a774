// Device contexts, drawing objects, drawing, bitmaps and palettes: the GDI
// half of the platform layer.
//
// Threading: object handles and memory contexts may be made, used and
// deleted on any thread (a worker makes bitmaps); one device context is used
// by one thread at a time. Drawing into a window's context belongs to the
// user-interface thread.
#pragma once

#include "platform/base/Types.h"
#include "platform/core/Window.h"

// --- Device contexts -----------------------------------------------------------

// Window contexts (GetDC, ReleaseDC, BeginPaint, EndPaint) belong to the
// window side: platform/core/Window.h.
// A memory context with a 1 x 1 monochrome-free default bitmap, in the
// display's format. hdc may be null (compatible with the screen).
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc); // memory contexts only
// A context whose window has been destroyed fails every call that reads or
// writes pixels (drawing, GetPixel, BitBlt, clipping, UpdateColors); the
// screen's context has no pixels of its own and draws nothing.
HWND WindowFromDC(HDC hdc);

enum : int {
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMCOLORS = 24,
    RASTERCAPS = 38,
    SIZEPALETTE = 104,
    NUMRESERVED = 106
};
enum : int { RC_BITBLT = 0x0001, RC_PALETTE = 0x0100 };
// Any thread. A context whose window has been destroyed still answers (the
// capabilities are the display's); 0 for a stale context or unknown index.
int GetDeviceCaps(HDC hdc, int index);

int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);

// --- Objects -------------------------------------------------------------------

enum : int { PS_SOLID = 0, PS_NULL = 5 };
HPEN CreatePen(int style, int width, COLORREF color); // width 0 draws one pixel
HBRUSH CreateSolidBrush(COLORREF color);
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    DEFAULT_PALETTE = 15
};
HGDIOBJ GetStockObject(int object); // stock objects are never deleted or counted
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rc);
// Selects a pen, brush, font or bitmap (memory contexts only); returns the
// previous object of that kind, or null on failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// Fails for a stale handle and for an object selected into a context.
BOOL DeleteObject(HGDIOBJ obj);
enum : int { NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3, RGN_ERROR = 0 };
int SelectClipRgn(HDC hdc, HRGN rgn); // a copy is taken; null removes the clip
// The bounds of what drawing can reach (context coordinates); the complexity.
int GetClipBox(HDC hdc, RECT* rc);

// Live objects of each kind (stock objects excluded), for tests.
enum class GdiKind { Pen, Brush, Region, Bitmap, Palette, Font, DC };
int GdiLiveCount(GdiKind kind);
int GdiLiveTotal(); // pens, brushes, regions, bitmaps, palettes, fonts, contexts

namespace platform {
// Test hook: moves every free handle slot on as if createDeletePairs objects
// had been made and deleted in it, so that a test reaches the wrap of the
// handle generations without billions of calls.
void AgeFreeGdiSlots(std::uint32_t createDeletePairs);
// Test hook: the next count bitmap creations fail as when memory runs out
// (CreateDIBitmap, CreateCompatibleBitmap and the render jobs' take-over and
// cube-indexed bitmaps return null). 0 ends any failures still in force.
// Any thread.
void FailNextBitmapCreations(int count = 1);
// Test hook: the next count requests for pixel memory (a bitmap's pixels, a
// render job's image) fail as when memory runs out: the allocator throws
// std::bad_alloc, which its callers turn into a null bitmap or a job that
// delivers nothing. 0 ends any failures still in force. Any thread.
void FailNextPixelAllocations(int count = 1);
} // namespace platform

// --- Drawing -------------------------------------------------------------------

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y); // the end point is not drawn
// Right and bottom excluded. brush may be a system colour index + 1
// (COLOR_BTNFACE + 1) in place of a brush, as class backgrounds may be.
int FillRect(HDC hdc, const RECT* rc, HBRUSH brush);
// Fills with a solid colour (as ExtTextOut with ETO_OPAQUE and no text does).
BOOL FillSolidRect(HDC hdc, const RECT* rc, COLORREF color);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
enum : int { R2_BLACK = 1, R2_NOT = 6, R2_XORPEN = 7, R2_NOP = 11, R2_COPYPEN = 13, R2_WHITE = 16 };
int SetROP2(HDC hdc, int mode); // returns the previous mode, 0 on failure
int GetROP2(HDC hdc);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c);
COLORREF GetPixel(HDC hdc, int x, int y); // CLR_INVALID outside the clip
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
enum : DWORD { SRCCOPY = 0x00CC0020 };
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop);

enum : UINT {
    BDR_RAISEDOUTER = 0x1,
    BDR_SUNKENOUTER = 0x2,
    BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8
};
enum : UINT {
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER
};
enum : UINT {
    BF_LEFT = 0x1,
    BF_TOP = 0x2,
    BF_RIGHT = 0x4,
    BF_BOTTOM = 0x8,
    BF_RECT = 0xF,
    BF_MIDDLE = 0x800,
    BF_ADJUST = 0x2000
};
BOOL DrawEdge(HDC hdc, RECT* rc, UINT edge, UINT flags);
// Inverts every other pixel of rc's one-pixel outline (those whose logical
// x + y is even), each pixel once, so a second call restores the picture.
// Ignores the pen, brush and mix mode; the current position is unchanged.
BOOL DrawFocusRect(HDC hdc, const RECT* rc);
enum : UINT { DST_BITMAP = 0x0004, DSS_NORMAL = 0x0000 };
using DRAWSTATEPROC = BOOL (*)(HDC, LPARAM, WPARAM, int, int);
// DST_BITMAP: lData is the HBITMAP; copies cx x cy of it to (x, y).
BOOL DrawState(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM lData, WPARAM wData, int x, int y,
               int cx, int cy, UINT flags);

enum : int {
    COLOR_DESKTOP = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22
};
COLORREF GetSysColor(int index); // the classic 3-D scheme
HBRUSH GetSysColorBrush(int index);

// --- Bitmaps -------------------------------------------------------------------

struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0; // positive: bottom-up
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
};
enum : DWORD { BI_RGB = 0 };
enum : DWORD { CBM_INIT = 4 };
enum : UINT { DIB_RGB_COLORS = 0 };
// A device-dependent bitmap in the display's format, initialised (with
// CBM_INIT) from a bottom-up or top-down BI_RGB image of 16 (x-5-5-5) or 32
// bits; 16-bit rows are padded to 4 bytes. At 8 bits colours are matched to
// the palette realised in hdc. Null on bad arguments.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
struct BITMAP {
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    WORD bmBitsPixel = 0;
};
int GetObject(HGDIOBJ obj, int size, void* out); // BITMAP for bitmaps
// Reads a bitmap back as 32-bit 0x00RRGGBB pixels, row 0 at the top. False
// for a stale handle. (A convenience over GetDIBits for tests.)
bool ReadBitmapPixels(HBITMAP bitmap, int* width, int* height,
                      std::uint32_t* pixels /*may be null*/);

// --- Palettes ------------------------------------------------------------------

struct PALETTEENTRY {
    BYTE peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};
// The halftone palette: among its entries the 216 colours whose channels are
// multiples of 51, plus greys and the static colours.
HPALETTE CreateHalftonePalette(HDC hdc);
// A logical palette of 1 to 256 entries (palVersion 0x300).
struct LOGPALETTE {
    WORD palVersion = 0x300;
    WORD palNumEntries = 0;
    PALETTEENTRY palPalEntry[256];
};
HPALETTE CreatePalette(const LOGPALETTE* lp);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out);
// Selects a logical palette; background true makes it a background palette
// when realised. Returns the previous palette.
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);
// Maps the selected palette into the system palette (at 8 bits); returns the
// number of system-palette entries changed (0 at other depths). GDI_ERROR on
// failure. The realisation is in the foreground (it may take over any
// non-static entry) only in a context of a window whose top-level window is
// the active one, and only unless the palette was selected with
// forceBackground; memory contexts, the screen's context and every other
// window's contexts realise in the background (free entries only). A
// foreground realisation that changed the system palette makes the window
// side post WM_PALETTECHANGED (wParam = the context's window) to every
// top-level window: posted, not sent, because a worker may realise too and
// must not run window procedures. Colours already in the system palette keep
// their entries, except for a palette of 256 entries that holds the static
// colours in their own places (the halftone palette is one): its entry i
// takes system entry i (in the background only when that entry is free), so
// after another palette was realised, realising it again brings its colours
// back to the same indices and pixels drawn with it show them again.
constexpr UINT GDI_ERROR = 0xFFFFFFFF;
UINT RealizePalette(HDC hdc);
BOOL UpdateColors(HDC hdc);

// --- Text ----------------------------------------------------------------------
//
// Fonts are scalable faces found through fontconfig and drawn with FreeType
// in monochrome (every pixel drawn is the text or background colour, matched
// to the palette at 8 bits like other drawing). The classic dialog face
// ("MS Sans Serif", and any face that is not installed) maps to Liberation
// Sans at 11 pixels per em (line height 13, average letter width 6, the
// dialog base units 6 x 13), or to DejaVu Sans at 10 pixels when Liberation
// Sans is missing; platform/gdi/FontEngine.h explains the choice. Strings
// are UTF-8 (a byte that starts no valid sequence is drawn as Latin-1);
// counts are in bytes. Control characters below U+0020 have no width and
// draw nothing. Measuring works on any thread.

constexpr int LF_FACESIZE = 32;
enum : LONG {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_HEAVY = 900
};
// A logical font. lfHeight > 0 asks for a cell height (ascent + descent),
// < 0 for a character (em) height, 0 for the dialog font's size; |lfHeight|
// is at most 1024. lfWeight 600 and more is bold (synthesised when the face
// has no bold), like lfItalic. lfWidth, lfEscapement, lfOrientation and the
// character set, precision, quality and pitch fields are kept but do not
// change the drawing. lfFaceName need not be terminated when all 32 bytes
// are used.
struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
// A font object (counted as GdiKind::Font). Null for a null pointer, a height
// out of range, a weight outside 0..1000, or when no scalable face can be
// found at all (a message naming the missing font packages goes to standard
// error). Delete with DeleteObject once no context holds it.
HFONT CreateFontIndirect(const LOGFONT* lf);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName);
// Stock fonts: DEFAULT_GUI_FONT is the dialog font ("MS Sans Serif", 8
// points: lfHeight -11) that every context starts with; SYSTEM_FONT is the
// same face and size in bold. GetObject of a font fills a LOGFONT.
enum : int { SYSTEM_FONT = 13, DEFAULT_GUI_FONT = 17 };
// SelectObject(hdc, font) selects a font and returns the previous one.

struct TEXTMETRIC {
    LONG tmHeight = 0; // ascent + descent: the line height
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0; // tmHeight minus the em
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0; // the mean advance of A-Z and a-z, rounded
    LONG tmMaxCharWidth = 0; // the widest printable ASCII character
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 96;
    LONG tmDigitizedAspectY = 96;
    char tmFirstChar = 0x20;
    char tmLastChar = 0x7E;
    char tmDefaultChar = '?';
    char tmBreakChar = ' ';
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};
// Metrics of the font selected into hdc. FALSE for a stale context, a null
// pointer, or when the font cannot be opened.
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
// Width (sum of the advances) and height (tmHeight) of count bytes of text
// in the selected font. FALSE for a stale context, null pointers or count < 0.
BOOL GetTextExtentPoint32(HDC hdc, const char* text, int count, SIZE* size);

// Colours and background of text drawing. The setters return the previous
// value, CLR_INVALID (colours) or 0 (modes) for a stale context or a bad
// mode; the getters return the same failure values. A context starts with
// black text on a white OPAQUE background, aligned TA_LEFT | TA_TOP.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
enum : UINT {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24
};
// Where TextOut's point lies on the text: left, right or centre; top,
// bottom or baseline. With TA_UPDATECP the current position (MoveToEx) is
// used and moved by the text's width. Returns the previous alignment,
// GDI_ERROR for a stale context.
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);

// One line of text at (x, y) as the alignment says, in the selected font and
// text colour; OPAQUE fills the text's cell (its width x tmHeight) with the
// background colour first. Line feeds and "&" are not interpreted. FALSE
// for a stale context, a destroyed window, null text or count < 0.
BOOL TextOut(HDC hdc, int x, int y, const char* text, int count);

enum : UINT {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800
};
// Formats text in a rectangle. count -1: text ends at its terminating zero.
// - Lines break at line feeds ("\r\n" and "\r" count as one), unless
//   DT_SINGLELINE; a final line feed starts no empty line. DT_WORDBREAK also
//   breaks between words where the next word would pass the right edge (the
//   blanks at the break are dropped; a word wider than the rectangle stays
//   whole on its own line).
// - Each line is placed left, centred (DT_CENTER) or right (DT_RIGHT); lines
//   are tmHeight apart (plus the external leading with DT_EXTERNALLEADING).
//   DT_VCENTER and DT_BOTTOM place a DT_SINGLELINE line in the rectangle's
//   middle or at its bottom, and are ignored for several lines.
// - "&" underlines the next character and "&&" stands for one "&" (a final
//   lone "&" is dropped), unless DT_NOPREFIX.
// - Drawing is clipped to the rectangle unless DT_NOCLIP; OPAQUE fills each
//   line's cell with the background colour.
// - DT_CALCRECT draws nothing: it sets the rectangle's right edge to
//   left + the widest line and its bottom to top + the text's height.
// Returns the text's height, or with DT_VCENTER / DT_BOTTOM (single line) the
// offset from the rectangle's top to the bottom of the text; 0 on failure
// (stale context, destroyed window when drawing, null pointers, count < -1).
int DrawText(HDC hdc, const char* text, int count, RECT* rc, UINT format);

// DrawState with text: lData is the text, wData its length in bytes (0:
// up to its terminating zero). DST_TEXT draws it as is, DST_PREFIXTEXT with
// "&" underlining as in DrawText; line feeds break lines. The text is drawn
// transparently at (x, y), clipped to cx x cy (0: the text's extent), in the
// text colour (DSS_NORMAL) or embossed (DSS_DISABLED): first in the button
// highlight colour one pixel right and down, then in the button shadow colour
// on top. The brush and the procedure are not used.
// (Constants, not enumerators, so that they combine with DST_BITMAP and
// DSS_NORMAL without warnings.)
constexpr UINT DST_TEXT = 0x0001, DST_PREFIXTEXT = 0x0002, DSS_DISABLED = 0x0020;
