/*
 * Implements the single-line text field as a window class. RegisterEditClass registers EditProc,
 * which hands each message with the window's EditState to EditMessage, and that calls the matching
 * handler. Text is held as code points and positions count characters, while the window messages
 * carry UTF-8. User edits meet in Replace, which applies the limits, records undo and updates the
 * measured widths, and then in Changed, which scrolls, repaints and notifies the parent. xs has to
 * match the text before anything scrolls, paints or maps a pointer position, so a path that alters
 * the text measures it first.
 */
#include "platform/controls/Edit.h"

#include "platform/base/Utf8.h"
#include "platform/controls/ClassicPainter.h"
#include "platform/controls/Menu.h"
#include "platform/controls/WindowState.h"
#include "platform/core/Caret.h"
#include "platform/core/Clipboard.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace platform::controls {
namespace {

constexpr int kDefaultLimit = 32767;
constexpr int kNoLimit = 0x7FFFFFFE;
constexpr int kEdge = 2;   // the sunken edge of WS_BORDER / WS_EX_CLIENTEDGE
constexpr int kMargin = 1; // between the edge and the text
constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT kScrollMs = 100;
enum : UINT_PTR { kSelectAll = 0x00B1 }; // the context menu's Select All (EM_SETSEL)

// --- UTF-8 ---------------------------------------------------------------------

// A C string as code points; null reads as empty.
std::u32string Decode(const char* s) {
    return s ? utf8::Decode(s) : std::u32string();
}

std::string Encode(const std::u32string& s, std::size_t from = 0,
                   std::size_t to = std::u32string::npos) {
    to = std::min(to, s.size());
    return from < to ? utf8::Encode(std::u32string_view(s).substr(from, to - from)) : std::string();
}

bool IsBlank(char32_t c) {
    // Besides space and tab, the no-break space and the ideographic space also separate words.
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000;
}

// Capitals for ES_UPPERCASE: Latin, Latin-1, Greek and Cyrillic letters.
char32_t Upper(char32_t c) {
    // These ranges lie 0x20 above their capitals: 0xE9 becomes 0xC9. The division sign 0xF7 and
    // the final sigma 0x3C2 sit inside them without a capital at that distance and stay as they
    // are.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
        (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (c == 0xFF)
        return 0x178;
    return c;
}

// --- The state -------------------------------------------------------------------

// One undo step: the text and selection to go back to.
struct UndoRecord {
    bool valid = false;
    std::u32string text;
    int anchor = 0, caret = 0;
};

// The kind of the last edit; SaveUndo compares it to join a run of the same kind into one undo
// step.
enum class Merge { None, Typing, Deleting };

// The whole state of one field. text, adv and xs are kept in step: adv has one entry per character
// and xs one more, and anchor and caret stay within 0 and Len().
struct EditState {
    HWND hwnd = nullptr;
    HFONT font = nullptr;
    std::u32string text;
    int anchor = 0; // the selection runs from anchor to caret
    int caret = 0;
    int scroll = 0; // pixels of text scrolled out at the left
    int limit = kDefaultLimit;
    bool modified = false;
    bool focused = false;
    bool tracking = false; // a drag selection holds the capture
    POINT trackPt;         // the last pointer position of the drag
    UndoRecord undo;
    Merge merge = Merge::None;
    std::vector<int> adv; // adv[i]: the advance of character i in the font
    std::vector<int> xs;  // xs[i]: pixels from the text's start to character i
    int lineHeight = 13;

    DWORD Style() const { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    bool Bordered() const {
        return (Style() & WS_BORDER) ||
               (DWORD(GetWindowLong(hwnd, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE);
    }
    int Len() const { return int(text.size()); }
    int SelStart() const { return std::min(anchor, caret); }
    int SelEnd() const { return std::max(anchor, caret); }
    bool HasSel() const { return anchor != caret; }
    HFONT Font() const { return font ? font : HFONT(GetStockObject(DEFAULT_GUI_FONT)); }

    RECT TextRect() const;
    int TextTop() const;
    // i may equal Len(), the end of the text, because xs has one entry more than the text.
    int XOf(int i) const { return TextRect().left + xs[std::size_t(i)] - scroll; }
    int IndexAt(int x) const;

    // Derived layout and the view, after any change.
    void Measure();
    std::vector<int> Advances(const std::u32string& s) const;
    void Sum();
    void ScrollToCaret();
    void Changed(bool textChanged);
    void Notify(WORD code) const;

    // The editing state machine.
    void Select(int a, int c);
    bool Replace(std::u32string insert, bool byUser, bool canUndo, Merge kind);
    void SaveUndo(Merge kind);
    void Undo();
    void Copy() const;
    void Cut();
    void Paste();
    void Clear();
    int WordLeft(int i) const;
    int WordRight(int i) const;

    // Messages.
    LRESULT OnCreate(const CREATESTRUCT* cs);
    LRESULT OnSetText(const char* s);
    LRESULT OnGetText(int size, char* buffer) const;
    LRESULT OnSetFont(HFONT f, bool redraw);
    LRESULT OnGetSel(DWORD* start, DWORD* end) const;
    LRESULT OnSetSel(int start, int end);
    LRESULT OnReplaceSel(const char* s, bool canUndo);
    LRESULT OnLimit(int n);
    LRESULT OnSetReadOnly(bool on);
    LRESULT OnChar(unsigned ch);
    LRESULT OnKeyDown(UINT vk);
    LRESULT OnSetFocus();
    LRESULT OnKillFocus();
    LRESULT OnButtonDown(POINT pt, bool shift);
    LRESULT OnDoubleClick(POINT pt);
    LRESULT OnMouseMove(POINT pt);
    LRESULT OnButtonUp();
    LRESULT OnCaptureChanged();
    LRESULT OnScrollTimer();
    LRESULT OnContextMenu(POINT screen);
    LRESULT OnPaint() const;
    // The caret is shared between windows, so a field destroys it only while it has the focus.
    void OnNcDestroy() {
        if (focused)
            DestroyCaret();
    }
    void PlaceCaret() const;
    void DragTo(POINT pt);
};

RECT EditState::TextRect() const {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The edge is drawn inside the client area, so the text keeps clear of it: a bordered client
    // from 0 to 100 leaves 3 to 97. A client too narrow gives an empty rectangle, not a reversed
    // one.
    int inset = (Bordered() ? kEdge : 0) + kMargin;
    rc.left += inset;
    rc.right = std::max(rc.left, rc.right - inset);
    int edge = Bordered() ? kEdge : 0;
    rc.top += edge;
    rc.bottom = std::max(rc.top, rc.bottom - edge);
    return rc;
}

int EditState::TextTop() const {
    RECT rc = TextRect();
    return rc.top + std::max(0, (rc.bottom - rc.top - lineHeight) / 2);
}

// The character boundary nearest to client x.
int EditState::IndexAt(int x) const {
    int at = x - TextRect().left + scroll;
    int n = Len();
    // Finds the first boundary at or after the point, then steps back if the one before is nearer.
    // With xs of 0, 6, 12, a point at 2 gives 0 and one at 3, halfway, gives 1.
    auto it = std::lower_bound(xs.begin(), xs.end(), at);
    int i = int(it - xs.begin());
    if (i > n)
        return n;
    if (i > 0 && at - xs[std::size_t(i - 1)] < xs[std::size_t(i)] - at)
        --i;
    return i;
}

// The advance of each character of s in the field's font (widths add up:
// the font engine sums advances).
std::vector<int> EditState::Advances(const std::u32string& s) const {
    // One entry per character even when no device context can be had, so adv does not fall out of
    // step with the text; the widths are then 0.
    std::vector<int> out(s.size(), 0);
    if (s.empty())
        return out;
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return out;
    HGDIOBJ old = SelectObject(hdc, Font());
    std::string one;
    for (std::size_t i = 0; i < s.size(); ++i) {
        one.clear();
        utf8::Append(one, s[i]);
        SIZE sz;
        if (GetTextExtentPoint32(hdc, one.data(), int(one.size()), &sz))
            out[i] = sz.cx;
    }
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return out;
}

void EditState::Sum() {
    // Advances of 6, 6 and 3 give xs of 0, 6, 12 and 15. Empty text still gives one 0, so
    // xs.back() is valid. The binary searches in IndexAt and OnPaint depend on the rising order.
    xs.assign(adv.size() + 1, 0);
    for (std::size_t i = 0; i < adv.size(); ++i)
        xs[i + 1] = xs[i] + adv[i];
}

// The whole text again, and the line height: after a change of font or of
// the whole text.
void EditState::Measure() {
    if (HDC hdc = GetDC(hwnd)) {
        HGDIOBJ old = SelectObject(hdc, Font());
        TEXTMETRIC tm;
        if (GetTextMetrics(hdc, &tm))
            lineHeight = tm.tmHeight;
        SelectObject(hdc, old);
        ReleaseDC(hwnd, hdc);
    }
    adv = Advances(text);
    Sum();
}

void EditState::ScrollToCaret() {
    RECT rc = TextRect();
    int width = rc.right - rc.left;
    // With a width of 100, no scroll and the caret at 150, scroll becomes 150 - 100 + 1 + 25 = 76
    // before the clamp, which brings the caret into view with a quarter of the field beyond it.
    // The 1 is the caret's own pixel.
    int cx = xs[std::size_t(caret)];
    // Whole quarters of the width at a time, as a field scrolls in steps.
    if (cx < scroll)
        scroll = std::max(0, cx - width / 4);
    else if (cx >= scroll + width)
        scroll = cx - width + 1 + width / 4;
    // No blank space is left at the right while the text is scrolled.
    scroll = std::clamp(scroll, 0, std::max(0, xs.back() - width + 1));
    // Without ES_AUTOHSCROLL the view stays at the start; Replace keeps what the user enters
    // within the width.
    if (!(Style() & ES_AUTOHSCROLL))
        scroll = 0;
}

void EditState::PlaceCaret() const {
    // Without the focus, the caret on screen belongs to another window and must not be moved.
    if (focused)
        SetCaretPos(XOf(caret), TextTop());
}

void EditState::Notify(WORD code) const {
    if (HWND parent = GetParent(hwnd))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), LPARAM(hwnd));
}

// After the state changed (the text measured): the view follows, and a change of text is
// announced before (EN_UPDATE) and after (EN_CHANGE) the field is repainted.
void EditState::Changed(bool textChanged) {
    ScrollToCaret();
    RECT text = TextRect(); // the edge stays as it is
    InvalidateRect(hwnd, &text, FALSE);
    if (!textChanged) {
        PlaceCaret();
        return;
    }
    // The caret stays off while the field repaints and moves. The parent
    // may destroy the field from its notification: then the state is gone.
    bool caretOff = focused && HideCaret(hwnd);
    // The handle is copied because hwnd is part of the state, which cannot be read once the parent
    // has destroyed the window.
    HWND self = hwnd;
    Notify(EN_UPDATE);
    if (!IsWindow(self))
        return;
    UpdateWindow(hwnd);
    PlaceCaret();
    if (caretOff)
        ShowCaret(hwnd);
    Notify(EN_CHANGE);
}

void EditState::Select(int a, int c) {
    // Out-of-range positions are clamped, so callers need not check them. A moved caret also ends
    // the current undo run: typing after it starts a new step.
    anchor = std::clamp(a, 0, Len());
    caret = std::clamp(c, 0, Len());
    merge = Merge::None;
    Changed(false);
}

void EditState::SaveUndo(Merge kind) {
    // Typing a, b, c into an empty field saves the empty text at a and returns here at b and c, so
    // one Undo removes all three. undo.valid is checked because EM_EMPTYUNDOBUFFER can empty the
    // record in the middle of a run.
    if (kind != Merge::None && kind == merge && undo.valid)
        return; // a run of typing (or deleting) is one step
    undo.valid = true;
    undo.text = text;
    undo.anchor = anchor;
    undo.caret = caret;
}

// Replaces the selection with insert. By the user: the limit and the width
// apply (EN_MAXTEXT when cut short). False when nothing changed.
bool EditState::Replace(std::u32string insert, bool byUser, bool canUndo, Merge kind) {
    int start = SelStart(), end = SelEnd();
    bool cut = false;
    // Done before the widths are measured, since a capital may be wider than its small letter.
    if (Style() & ES_UPPERCASE)
        for (char32_t& c : insert)
            c = Upper(c);
    // The selection is about to go, so its length counts as room: a limit of 10, 8 characters and
    // 3 selected leave 10 - 5 = 5. The text may already exceed the limit, as OnSetText and OnLimit
    // do not shorten it; room is then held at 0.
    int room = std::max(0, limit - (Len() - (end - start)));
    if (int(insert.size()) > room) {
        insert.resize(std::size_t(room));
        cut = true;
    }
    std::vector<int> added = Advances(insert);
    if (byUser && !(Style() & ES_AUTOHSCROLL)) {
        // Without horizontal scrolling the text must fit the field.
        RECT rc = TextRect();
        int width = xs.back() - (xs[std::size_t(end)] - xs[std::size_t(start)]);
        for (int a : added)
            width += a;
        // Characters are dropped from the end until the text is narrower than the field, which
        // leaves a pixel for the caret: at 103 pixels in a field of 100, dropping a character of 4
        // gives 99 and stops.
        while (!insert.empty() && width >= rc.right - rc.left) {
            width -= added.back();
            added.pop_back();
            insert.pop_back();
            cut = true;
        }
    }
    if (cut) {
        HWND self = hwnd;
        Notify(EN_MAXTEXT);
        if (!IsWindow(self))
            return false; // destroyed by the parent
    }
    if (insert.empty() && start == end)
        return false;
    // A change that is not to be undone drops the old record, because going back to it would take
    // this change away too.
    if (canUndo)
        SaveUndo(kind);
    else
        undo = UndoRecord{};
    text.replace(std::size_t(start), std::size_t(end - start), insert);
    // adv is patched at the same place as the text, so only the inserted characters had to be
    // measured.
    adv.erase(adv.begin() + start, adv.begin() + end);
    adv.insert(adv.begin() + start, added.begin(), added.end());
    Sum();
    anchor = caret = start + int(insert.size());
    merge = kind;
    modified = true;
    // Comes last, since the parent may destroy the field during the notifications it sends.
    Changed(true);
    return true;
}

void EditState::Undo() {
    if (!undo.valid)
        return;
    // Swapping keeps the undone text as the new record, so a second Undo puts it back.
    std::swap(text, undo.text);
    std::swap(anchor, undo.anchor);
    std::swap(caret, undo.caret);
    Measure();
    anchor = std::clamp(anchor, 0, Len());
    caret = std::clamp(caret, 0, Len());
    merge = Merge::None;
    modified = true;
    Changed(true);
}

void EditState::Copy() const {
    if (!HasSel() || !OpenClipboard(hwnd))
        return;
    EmptyClipboard();
    std::string utf8 = Encode(text, std::size_t(SelStart()), std::size_t(SelEnd()));
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, utf8.size() + 1);
    if (char* p = static_cast<char*>(GlobalLock(mem))) {
        std::memcpy(p, utf8.c_str(), utf8.size() + 1);
        GlobalUnlock(mem);
        // Once SetClipboardData succeeds the clipboard owns the memory; only on failure is it
        // still ours to free.
        if (!SetClipboardData(CF_TEXT, mem))
            GlobalFree(mem);
    }
    CloseClipboard();
}

void EditState::Cut() {
    if (ReadOnly() || !HasSel())
        return;
    Copy();
    Clear();
}

void EditState::Paste() {
    if (ReadOnly() || !OpenClipboard(hwnd))
        return;
    std::u32string insert;
    if (HANDLE mem = GetClipboardData(CF_TEXT)) {
        // The search for the terminator is bounded by the block's size, as the data may come from
        // another program and lack one.
        std::size_t size = GlobalSize(mem);
        if (const char* p = static_cast<const char*>(GlobalLock(mem))) {
            insert = Decode(std::string(p, strnlen(p, size)).c_str());
            GlobalUnlock(mem);
        }
    }
    // Closed before Replace, whose notifications may lead the parent to open the clipboard itself.
    CloseClipboard();
    // One line: the text stops at its first line break; tabs stay.
    for (std::size_t i = 0; i < insert.size(); ++i)
        if (insert[i] == '\r' || insert[i] == '\n') {
            insert.resize(i);
            break;
        }
    std::erase_if(insert, [](char32_t c) { return c < 0x20 && c != '\t'; });
    // Merge::None makes the paste an undo step of its own, apart from typing before and after it.
    Replace(insert, true, true, Merge::None);
}

void EditState::Clear() {
    if (ReadOnly() || !HasSel())
        return;
    Replace(U"", true, true, Merge::None);
}

int EditState::WordLeft(int i) const {
    // Blanks are passed first, then the word: from the end of "one two " this stops at 4, before
    // "two". WordRight takes them the other way round, so it too lands on the start of a word.
    while (i > 0 && IsBlank(text[std::size_t(i - 1)]))
        --i;
    while (i > 0 && !IsBlank(text[std::size_t(i - 1)]))
        --i;
    return i;
}

int EditState::WordRight(int i) const {
    while (i < Len() && !IsBlank(text[std::size_t(i)]))
        ++i;
    while (i < Len() && IsBlank(text[std::size_t(i)]))
        ++i;
    return i;
}

// --- Messages ----------------------------------------------------------------------

LRESULT EditState::OnCreate(const CREATESTRUCT* cs) {
    text = Decode(cs ? cs->lpszName : nullptr);
    // The first measuring: it has to happen before any scroll, paint or hit test, because those
    // read xs without checking for an empty one. No notification is sent.
    Measure();
    return 0;
}

LRESULT EditState::OnSetText(const char* s) {
    text = Decode(s);
    // A text set from outside starts afresh: the selection, the scroll position, the undo step and
    // the modified flag of the old text go with it.
    anchor = caret = 0;
    scroll = 0;
    undo = UndoRecord{};
    merge = Merge::None;
    modified = false;
    Measure();
    Changed(true);
    return TRUE;
}

LRESULT EditState::OnGetText(int size, char* buffer) const {
    if (!buffer || size <= 0)
        return 0;
    std::string utf8;
    for (char32_t c : text) {
        std::string one;
        utf8::Append(one, c);
        // One byte is kept for the terminator. With a size of 3, "a" fits, but a two-byte
        // character after it would make 3 bytes where 2 are free, so the result is "a" and 1.
        if (utf8.size() + one.size() > std::size_t(size - 1))
            break; // never half a character
        utf8 += one;
    }
    std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
    return LRESULT(utf8.size());
}

LRESULT EditState::OnSetFont(HFONT f, bool redraw) {
    font = f;
    Measure();
    // The caret is as tall as the line, so a new font needs a new caret.
    if (focused) {
        DestroyCaret();
        CreateCaret(hwnd, nullptr, 1, lineHeight);
        ShowCaret(hwnd);
    }
    ScrollToCaret();
    PlaceCaret();
    if (redraw)
        InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

LRESULT EditState::OnGetSel(DWORD* start, DWORD* end) const {
    if (start)
        *start = DWORD(SelStart());
    if (end)
        *end = DWORD(SelEnd());
    // The packed result has 16 bits for each position; beyond that it is -1 and only the two
    // pointers give the selection.
    if (SelEnd() > 0xFFFF)
        return -1;
    return LRESULT(MAKELPARAM(SelStart(), SelEnd()));
}

LRESULT EditState::OnSetSel(int start, int end) {
    if (start < 0) {
        Select(caret, caret);
        return 0;
    }
    // 0 and -1 select the whole text, which DialogSetFocus uses. A start beyond end is allowed and
    // puts the caret at the left end of the selection.
    if (end < 0 || end > Len())
        end = Len();
    Select(std::min(start, Len()), end);
    return 0;
}

LRESULT EditState::OnReplaceSel(const char* s, bool canUndo) {
    if (!s)
        return 0;
    Replace(Decode(s), false, canUndo, Merge::None);
    merge = Merge::None;
    return 0;
}

LRESULT EditState::OnLimit(int n) {
    limit = n <= 0 ? kNoLimit : n;
    return 0;
}

LRESULT EditState::OnSetReadOnly(bool on) {
    DWORD style = Style();
    // The flag lives in the window style, from which ReadOnly() reads it each time. The repaint is
    // needed because the colours and the message asking the parent for them depend on it.
    SetWindowLong(hwnd, GWL_STYLE, LONG(on ? style | ES_READONLY : style & ~ES_READONLY));
    InvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
}

LRESULT EditState::OnChar(unsigned ch) {
    if (ch == '\b') {
        if (ReadOnly())
            return 0;
        // Backspace without a selection selects the character before the caret and then deletes
        // that, so both cases share Replace.
        if (!HasSel()) {
            if (caret == 0)
                return 0;
            anchor = caret - 1;
        }
        Replace(U"", true, true, Merge::Deleting);
        return 0;
    }
    // Control characters (Ctrl+letter, Tab, Enter, Escape) insert nothing.
    if (ch < 0x20 || ch == 0x7F || ch > 0x10FFFF || (ch >= 0xD800 && ch < 0xE000) || ReadOnly())
        return 0;
    Replace(std::u32string(1, char32_t(ch)), true, true, Merge::Typing);
    return 0;
}

LRESULT EditState::OnKeyDown(UINT vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // With Shift the anchor stays and the selection grows or shrinks; without it both ends go to
    // the new place.
    auto moveTo = [&](int to) { Select(shift ? anchor : to, to); };
    switch (vk) {
    case VK_LEFT:
        if (!shift && HasSel() && !ctrl)
            return Select(SelStart(), SelStart()), 0;
        return moveTo(ctrl ? WordLeft(caret) : std::max(0, caret - 1)), 0;
    case VK_RIGHT:
        if (!shift && HasSel() && !ctrl)
            return Select(SelEnd(), SelEnd()), 0;
        return moveTo(ctrl ? WordRight(caret) : std::min(Len(), caret + 1)), 0;
    case VK_HOME:
        return moveTo(0), 0;
    case VK_END:
        return moveTo(Len()), 0;
    case VK_DELETE:
        if (shift)
            return Cut(), 0;
        if (ReadOnly())
            return 0;
        if (!HasSel()) {
            if (caret == Len())
                return 0;
            anchor = caret + 1;
        }
        Replace(U"", true, true, Merge::None);
        return 0;
    case VK_INSERT:
        if (shift)
            Paste();
        else if (ctrl)
            Copy();
        return 0;
    }
    if (!ctrl || shift)
        return 0;
    switch (vk) {
    case 'A':
        Select(0, Len());
        break;
    case 'C':
        Copy();
        break;
    case 'X':
        Cut();
        break;
    case 'V':
        Paste();
        break;
    case 'Z':
        // Undo does not look at ES_READONLY itself, unlike Cut and Paste, so it is checked here.
        if (!ReadOnly())
            Undo();
        break;
    }
    return 0;
}

LRESULT EditState::OnSetFocus() {
    focused = true;
    CreateCaret(hwnd, nullptr, 1, lineHeight);
    PlaceCaret();
    ShowCaret(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE); // the selection shows
    Notify(EN_SETFOCUS);
    return 0;
}

LRESULT EditState::OnKillFocus() {
    focused = false;
    DestroyCaret();
    if (tracking)
        ReleaseCapture();
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(EN_KILLFOCUS);
    return 0;
}

LRESULT EditState::OnButtonDown(POINT pt, bool shift) {
    // The focus change notifies parents, which may destroy the field or move the focus on; the
    // click is then dropped.
    if (GetFocus() != hwnd) {
        HWND self = hwnd;
        SetFocus(self);
        if (!IsWindow(self) || GetFocus() != self)
            return 0;
    }
    int at = IndexAt(pt.x);
    Select(shift ? anchor : at, at);
    tracking = true;
    trackPt = pt;
    SetCapture(hwnd);
    return 0;
}

LRESULT EditState::OnDoubleClick(POINT pt) {
    int at = IndexAt(pt.x);
    int start = at, end = at;
    // blank tells which kind of run was hit, and the loops below extend over characters of that
    // kind. In "one two" a double click at 1 selects 0 to 4, the word and the blank after it; one
    // at 3 selects only the blank.
    bool blank = at < Len() && IsBlank(text[std::size_t(at)]);
    if (!blank && at > 0 && at == Len())
        start = end = at - 1;
    while (start > 0 && IsBlank(text[std::size_t(start - 1)]) == blank)
        --start;
    while (end < Len() && IsBlank(text[std::size_t(end)]) == blank)
        ++end;
    while (!blank && end < Len() && IsBlank(text[std::size_t(end)]))
        ++end;
    Select(start, end);
    return 0;
}

// The caret follows the pointer; beyond an end of the field the text
// scrolls one character per step.
void EditState::DragTo(POINT pt) {
    trackPt = pt;
    RECT rc = TextRect();
    int at;
    if (pt.x < rc.left)
        at = std::max(0, IndexAt(rc.left) - 1);
    else if (pt.x >= rc.right)
        at = std::min(Len(), IndexAt(rc.right - 1) + 1);
    else
        at = IndexAt(pt.x);
    bool outside = pt.x < rc.left || pt.x >= rc.right;
    // A pointer held still sends no mouse messages, so the timer repeats the step while it is
    // outside.
    if (outside)
        SetTimer(hwnd, kScrollTimer, kScrollMs, nullptr);
    else
        KillTimer(hwnd, kScrollTimer);
    if (at != caret)
        Select(anchor, at);
}

LRESULT EditState::OnMouseMove(POINT pt) {
    if (tracking)
        DragTo(pt);
    return 0;
}

LRESULT EditState::OnButtonUp() {
    if (tracking)
        ReleaseCapture(); // WM_CAPTURECHANGED ends the drag
    return 0;
}

LRESULT EditState::OnCaptureChanged() {
    // The end of a drag comes through here whether the button went up, the focus left or another
    // window took the capture.
    tracking = false;
    KillTimer(hwnd, kScrollTimer);
    return 0;
}

LRESULT EditState::OnScrollTimer() {
    if (tracking)
        DragTo(trackPt);
    else
        KillTimer(hwnd, kScrollTimer);
    return 0;
}

LRESULT EditState::OnContextMenu(POINT screen) {
    if (GetFocus() != hwnd) {
        HWND self = hwnd;
        SetFocus(self);
        if (!IsWindow(self) || GetFocus() != self)
            return 0;
    }
    bool ro = ReadOnly();
    auto flag = [](bool on) { return on ? UINT(MF_ENABLED) : UINT(MF_GRAYED); };
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING | flag(!ro && undo.valid), WM_UNDO, "&Undo");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | flag(!ro && HasSel()), WM_CUT, "Cu&t");
    AppendMenu(menu, MF_STRING | flag(HasSel()), WM_COPY, "&Copy");
    AppendMenu(menu, MF_STRING | flag(!ro && IsClipboardFormatAvailable(CF_TEXT)), WM_PASTE,
               "&Paste");
    AppendMenu(menu, MF_STRING | flag(!ro && HasSel()), WM_CLEAR, "&Delete");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | flag(SelStart() > 0 || SelEnd() < Len()), kSelectAll,
               "Select &All");
    HWND self = hwnd; // the menu's loop may see the field destroyed
    UINT_PTR chosen = UINT_PTR(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                              screen.x, screen.y, 0, self, nullptr));
    DestroyMenu(menu);
    if (!IsWindow(self))
        return 0;
    switch (chosen) {
    case WM_UNDO:
        Undo();
        break;
    case WM_CUT:
        Cut();
        break;
    case WM_COPY:
        Copy();
        break;
    case WM_PASTE:
        Paste();
        break;
    case WM_CLEAR:
        Clear();
        break;
    case kSelectAll:
        Select(0, Len());
        break;
    }
    return 0;
}

