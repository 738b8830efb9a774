/*
 * Implements a slider window class: TrackbarProc finds the window's TrackbarState and
 * TrackbarMessage routes each message to one of its methods. Positions on screen are worked out
 * afresh from the client size, style, range and pos, so there is no cached layout to keep in step.
 * Mouse, timer and key input ends in MoveTo, which clamps, invalidates and tells the parent, while
 * the TBM_ setters change the state without a scroll message. The parent is told with SendMessage,
 * and its handler may destroy this window and so free the state; that is why several methods keep
 * a local copy of the handle and test it with IsWindow before going on.
 */
#include "platform/controls/Trackbar.h"

#include "platform/base/Rect.h"
#include "platform/controls/ClassicPainter.h"
#include "platform/controls/Controls.h"
#include "platform/controls/WindowState.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"

#include <algorithm>

namespace platform::controls {
namespace {

constexpr UINT_PTR kRepeatTimer = 1;
// Odd, so that the thumb has a true centre pixel with five on either side.
constexpr int kThumbThick = 11; // along the channel
constexpr int kThumbLen = 19;   // across it, the point included
constexpr int kPoint = 5;       // depth of a pointed thumb's tip
constexpr int kEndMargin = 8;   // between the client edge and the thumb at an end
constexpr int kTickGap = 2, kTickLen = 3;

// How the mouse is held: idle, dragging the thumb, or paging toward the press.
enum class Track { Idle, Dragging, Paging };

// Writes to pos go through Clamp, so it stays within min..max; when max is below min it sits at
// min.
struct TrackbarState {
    HWND hwnd = nullptr;
    DWORD style = 0;
    int min = 0, max = 100, pos = 0;
    int line = 1, page = 20;
    bool pageSet = false; // TBM_SETPAGESIZE used: the page no longer follows the range
    int ticFreq = 1;
    bool focused = false;
    Track track = Track::Idle;
    int dragOffset = 0; // press point minus thumb centre, along the channel
    int pageDir = 0;    // -1 toward the minimum, +1 toward the maximum
    POINT mouse{};      // the mouse while paging, client coordinates
    bool repeating = false;

    // The style is read once here, so a later change of the window's style bits does not reach the
    // layout.
    void OnNcCreate(const CREATESTRUCT* cs) { style = cs ? cs->style : 0; }
    bool Vertical() const { return (style & TBS_VERT) != 0; }
    RECT Client() const {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        return rc;
    }
    int Length() const { return int(Vertical() ? Client().bottom : Client().right); }
    int Breadth() const { return int(Vertical() ? Client().right : Client().bottom); }
    // Along / across the channel to client coordinates.
    RECT Box(int a0, int b0, int a1, int b1) const {
        // Turning the axes here lets the layout code ignore orientation: Box(10, 2, 21, 21) is
        // left 10, top 2 when horizontal and left 2, top 10 when vertical.
        return Vertical() ? RECT{b0, a0, b1, a1} : RECT{a0, b0, a1, b1};
    }
    int Along(POINT p) const { return Vertical() ? p.y : p.x; }

    // Into the range; computed wide so that a position plus a huge step cannot overflow.
    int Clamp(long long v) const {
        // The inner max guards a reversed range: with min 10 and max 5 the upper bound becomes 10,
        // and each value clamps to 10.
        return int(std::max<long long>(min, std::min<long long>(v, std::max(min, max))));
    }
    int CentreLo() const { return kEndMargin + kThumbThick / 2; }
    int CentreHi() const {
        // In a length of 200 the centre runs from 13 to 186, which leaves 8 pixels outside the
        // thumb at both ends. The outer max keeps a very short control from giving a negative
        // travel.
        return std::max(CentreLo(), Length() - kEndMargin - kThumbThick / 2 - 1);
    }
    int CentreOf(int v) const;
    int ValueAt(int along) const;
    // Before is the left of a vertical thumb or the top of a horizontal one. TBS_BOTH outweighs
    // TBS_LEFT, and with neither set the ticks are only after the thumb.
    bool TicksBefore() const {
        return (style & (TBS_BOTH | TBS_LEFT)) != 0 && !(style & TBS_NOTICKS);
    }
    bool TicksAfter() const {
        return (style & TBS_NOTICKS) == 0 && ((style & TBS_BOTH) || !(style & TBS_LEFT));
    }
    int ThumbStart() const;
    // Room for ticks on both sides is taken off whatever the style: a breadth of 24 gives 14, 18
    // or less gives 8, and 29 or more gives the full 19.
    int ThumbLen() const { return std::clamp(Breadth() - 2 * (kTickGap + kTickLen), 8, kThumbLen); }
    ThumbShape Shape() const;
    int ChannelMid() const;
    RECT ThumbRect() const;
    RECT ChannelRect() const;

    void Invalidate(bool redraw) const {
        if (redraw)
            InvalidateRect(hwnd, nullptr, TRUE);
    }
    void Scroll(WORD code) const;
    LRESULT Notify(NMHDR& nm) const;
    LRESULT NotifyCode(UINT code) const;
    void MoveTo(long long v, WORD code);
    void PageStep();
    void EndTrack(bool released);

    LRESULT OnSetRange(bool redraw, int lo, int hi);
    LRESULT OnSetPos(bool redraw, int v);
    LRESULT OnSetPageSize(int size);
    LRESULT OnSetLineSize(int size);
    LRESULT OnSetTicFreq(int freq);
    LRESULT OnGetRect(RECT* out, bool thumb) const;
    LRESULT OnButtonDown(POINT pt);
    LRESULT OnMouseMove(POINT pt);
    LRESULT OnButtonUp();
    LRESULT OnTimer(UINT_PTR id);
    LRESULT OnCaptureChanged();
    LRESULT OnKeyDown(UINT vk);
    LRESULT OnKeyUp(UINT vk);
    LRESULT OnFocus(bool nowFocused);
    LRESULT OnPaint() const;
    void PaintParts(HDC hdc, LRESULT wants) const;
};

// Scales the distance from min to pixels, rounded to nearest. With centres 13 to 186 and a range
// of 0 to 100, position 50 gives (8650 + 50) / 100 = 87, so the centre is at 100.
int TrackbarState::CentreOf(int v) const {
    long long span = static_cast<long long>(max) - min;
    // An empty or reversed range has nothing to scale by; the thumb rests at the low end.
    if (span <= 0)
        return CentreLo();
    long long d =
        static_cast<long long>(CentreHi() - CentreLo()) * (static_cast<long long>(v) - min);
    return CentreLo() + int((d + span / 2) / span);
}

// The inverse of CentreOf, rounded to nearest as well: with the same numbers, pixel 100 gives
// (8700 + 86) / 173 = 50. A point beyond either end counts as that end.
int TrackbarState::ValueAt(int along) const {
    int lo = CentreLo(), hi = CentreHi();
    // No travel means no pixel can select a value, and the division below would be by zero.
    if (hi <= lo)
        return min;
    long long span = static_cast<long long>(max) - min;
    long long d = static_cast<long long>(std::clamp(along, lo, hi) - lo) * span;
    return Clamp(int(min + (d + (hi - lo) / 2) / (hi - lo)));
}

// Centres the thumb and its tick strips as one block. In a breadth of 40 with ticks on both sides
// the block is 29 wide and starts at 5, so the thumb starts at 10.
int TrackbarState::ThumbStart() const {
    int room = ThumbLen() + (TicksBefore() ? kTickGap + kTickLen : 0) +
               (TicksAfter() ? kTickGap + kTickLen : 0);
    return std::max(0, (Breadth() - room) / 2) + (TicksBefore() ? kTickGap + kTickLen : 0);
}

// Only a vertical thumb with ticks on one side is pointed, and it points at the ticks.
ThumbShape TrackbarState::Shape() const {
    if (!Vertical() || (style & TBS_BOTH) || (style & TBS_NOTICKS))
        return ThumbShape::Rectangle;
    return (style & TBS_LEFT) ? ThumbShape::PointingLeft : ThumbShape::PointingRight;
}

// The channel runs through the middle of the thumb's square part.
int TrackbarState::ChannelMid() const {
    int body = ThumbLen() - (Shape() == ThumbShape::Rectangle ? 0 : kPoint);
    // A tip on the left comes before the square part: for a 19-pixel thumb the middle is start + 7
    // when it points right and start + 12 when it points left.
    int start = ThumbStart() + (Shape() == ThumbShape::PointingLeft ? kPoint : 0);
    return start + body / 2;
}

RECT TrackbarState::ThumbRect() const {
    int c = CentreOf(pos), b = ThumbStart();
    // The far edges are exclusive, hence the + 1: a centre of 100 covers pixels 95 to 105.
    return Box(c - kThumbThick / 2, b, c + kThumbThick / 2 + 1, b + ThumbLen());
}

RECT TrackbarState::ChannelRect() const {
    int m = ChannelMid();
    // Spans the thumb's whole travel, outer halves included, so it does not depend on pos.
    return Box(CentreLo() - kThumbThick / 2, m - 2, CentreHi() + kThumbThick / 2 + 1, m + 2);
}

void TrackbarState::Scroll(WORD code) const {
    // Only the low 16 bits fit: position 70000 arrives as 4464, so a parent with a wide range has
    // to ask with TBM_GETPOS.
    WORD hi = code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? WORD(pos) : 0;
    SendMessage(GetParent(hwnd), Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, hi),
                LPARAM(hwnd));
}

// For custom draw, nm is the header at the front of a larger structure, so lParam also gives the
// parent the fields behind it. The return value is the parent's answer.
LRESULT TrackbarState::Notify(NMHDR& nm) const {
    nm.hwndFrom = hwnd;
    nm.idFrom = UINT_PTR(GetDlgCtrlID(hwnd));
    return SendMessage(GetParent(hwnd), WM_NOTIFY, WPARAM(nm.idFrom), LPARAM(&nm));
}

LRESULT TrackbarState::NotifyCode(UINT code) const {
    NMHDR nm;
    nm.code = code;
    return Notify(nm);
}

// A user's move: the new position is shown (invalidated) before the parent
// hears of it.
void TrackbarState::MoveTo(long long wanted, WORD code) {
    int v = Clamp(wanted);
    if (v != pos) {
        pos = v;
        Invalidate(true);
    }
    // Sent even when the position did not change, as for Down at the maximum. It comes last
    // because the state may be gone when it returns.
    Scroll(code);
}

// One page toward the held mouse, unless the thumb has reached it.
void TrackbarState::PageStep() {
    RECT thumb = ThumbRect();
    int a = Along(mouse);
    int lo = Vertical() ? thumb.top : thumb.left, hi = Vertical() ? thumb.bottom : thumb.right;
    // The far edge is exclusive. pageDir stays as it was at the press, so a mouse moved to the
    // other side of the thumb stops the paging and does not reverse it; the timer keeps running,
    // and paging resumes if the mouse moves ahead again.
    if ((pageDir < 0 && a >= lo) || (pageDir > 0 && a < hi))
        return;
    MoveTo(static_cast<long long>(pos) + pageDir * static_cast<long long>(page),
           pageDir < 0 ? TB_PAGEUP : TB_PAGEDOWN);
}

// Ends a drag or paging: released (the button came up) or lost (the capture
// went elsewhere).
void TrackbarState::EndTrack(bool released) {
    Track was = track;
    // Must come before ReleaseCapture, which sends WM_CAPTURECHANGED at once: OnCaptureChanged
    // would otherwise find tracking still on and end it a second time.
    track = Track::Idle;
    repeating = false;
    KillTimer(hwnd, kRepeatTimer);
    // Skipped when another window has the capture by now, so that its capture is not taken away.
    if (released && GetCapture() == hwnd)
        ReleaseCapture();
    Invalidate(was == Track::Dragging); // the thumb's pressed look
    // Each message below may destroy the window, and hwnd itself lives in the state that goes with
    // it.
    HWND self = hwnd;
    if (released && was == Track::Dragging)
        Scroll(TB_THUMBPOSITION);
    if (!IsWindow(self))
        return;
    Scroll(TB_ENDTRACK);
    if (released && IsWindow(self))
        NotifyCode(NM_RELEASEDCAPTURE);
}

LRESULT TrackbarState::OnSetRange(bool redraw, int lo, int hi) {
    min = lo;
    max = hi;
    // A range of 0 to 100 gives a page of 20, and 0 to 3 gives 1, so that paging still moves.
    if (!pageSet)
        page = std::max(1, int((static_cast<long long>(max) - min) / 5));
    // Has to follow the new min and max, which Clamp reads. The parent is not told of a position
    // moved this way.
    pos = Clamp(pos);
    Invalidate(redraw);
    return 0;
}

// Sends nothing to the parent, so a scroll handler can call it without setting off another scroll
// message.
LRESULT TrackbarState::OnSetPos(bool redraw, int v) {
    v = Clamp(v);
    if (v != pos) {
        pos = v;
        Invalidate(redraw);
    }
    return 0;
}

LRESULT TrackbarState::OnSetPageSize(int size) {
    int old = page;
    page = size;
    // From here on OnSetRange leaves page alone; nothing turns this off again.
    pageSet = true;
    return old;
}

LRESULT TrackbarState::OnSetLineSize(int size) {
    int old = line;
    line = size;
    return old;
}

LRESULT TrackbarState::OnSetTicFreq(int freq) {
    ticFreq = freq;
    Invalidate(true);
    return 0;
}

LRESULT TrackbarState::OnGetRect(RECT* out, bool thumb) const {
    if (out)
        *out = thumb ? ThumbRect() : ChannelRect();
    return 0;
}

LRESULT TrackbarState::OnButtonDown(POINT pt) {
    // A second press during a drag or paging must not restart it with new offsets.
    if (track != Track::Idle)
        return 0;
    HWND self = hwnd;
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        // SetFocus runs the focus handlers of both windows before it returns, and one of them may
        // have destroyed this control.
        if (!IsWindow(self))
            return 0;
    }
    if (Contains(ThumbRect(), pt)) {
        track = Track::Dragging;
        // Keeps the thumb from jumping to the mouse: a press at 103 on a centre of 100 stores 3,
        // and a move to 113 then asks for the value at 110.
        dragOffset = Along(pt) - CentreOf(pos);
        SetCapture(hwnd);
        Invalidate(true);
        return 0;
    }
    track = Track::Paging;
    mouse = pt;
    // A press beside the thumb but within its extent along the channel also gets a direction, yet
    // PageStep then does not move.
    pageDir = Along(pt) < CentreOf(pos) ? -1 : 1;
    SetCapture(hwnd);
    SetTimer(hwnd, kRepeatTimer, trackbar::kFirstRepeatMs, nullptr);
    // The first page comes at once, with the capture and timer already in place, since the parent
    // may react to the scroll message by ending the tracking or destroying the window.
    PageStep();
    return 0;
}