LRESULT EditState::OnPaint() const {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc)
        return 0;
    RECT client;
    GetClientRect(hwnd, &client);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    bool field = enabled && !ReadOnly();
    // A writable field asks WM_CTLCOLOREDIT; a read-only or disabled one
    // WM_CTLCOLORSTATIC, with the button face as its default.
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(hwnd))
        brush = HBRUSH(SendMessage(parent, field ? UINT(WM_CTLCOLOREDIT) : UINT(WM_CTLCOLORSTATIC),
                                   WPARAM(hdc), LPARAM(hwnd)));
    if (!brush)
        brush = GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
    // Comes after the parent's answer, so that a disabled field has grey text whatever colour the
    // parent chose.
    if (!enabled)
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    RECT rc = TextRect();
    FillRect(hdc, &ps.rcPaint, brush);
    // Changed invalidates only the text rectangle, which leaves the bevel intact; it is drawn
    // again only when the fill above may have reached it.
    bool inside = ps.rcPaint.left >= rc.left && ps.rcPaint.right <= rc.right &&
                  ps.rcPaint.top >= rc.top && ps.rcPaint.bottom <= rc.bottom;
    if (Bordered() && !inside)
        ClassicPainter::SunkenBevel(hdc, client);

    // Keeps partly scrolled characters off the edge and the margin. SelectClipRgn copies the
    // region, so it can be deleted at once.
    HRGN clip = CreateRectRgnIndirect(&rc);
    SelectClipRgn(hdc, clip);
    DeleteObject(clip);
    HGDIOBJ oldFont = SelectObject(hdc, Font());
    int y = TextTop();
    bool showSel = focused && HasSel();
    // Without a shown selection both ends are Len(), so the first run draws all the text and the
    // second nothing.
    int selA = showSel ? SelStart() : Len(), selB = showSel ? SelEnd() : Len();
    // Only the characters in view are drawn.
    int first = int(std::upper_bound(xs.begin(), xs.end(), scroll) - xs.begin()) - 1;
    // With xs of 0, 6, 12, 18, a scroll of 7 and a width of 6, first is 1, the character cut by
    // the left edge, and last is 3, one past the last visible character.
    int last =
        int(std::lower_bound(xs.begin(), xs.end(), scroll + (rc.right - rc.left)) - xs.begin());
    first = std::clamp(first, 0, Len());
    last = std::clamp(last, first, Len());
    auto run = [&](int from, int to) {
        from = std::max(from, first);
        to = std::min(to, last);
        if (from >= to)
            return;
        std::string s = Encode(text, std::size_t(from), std::size_t(to));
        TextOut(hdc, XOf(from), y, s.c_str(), int(s.size()));
    };
    SetBkMode(hdc, TRANSPARENT);
    run(0, selA);
    run(selB, Len());
    if (selA < selB) {
        COLORREF oldText = SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        COLORREF oldBk = SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
        SetBkMode(hdc, OPAQUE);
        run(selA, selB);
        SetBkColor(hdc, oldBk);
        SetTextColor(hdc, oldText);
    }
    SelectObject(hdc, oldFont);
    SelectClipRgn(hdc, nullptr);
    EndPaint(hwnd, &ps);
    return 0;
}

} // namespace