LRESULT TrackbarState::OnMouseMove(POINT pt) {
    // Paging only notes the mouse here; the next timer tick acts on it.
    if (track == Track::Paging)
        mouse = pt;
    if (track != Track::Dragging)
        return 0;
    int v = ValueAt(Along(pt) - dragOffset);
    // Moves of a few pixels within the same value send nothing.
    if (v != pos)
        MoveTo(v, TB_THUMBTRACK);
    return 0;
}

LRESULT TrackbarState::OnButtonUp() {
    if (track != Track::Idle)
        EndTrack(true);
    return 0;
}

LRESULT TrackbarState::OnTimer(UINT_PTR id) {
    // A WM_TIMER already in the queue can still arrive after KillTimer, when tracking is over.
    if (id != kRepeatTimer || track != Track::Paging)
        return 0;
    if (!repeating) {
        repeating = true;
        // Setting the same id again replaces the long first delay with the short interval.
        SetTimer(hwnd, kRepeatTimer, trackbar::kRepeatMs, nullptr);
    }
    PageStep();
    return 0;
}

LRESULT TrackbarState::OnCaptureChanged() {
    if (track != Track::Idle)
        EndTrack(false);
    return 0;
}

// The steps are added in 64 bits so that Clamp sees the true sum. MoveTo returns nothing, so the
// comma supplies the 0.
LRESULT TrackbarState::OnKeyDown(UINT vk) {
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        return MoveTo(static_cast<long long>(pos) - line, TB_LINEUP), 0;
    case VK_DOWN:
    case VK_RIGHT:
        return MoveTo(static_cast<long long>(pos) + line, TB_LINEDOWN), 0;
    case VK_PRIOR:
        return MoveTo(static_cast<long long>(pos) - page, TB_PAGEUP), 0;
    case VK_NEXT:
        return MoveTo(static_cast<long long>(pos) + page, TB_PAGEDOWN), 0;
    case VK_HOME:
        return MoveTo(min, TB_TOP), 0;
    case VK_END:
        return MoveTo(max, TB_BOTTOM), 0;
    }
    return 0;
}

LRESULT TrackbarState::OnKeyUp(UINT vk) {
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        Scroll(TB_ENDTRACK);
    }
    return 0;
}

LRESULT TrackbarState::OnFocus(bool nowFocused) {
    focused = nowFocused;
    Invalidate(true);
    return 0;
}

// Ticks, channel and thumb, each announced to the parent when it asked.
void TrackbarState::PaintParts(HDC hdc, LRESULT wants) const {
    HWND self = hwnd;
    // Without CDRF_NOTIFYITEMDRAW in the answer to CDDS_PREPAINT the parent is not asked about
    // single items, and each is drawn as usual.
    auto stage = [&](DWORD_PTR item, const RECT& rc) -> LRESULT {
        if (!(wants & CDRF_NOTIFYITEMDRAW))
            return CDRF_DODEFAULT;
        NMCUSTOMDRAW cd;
        cd.hdr.code = NM_CUSTOMDRAW;
        cd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.hdc = hdc;
        cd.rc = rc;
        cd.dwItemSpec = item;
        return Notify(cd.hdr);
    };
    RECT client = Client();
    if (stage(TBCD_TICS, client) != CDRF_SKIPDEFAULT && !(style & TBS_NOTICKS) && IsWindow(self)) {
        // With the thumb from 10 to 28, the strips cover 5 to 7 and 31 to 33, two pixels clear of
        // it on either side.
        int lo = ThumbStart() - kTickGap - kTickLen, hi = ThumbStart() + ThumbLen() + kTickGap;
        auto tick = [&](int v) {
            int a = CentreOf(v);
            if (TicksBefore())
                ClassicPainter::TrackbarTick(hdc, Box(a, lo, a + 1, lo + kTickLen));
            if (TicksAfter())
                ClassicPainter::TrackbarTick(hdc, Box(a, hi, a + 1, hi + kTickLen));
        };
        tick(min);
        // Ticks closer than a pixel apart would only fill the column: a huge
        // range with a small frequency draws just its ends.
        long long count = ticFreq > 0 ? (static_cast<long long>(max) - min) / ticFreq : 0;
        // A range of 0 to 100 with frequency 5 counts 20 and is drawn; 0 to 100000 with frequency
        // 1 in 200 pixels is not. The 64-bit v can step past the largest int without wrapping.
        if ((style & TBS_AUTOTICKS) && ticFreq > 0 && count <= Length())
            for (long long v = static_cast<long long>(min) + ticFreq; v < max; v += ticFreq)
                tick(int(v));
        tick(std::max(min, max));
    }
    // The tests above only skip the drawing; leaving is needed here because ChannelRect reads the
    // state.
    if (!IsWindow(self))
        return;
    RECT channel = ChannelRect();
    if (stage(TBCD_CHANNEL, channel) != CDRF_SKIPDEFAULT && IsWindow(self))
        ClassicPainter::TrackbarChannel(hdc, channel);
    if (!IsWindow(self))
        return;
    RECT thumb = ThumbRect();
    // The parent is asked about the thumb even with TBS_NOTHUMB, so it can draw one of its own.
    if (stage(TBCD_THUMB, thumb) != CDRF_SKIPDEFAULT && IsWindow(self) && !(style & TBS_NOTHUMB)) {
        PaintState st;
        st.pressed = track == Track::Dragging;
        st.disabled = !IsWindowEnabled(hwnd);
        ClassicPainter::TrackbarThumb(hdc, thumb, Shape(), st);
    }
}