namespace {

LRESULT EditMessage(EditState* s, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    switch (msg) {
    case WM_CREATE:
        return s->OnCreate(reinterpret_cast<const CREATESTRUCT*>(lp));
    case WM_PAINT:
        return s->OnPaint();
    // OnPaint fills the background itself; erasing first would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        s->ScrollToCaret();
        s->PlaceCaret();
        return 0;
    // Characters and arrows are claimed from IsDialogMessage, while Tab, Enter and Escape stay
    // with the dialog. DLGC_HASSETSEL is what makes DialogSetFocus select all the text.
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETTEXT:
        return s->OnSetText(reinterpret_cast<const char*>(lp));
    case WM_GETTEXT:
        return s->OnGetText(int(wp), reinterpret_cast<char*>(lp));
    // Counts UTF-8 bytes without the terminator, so a WM_GETTEXT buffer needs one byte more.
    case WM_GETTEXTLENGTH:
        return LRESULT(Encode(s->text).size());
    case WM_SETFONT:
        return s->OnSetFont(HFONT(wp), lp != 0);
    case WM_GETFONT:
        return LRESULT(s->font);
    case EM_GETSEL:
        return s->OnGetSel(reinterpret_cast<DWORD*>(wp), reinterpret_cast<DWORD*>(lp));
    case EM_SETSEL:
        return s->OnSetSel(int(wp), int(lp));
    case EM_SCROLLCARET:
        s->Changed(false);
        return TRUE;
    case EM_REPLACESEL:
        return s->OnReplaceSel(reinterpret_cast<const char*>(lp), wp != 0);
    case EM_LIMITTEXT:
        return s->OnLimit(int(wp));
    case EM_GETLIMITTEXT:
        return s->limit;
    case EM_GETMODIFY:
        return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s->modified = wp != 0;
        return 0;
    case EM_SETREADONLY:
        return s->OnSetReadOnly(wp != 0);
    case EM_CANUNDO:
        return s->undo.valid ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        s->Undo();
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        s->undo = UndoRecord{};
        return 0;
    case WM_CUT:
        s->Cut();
        return 0;
    case WM_COPY:
        s->Copy();
        return 0;
    case WM_PASTE:
        s->Paste();
        return 0;
    case WM_CLEAR:
        s->Clear();
        return 0;
    case WM_CHAR:
        return s->OnChar(unsigned(wp));
    case WM_KEYDOWN:
        return s->OnKeyDown(UINT(wp));
    case WM_SETFOCUS:
        return s->OnSetFocus();
    case WM_KILLFOCUS:
        return s->OnKillFocus();
    case WM_LBUTTONDOWN:
        return s->OnButtonDown(pt, (wp & MK_SHIFT) != 0);
    case WM_LBUTTONDBLCLK:
        return s->OnDoubleClick(pt);
    case WM_MOUSEMOVE:
        return s->OnMouseMove(pt);
    case WM_LBUTTONUP:
        return s->OnButtonUp();
    case WM_CAPTURECHANGED:
        return s->OnCaptureChanged();
    case WM_TIMER:
        return wp == kScrollTimer ? s->OnScrollTimer() : 0;
    case WM_RBUTTONUP: {
        POINT screen = pt;
        ClientToScreen(hwnd, &screen);
        return s->OnContextMenu(screen);
    }
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

} // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return WindowState<EditState>::Dispatch(
        hwnd, msg, wp, lp, [&](EditState& s) { return EditMessage(&s, hwnd, msg, wp, lp); });
}

void RegisterEditClass() {
    WNDCLASS existing;
    if (GetClassInfo(WC_EDIT, &existing))
        return;
    WNDCLASS wc;
    // Without CS_DBLCLKS the window gets no WM_LBUTTONDBLCLK, and OnDoubleClick would not run.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = EditProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_EDIT;
    wc.cbWndExtra = sizeof(void*);
    RegisterClass(&wc);
}

} // namespace platform::controls