LRESULT TrackbarState::OnPaint() const {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc)
        return 0;
    HWND self = hwnd;
    RECT client = Client();
    // The parent picks the background as it does for a static control; a null brush falls back to
    // the button face.
    auto brush = HBRUSH(SendMessage(GetParent(hwnd), WM_CTLCOLORSTATIC, WPARAM(hdc), LPARAM(hwnd)));
    FillRect(hdc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    NMCUSTOMDRAW cd;
    cd.hdr.code = NM_CUSTOMDRAW;
    cd.dwDrawStage = CDDS_PREPAINT;
    cd.hdc = hdc;
    cd.rc = client;
    cd.uItemState = focused ? UINT(CDIS_FOCUS) : 0u;
    LRESULT wants = Notify(cd.hdr);
    // CDRF_SKIPDEFAULT leaves just the background filled above. The focus rectangle goes on last,
    // over the parts.
    if (IsWindow(self) && !(wants & CDRF_SKIPDEFAULT)) {
        PaintParts(hdc, wants);
        if (focused && IsWindow(self))
            ClassicPainter::FocusRect(hdc, client);
    }
    if (IsWindow(self) && (wants & CDRF_NOTIFYPOSTPAINT)) {
        cd.dwDrawStage = CDDS_POSTPAINT;
        Notify(cd.hdr);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

POINT PointFrom(LPARAM lp) {
    return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
}
int IntFrom(LPARAM lp) {
    return int(lp);
}

LRESULT TrackbarMessage(TrackbarState* s, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
        return 1; // OnPaint fills the background
    case WM_PAINT:
        return s->OnPaint();
    case WM_LBUTTONDOWN:
        return s->OnButtonDown(PointFrom(lp));
    // The second press of a double click counts as a press, so quick clicks page each time.
    case WM_LBUTTONDBLCLK:
        return s->OnButtonDown(PointFrom(lp));
    case WM_MOUSEMOVE:
        return s->OnMouseMove(PointFrom(lp));
    case WM_LBUTTONUP:
        return s->OnButtonUp();
    case WM_TIMER:
        return s->OnTimer(UINT_PTR(wp));
    case WM_CAPTURECHANGED:
        return s->OnCaptureChanged();
    // Ends like a release, so a cancelled drag keeps its position and still sends
    // TB_THUMBPOSITION.
    case WM_CANCELMODE:
        return s->OnButtonUp();
    case WM_KEYDOWN:
        return s->OnKeyDown(UINT(wp));
    case WM_KEYUP:
        return s->OnKeyUp(UINT(wp));
    case WM_SETFOCUS:
        return s->OnFocus(true);
    case WM_KILLFOCUS:
        return s->OnFocus(false);
    case WM_ENABLE:
        return s->Invalidate(true), 0;
    case WM_SIZE:
        return s->Invalidate(true), 0;
    case TBM_SETRANGE:
        // Both words are unsigned, 0 to 65535; a negative end needs the two messages below.
        return s->OnSetRange(wp != 0, LOWORD(std::uintptr_t(lp)), HIWORD(std::uintptr_t(lp)));
    case TBM_SETRANGEMIN:
        // The other end is kept as it is, so a new minimum above the old maximum leaves the range
        // reversed until the maximum follows; Clamp and CentreOf allow for that.
        return s->OnSetRange(wp != 0, IntFrom(lp), s->max);
    case TBM_SETRANGEMAX:
        return s->OnSetRange(wp != 0, s->min, IntFrom(lp));
    case TBM_SETPOS:
        return s->OnSetPos(wp != 0, IntFrom(lp));
    case TBM_GETPOS:
        return s->pos;
    case TBM_GETRANGEMIN:
        return s->min;
    case TBM_GETRANGEMAX:
        return s->max;
    case TBM_SETTICFREQ:
        return s->OnSetTicFreq(int(wp));
    case TBM_SETPAGESIZE:
        return s->OnSetPageSize(IntFrom(lp));
    case TBM_GETPAGESIZE:
        return s->page;
    case TBM_SETLINESIZE:
        return s->OnSetLineSize(IntFrom(lp));
    case TBM_GETLINESIZE:
        return s->line;
    case TBM_GETTHUMBRECT:
        return s->OnGetRect(reinterpret_cast<RECT*>(lp), true);
    case TBM_GETCHANNELRECT:
        return s->OnGetRect(reinterpret_cast<RECT*>(lp), false);
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

LRESULT TrackbarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return WindowState<TrackbarState>::Dispatch(hwnd, msg, wp, lp, [&](TrackbarState& s) {
        return TrackbarMessage(&s, hwnd, msg, wp, lp);
    });
}

} // namespace

bool RegisterTrackbarClass() {
    WNDCLASS existing;
    // A class already registered under this name is left alone and counts as success.
    if (GetClassInfo(TRACKBAR_CLASS, &existing))
        return true;
    WNDCLASS wc;
    wc.lpfnWndProc = TrackbarProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = TRACKBAR_CLASS;
    // WindowState stores its pointer at offset 0 of these bytes.
    wc.cbWndExtra = int(sizeof(void*));
    return RegisterClass(&wc) != 0;
}

} // namespace platform::controls
