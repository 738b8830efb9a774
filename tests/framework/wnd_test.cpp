// CWnd: message maps (order, chaining, default processing), handler
// signatures, the handle map, subclassing and the lifetimes of windows and
// objects.
#include "platform/framework/Afx.h"

#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// WM_USER is 1024, so these are 1034, 1035 and 1036; the first number appears as text in the
// PreTranslateMessage test.
constexpr UINT UM_PING = WM_USER + 10;
constexpr UINT UM_UNMAPPED = WM_USER + 11;
constexpr UINT UM_PRIVATE = WM_USER + 12;

// Handlers append here in the order they run, which lets a test compare the whole sequence,
// including calls that must not happen. The fixture empties it before each test.
std::vector<std::string> g_calls;

// A base class whose map the derived one chains to.
class CBaseWnd : public CWnd {
protected:
    afx_msg void OnClose();
    afx_msg LRESULT OnPing(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// A map is searched from its first entry down and then goes on to the map of the class named
// second, here CWnd. That second name must be the direct base, or the handlers in between would be
// skipped.
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_WM_CLOSE()
ON_MESSAGE(UM_PING, OnPing)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CBaseWnd::OnClose() {
    // CWnd::OnClose is not called, so WM_CLOSE ends here and the window stays open.
    g_calls.push_back("base OnClose");
}
LRESULT CBaseWnd::OnPing(WPARAM, LPARAM) {
    g_calls.push_back("base OnPing");
    return 1;
}
void CBaseWnd::OnLButtonDown(UINT nFlags, CPoint point) {
    g_calls.push_back("base OnLButtonDown");
    CWnd::OnLButtonDown(nFlags, point); // default processing
}

// It maps UM_PING twice and WM_CLOSE not at all, so one object shows both the order within a map
// and the chaining to the base map.
class CDerivedWnd : public CBaseWnd {
protected:
    afx_msg LRESULT OnPingFirst(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPingSecond(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_MESSAGE(UM_PING, OnPingFirst)
ON_MESSAGE(UM_PING, OnPingSecond)
END_MESSAGE_MAP()

LRESULT CDerivedWnd::OnPingFirst(WPARAM wParam, LPARAM lParam) {
    // Both parameters go into the text, so an lParam that lost its sign on the way would show.
    g_calls.push_back("derived OnPingFirst " + std::to_string(wParam) + " " +
                      std::to_string(lParam));
    return 2;
}
LRESULT CDerivedWnd::OnPingSecond(WPARAM, LPARAM) {
    g_calls.push_back("derived OnPingSecond");
    return 3;
}

class MessageMapTest : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_calls.clear();
    }
    // The order matters: the base class finishes first, then the temporary objects are dropped,
    // and only then are the maps counted. Objects local to a test body are already destroyed at
    // this point, so any permanent entry left is a leak.
    void TearDown() override {
        WindowTest::TearDown();
        CWnd::DeleteTempMap();
        EXPECT_EQ(afx::PermanentWindowCount(), 0u) << "a destroyed window left its entry";
        EXPECT_EQ(afx::TemporaryWindowCount(), 0u);
    }
};

TEST_F(MessageMapTest, FirstMatchWinsThenBaseMapsThenDefault) {
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0));

    // The result 2 belongs to OnPingFirst; OnPingSecond would have returned 3 and the base handler
    // 1.
    EXPECT_EQ(wnd.SendMessage(UM_PING, 7, -8), 2);
    EXPECT_EQ(wnd.SendMessage(WM_CLOSE), 0);
    EXPECT_TRUE(::IsWindow(wnd.m_hWnd)) << "the base's OnClose replaced the default";
    // No map has an entry for this message, so default processing answers 0 and nothing is added
    // to g_calls.
    EXPECT_EQ(wnd.SendMessage(UM_UNMAPPED, 1, 2), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"derived OnPingFirst 7 -8", "base OnClose"}));
}

TEST_F(MessageMapTest, SubclassedWindowDefaultsToItsOriginalProcedure) {
    HWND top = testsupport::MakeTopLevel({0, 0, 100, 100});
    HWND child = testsupport::MakeChild(top, 42, {10, 10, 60, 60});
    // No handler returns 99, so getting it back proves that the message reached the procedure the
    // window had before it was subclassed.
    testsupport::Answer(child, UM_UNMAPPED, 99);
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.SubclassDlgItem(42, CWnd::FromHandle(top)));
    EXPECT_EQ(wnd.m_hWnd, child);
    // Messages received during set-up are dropped, so that the log comparison below sees just the
    // three sent here.
    testsupport::ClearLog();

    // These go to the handle and not through the object, so they take the route of a message from
    // outside: window procedure first, then the map.
    EXPECT_EQ(::SendMessage(child, UM_PING, 0, 0), 2);
    EXPECT_EQ(::SendMessage(child, UM_UNMAPPED, 3, 4), 99);
    ::SendMessage(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    // The map took UM_PING; the original procedure saw the rest, and the
    // handler's default processing passed the message on unchanged.
    EXPECT_EQ(testsupport::MessagesOf(child), (std::vector<UINT>{UM_UNMAPPED, WM_LBUTTONDOWN}));
    const testsupport::Received* down = testsupport::LastOf(child, WM_LBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->wParam, WPARAM(MK_LBUTTON));
    EXPECT_EQ(down->lParam, MAKELPARAM(5, 6));
    // OnLButtonDown is inherited from CBaseWnd, so chaining to the base map works for a subclassed
    // window too.
    EXPECT_EQ(g_calls.back(), "base OnLButtonDown");

    // Unsubclassing gives the window its procedure back.
    EXPECT_EQ(wnd.UnsubclassWindow(), child);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(child, GWLP_WNDPROC)),
              &testsupport::RecordingProc);
    // The same message that returned 2 now gets 0, because the object no longer stands between the
    // sender and the window.
    EXPECT_EQ(::SendMessage(child, UM_PING, 0, 0), 0);
    EXPECT_TRUE(::IsWindow(child));
}

// Every handler signature, recorded as text.
class CSignatureWnd : public CWnd {
public:
    std::string last;

protected:
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnClose();
    afx_msg LRESULT OnPrivate(WPARAM wParam, LPARAM lParam);
    afx_msg void OnShowSphere();
    afx_msg void OnPropertyChanged();
    afx_msg void OnChannel(UINT nID);
    afx_msg void OnAccelerated();
    afx_msg void OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    std::string Name(CWnd* wnd) const;
    // The coordinates are written as signed numbers: a point left of or above the client area must
    // arrive negative and not as a value near 65535.
    void Mouse(const char* name, UINT nFlags, CPoint point) {
        last = std::string(name) + " " + std::to_string(nFlags) + " " + std::to_string(point.x) +
               "," + std::to_string(point.y);
    }
};

// An entry's macro decides how wParam and lParam are unpacked, and a handler's parameters must
// match the form its macro expects. The command entries also filter: by id and notification code,
// by a range that includes both ends, or by id alone for a menu or accelerator command.
BEGIN_MESSAGE_MAP(CSignatureWnd, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEACTIVATE()
ON_WM_CAPTURECHANGED()
ON_WM_SETFOCUS()
ON_WM_SYSCOMMAND()
ON_WM_QUERYDRAGICON()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_WM_CLOSE()
ON_MESSAGE(UM_PRIVATE, OnPrivate)
ON_BN_CLICKED(1030, OnShowSphere)
ON_CBN_SELCHANGE(1035, OnPropertyChanged)
ON_CONTROL_RANGE(0, 1015, 1017, OnChannel)
ON_COMMAND(77, OnAccelerated)
ON_NOTIFY(-551, 1029, OnTabChanged)
END_MESSAGE_MAP()

std::string CSignatureWnd::Name(CWnd* wnd) const {
    // Null has to be tested first, as the last step reads m_hWnd. This object is also a permanent
    // one, so "self" must be tested before "object".
    if (!wnd)
        return "null";
    if (wnd == this)
        return "self";
    // The permanent map returns the attached object or null, so a pointer that differs from its
    // answer is a temporary made for the handle.
    return wnd == CWnd::FromHandlePermanent(wnd->m_hWnd) ? "object" : "temporary";
}
// Even with nothing to draw the handler must open the paint DC; an area left invalid would keep
// bringing WM_PAINT back.
void CSignatureWnd::OnPaint() {
    CPaintDC dc(this);
    last = "OnPaint";
}
void CSignatureWnd::OnMouseMove(UINT f, CPoint p) {
    Mouse("OnMouseMove", f, p);
}
void CSignatureWnd::OnLButtonDown(UINT f, CPoint p) {
    Mouse("OnLButtonDown", f, p);
}
void CSignatureWnd::OnLButtonUp(UINT f, CPoint p) {
    Mouse("OnLButtonUp", f, p);
}
void CSignatureWnd::OnLButtonDblClk(UINT f, CPoint p) {
    Mouse("OnLButtonDblClk", f, p);
}
void CSignatureWnd::OnRButtonDown(UINT f, CPoint p) {
    Mouse("OnRButtonDown", f, p);
}
void CSignatureWnd::OnRButtonUp(UINT f, CPoint p) {
    Mouse("OnRButtonUp", f, p);
}
int CSignatureWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    last = "OnMouseActivate " + Name(pDesktopWnd) + " " + std::to_string(nHitTest) + " " +
           std::to_string(message);
    return MA_ACTIVATEANDEAT;
}
void CSignatureWnd::OnCaptureChanged(CWnd* pWnd) {
    last = "OnCaptureChanged " + Name(pWnd);
}
void CSignatureWnd::OnSetFocus(CWnd* pOldWnd) {
    last = "OnSetFocus " + Name(pOldWnd);
}
// The base handler is not called, so the close command in the test's table is recorded without
// closing the window.
void CSignatureWnd::OnSysCommand(UINT nID, LPARAM lParam) {
    last = "OnSysCommand " + std::to_string(nID) + " " + std::to_string(lParam);
}
// The number stands in for a cursor and is never used as one; it merely has to come back whole as
// the message result.
HCURSOR CSignatureWnd::OnQueryDragIcon() {
    last = "OnQueryDragIcon";
    return reinterpret_cast<HCURSOR>(std::uintptr_t(0x1234));
}
// The result is 5 and not TRUE, to show that a BOOL handler's value is passed back as it is and
// not reduced to 1.
BOOL CSignatureWnd::OnQueryNewPalette() {
    last = "OnQueryNewPalette";
    return 5;
}
void CSignatureWnd::OnPaletteChanged(CWnd* pFocusWnd) {
    last = "OnPaletteChanged " + Name(pFocusWnd);
}
// Later rows of the test still need the window, so WM_CLOSE must not go on to the default
// processing, which would destroy it.
void CSignatureWnd::OnClose() {
    last = "OnClose";
}
LRESULT CSignatureWnd::OnPrivate(WPARAM wParam, LPARAM lParam) {
    last = "OnPrivate " + std::to_string(wParam) + " " + std::to_string(lParam);
    return 33;
}
void CSignatureWnd::OnShowSphere() {
    last = "OnShowSphere";
}
void CSignatureWnd::OnPropertyChanged() {
    last = "OnPropertyChanged";
}
void CSignatureWnd::OnChannel(UINT nID) {
    last = "OnChannel " + std::to_string(nID);
}
void CSignatureWnd::OnAccelerated() {
    last = "OnAccelerated";
}
// The handler returns nothing; its answer goes through pResult and becomes the result of the
// WM_NOTIFY send. The code field is unsigned, so it is cast to int to print -551 rather than a
// number above four billion.
void CSignatureWnd::OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    last =
        "OnTabChanged " + std::to_string(pNMHDR->idFrom) + " " + std::to_string(int(pNMHDR->code));
    *pResult = 9;
}

TEST_F(MessageMapTest, EachHandlerSignatureGetsItsArguments) {
    CSignatureWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "sig", WS_POPUP | WS_VISIBLE, 0, 0, 80, 80, nullptr, 0));
    HWND self = wnd.m_hWnd;
    // This window has no object attached, so a handler that is passed its handle gets a temporary.
    HWND foreign = testsupport::MakeTopLevel({100, 0, 150, 50});
    // Command routing uses the id in wParam, so this one handle serves the rows for several ids.
    // What matters in lParam is that it is not null, which marks the message as coming from a
    // control.
    HWND child = testsupport::MakeChild(self, 1030, {0, 0, 10, 10});
    // The two headers differ in their code alone, so the second must fail to match although the id
    // is right.
    NMHDR tab{child, 1029, UINT(-551)};
    NMHDR otherCode{child, 1029, UINT(-552)};

    struct Row {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        std::string expected; // empty: no handler runs
        LRESULT result;
    };
    // MK_LBUTTON | MK_SHIFT is 1 + 4, hence the 5, and 513 is WM_LBUTTONDOWN. Id 1018 lies one
    // past the range 1015 to 1017 and finds no handler. The two rows for id 77 carry the same
    // wParam: with a null lParam the 1 marks an accelerator and the command runs, while with a
    // control's handle it is a notification code that the entry does not match.
    const Row rows[] = {
        {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-3, 7), "OnMouseMove 1 -3,7", 0},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(4, -5), "OnLButtonDown 5 4,-5", 0},
        {WM_LBUTTONUP, 0, MAKELPARAM(1, 2), "OnLButtonUp 0 1,2", 0},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(9, 9), "OnLButtonDblClk 1 9,9", 0},
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 4), "OnRButtonDown 2 3,4", 0},
        {WM_RBUTTONUP, 0, MAKELPARAM(3, 4), "OnRButtonUp 0 3,4", 0},
        {WM_MOUSEACTIVATE, WPARAM(self), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN),
         "OnMouseActivate self 1 513", MA_ACTIVATEANDEAT},
        {WM_CAPTURECHANGED, 0, LPARAM(foreign), "OnCaptureChanged temporary", 0},
        {WM_CAPTURECHANGED, 0, 0, "OnCaptureChanged null", 0},
        {WM_SETFOCUS, WPARAM(self), 0, "OnSetFocus self", 0},
        {WM_SYSCOMMAND, 0xF060, 1234, "OnSysCommand 61536 1234", 0},
        {0x0037, 0, 0, "OnQueryDragIcon", 0x1234},
        {WM_QUERYNEWPALETTE, 0, 0, "OnQueryNewPalette", 5},
        {WM_PALETTECHANGED, WPARAM(self), 0, "OnPaletteChanged self", 0},
        {WM_CLOSE, 0, 0, "OnClose", 0},
        {UM_PRIVATE, 11, -22, "OnPrivate 11 -22", 33},
        {WM_COMMAND, MAKEWPARAM(1030, 0), LPARAM(child), "OnShowSphere", 0},
        {WM_COMMAND, MAKEWPARAM(1035, 1), LPARAM(child), "OnPropertyChanged", 0},
        {WM_COMMAND, MAKEWPARAM(1035, 0), LPARAM(child), "", 0},
        {WM_COMMAND, MAKEWPARAM(1016, 0), LPARAM(child), "OnChannel 1016", 0},
        {WM_COMMAND, MAKEWPARAM(1018, 0), LPARAM(child), "", 0},
        {WM_COMMAND, MAKEWPARAM(77, 1), 0, "OnAccelerated", 0}, // an accelerator
        {WM_COMMAND, MAKEWPARAM(77, 1), LPARAM(child), "", 0},  // a notification, code 1
        {WM_NOTIFY, 1029, LPARAM(&tab), "OnTabChanged 1029 -551", 9},
        {WM_NOTIFY, 1029, LPARAM(&otherCode), "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected.empty() ? "unhandled " + std::to_string(row.msg) : row.expected);
        // Without this, a row that expects no handler would still see the text left by the row
        // before it.
        wnd.last.clear();
        EXPECT_EQ(::SendMessage(self, row.msg, row.wParam, row.lParam), row.result);
        EXPECT_EQ(wnd.last, row.expected);
    }

    // WM_PAINT comes from the queue once the window is invalid; CPaintDC
    // validates it.
    wnd.last.clear();
    wnd.Invalidate();
    // UpdateWindow delivers WM_PAINT before it returns, so the result can be checked at once
    // without a message loop.
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.last, "OnPaint");
    RECT update;
    // FALSE means that no invalid area is left.
    EXPECT_FALSE(GetUpdateRect(self, &update, FALSE));
}

// Records its last messages and whether PostNcDestroy ran.
class CLifeWnd : public CWnd {
public:
    int* destroyed = nullptr; // counts OnDestroy
    // Both results are written through pointers to variables outside the object, because an object
    // that deletes itself is gone before a test could read its members.
    bool* postNcDestroy = nullptr;
    // OnCreate returns this: 0 lets the creation go on, -1 refuses it.
    int createResult = 0;

protected:
    afx_msg int OnCreate(CREATESTRUCT* cs) {
        g_calls.push_back(std::string("OnCreate ") + cs->lpszName);
        return createResult;
    }
    afx_msg void OnDestroy() {
        if (destroyed)
            ++*destroyed;
        CWnd::OnDestroy();
    }
    // This is the last call the object gets about its window. The handle is already cleared by
    // then, so an override may delete the object but cannot use the window any more.
    void PostNcDestroy() override {
        EXPECT_EQ(m_hWnd, nullptr);
        if (postNcDestroy)
            *postNcDestroy = true;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLifeWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

// A window object on the heap that deletes itself with its window.
class CSelfDeletingWnd : public CLifeWnd {
protected:
    // The base version reads members, so it must run before the delete, and nothing may touch the
    // object after it. The object must come from new; a local one would be destroyed twice.
    void PostNcDestroy() override {
        CLifeWnd::PostNcDestroy();
        delete this;
    }
};

TEST_F(MessageMapTest, CreationMessagesReachTheObject) {
    CLifeWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "made", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    // WM_CREATE is sent while CreateEx is still running, so the object has to be tied to its
    // handle before that call returns, or OnCreate would be missed.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnCreate made"}));

    // -1 from OnCreate fails the creation and leaves the object without a
    // window and the map without an entry.
    CLifeWnd refused;
    bool postNcDestroy = false;
    refused.postNcDestroy = &postNcDestroy;
    refused.createResult = -1;
    EXPECT_FALSE(refused.CreateEx(0, nullptr, "no", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    EXPECT_EQ(refused.m_hWnd, nullptr);
    // PostNcDestroy runs for a refused creation too. A self-deleting object is therefore already
    // gone when CreateEx returns FALSE, and its caller must not use or delete it again.
    EXPECT_TRUE(postNcDestroy);
    // The one entry left belongs to wnd, which is still open.
    EXPECT_EQ(afx::PermanentWindowCount(), 1u);

    // A window of another class is subclassed once created.
    CLifeWnd foreign;
    ASSERT_TRUE(foreign.CreateEx(0, testsupport::RecordingClass(), "rec", WS_POPUP, 0, 0, 10, 10,
                                 nullptr, 0));
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign.m_hWnd), &foreign);
    // The class's own procedure receives WM_CREATE exactly once; attaching the object neither
    // hides the message nor repeats it.
    EXPECT_EQ(testsupport::CountOf(foreign.m_hWnd, WM_CREATE), 1);
}

TEST_F(MessageMapTest, DestroyingTheObjectDestroysItsWindows) {
    HWND top = testsupport::MakeTopLevel({0, 0, 100, 100});
    HWND control = testsupport::MakeChild(top, 5, {0, 0, 10, 10});
    // The handles are kept outside the block, because the objects that hold them are gone when
    // they are checked.
    HWND own;
    int destroyed = 0;
    {
        CLifeWnd wnd;
        wnd.destroyed = &destroyed;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_CHILD | WS_VISIBLE, 20, 20, 10, 10, top, 6));
        own = wnd.m_hWnd;
        CWnd subclassed;
        // Subclassing makes the object responsible for the window: its destructor destroys the
        // control, although the control was created elsewhere.
        ASSERT_TRUE(subclassed.SubclassWindow(control));
        EXPECT_EQ(afx::PermanentWindowCount(), 2u);
    }
    EXPECT_FALSE(::IsWindow(own));
    EXPECT_FALSE(::IsWindow(control));
    // Detached first: the object's handlers do not run while it is destroyed,
    // but the control's own procedure still sees its last messages.
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(testsupport::CountOf(control, WM_NCDESTROY), 1);
    // The parent was never attached to an object, so destroying its children's objects leaves it
    // alone.
    EXPECT_TRUE(::IsWindow(top));
}

TEST_F(MessageMapTest, DestroyingTheWindowDetachesTheObject) {
    int destroyed = 0;
    bool postNcDestroy = false;
    CLifeWnd parent;
    parent.destroyed = &destroyed;
    parent.postNcDestroy = &postNcDestroy;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 90, 90, nullptr, 0));
    // Kept aside because the object's own copy is null once the window is destroyed.
    HWND hwnd = parent.m_hWnd;
    CLifeWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "c", WS_CHILD | WS_VISIBLE, 0, 0, 9, 9, hwnd, 1));
    bool heapGone = false;
    // Nothing here deletes this object: it frees itself when its window goes, so the pointer must
    // not be used after the DestroyWindow call below.
    auto* heap = new CSelfDeletingWnd;
    heap->postNcDestroy = &heapGone;
    ASSERT_TRUE(heap->CreateEx(0, nullptr, "h", WS_CHILD | WS_VISIBLE, 10, 0, 9, 9, hwnd, 2));

    EXPECT_TRUE(::DestroyWindow(hwnd));
    // The children go down with the parent but have no counter set, so the 1 is the parent's
    // single OnDestroy.
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(postNcDestroy);
    EXPECT_TRUE(heapGone);
    EXPECT_EQ(parent.m_hWnd, nullptr);
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    // For a handle that is no longer a window, FromHandle returns null and makes no temporary.
    EXPECT_EQ(CWnd::FromHandle(hwnd), nullptr);
    EXPECT_EQ(afx::PermanentWindowCount(), 0u);
    // Calls on a detached object fail instead of reaching a stale window.
    EXPECT_FALSE(parent.DestroyWindow());
    EXPECT_FALSE(parent.IsWindowVisible());
    EXPECT_FALSE(parent.PostMessage(UM_PING));
}

TEST_F(MessageMapTest, OneObjectPerWindowAndTemporariesForTheRest) {
    HWND a = testsupport::MakeTopLevel({0, 0, 10, 10});
    HWND b = testsupport::MakeTopLevel({20, 0, 30, 10});
    CWnd first, second;
    ASSERT_TRUE(first.Attach(a));
    EXPECT_FALSE(second.Attach(a)) << "the window has an object";
    EXPECT_FALSE(first.Attach(b)) << "the object has a window";
    // Subclassing follows the same rule as Attach: a window that already has an object is refused.
    EXPECT_FALSE(second.SubclassWindow(a));
    EXPECT_FALSE(second.Attach(nullptr));
    EXPECT_EQ(CWnd::FromHandle(a), &first);

    CWnd* temp = CWnd::FromHandle(b);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, b);
    EXPECT_EQ(CWnd::FromHandle(b), temp) << "one temporary per window";
    EXPECT_EQ(CWnd::FromHandlePermanent(b), nullptr);
    // A top-level window has no parent to wrap, so this call adds no temporary and the count below
    // stays at 1.
    EXPECT_EQ(first.GetParent(), nullptr);
    EXPECT_EQ(afx::TemporaryWindowCount(), 1u);
    // This deletes the object temp points to. A pointer from FromHandle is for immediate use and
    // must not be kept past a clean-up.
    CWnd::DeleteTempMap();
    EXPECT_EQ(afx::TemporaryWindowCount(), 0u);
    EXPECT_TRUE(::IsWindow(b)) << "a temporary never destroys its window";

    // A permanent object found for a window that was attached after its
    // temporary was made.
    ASSERT_TRUE(second.Attach(b));
    EXPECT_EQ(CWnd::FromHandle(b), &second);

    EXPECT_EQ(first.Detach(), a);
    EXPECT_EQ(first.m_hWnd, nullptr);
    EXPECT_TRUE(::IsWindow(a)) << "Detach keeps the window";
    // The remaining entry is that of second, which still holds b.
    EXPECT_EQ(afx::PermanentWindowCount(), 1u);
}

class CPreTranslateWnd : public CWnd {
public:
    bool consume = false;
    std::string name;
    // The return value decides whether the search goes on: FALSE passes the message to the next
    // window outward, TRUE ends it there.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        g_calls.push_back(name + " " + std::to_string(pMsg->message));
        return consume;
    }
};

TEST_F(MessageMapTest, PreTranslateRunsFromTheWindowOutward) {
    CPreTranslateWnd parent, child;
    parent.name = "parent";
    child.name = "child";
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 90, 90, nullptr, 0));
    // A plain window without an object sits between the two, so the walk must follow window
    // parents and step over those that have no object to ask.
    HWND middle = testsupport::MakeChild(parent.m_hWnd, 1, {0, 0, 50, 50});
    ASSERT_TRUE(child.CreateEx(0, nullptr, "c", WS_CHILD | WS_VISIBLE, 0, 0, 9, 9, middle, 2));
    MSG msg;
    msg.hwnd = child.m_hWnd;
    msg.message = UM_PING;

    EXPECT_FALSE(AfxPreTranslateWindows(&msg));
    // The child is still asked first and declines; the TRUE comes from the parent.
    parent.consume = true;
    EXPECT_TRUE(AfxPreTranslateWindows(&msg));
    // 1034 is UM_PING, that is 1024 + 10. The middle window adds no entry to either round.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"child 1034", "parent 1034", "child 1034", "parent 1034"}));
}

TEST_F(MessageMapTest, WindowMembersReachTheirWindow) {
    CWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, nullptr, "title", WS_POPUP | WS_VISIBLE, 10, 20, 40, 30, nullptr, 0));
    CWnd child;
    // For a child window the last argument is its control id, which GetDlgItem looks up below.
    ASSERT_TRUE(
        child.CreateEx(0, nullptr, "kid", WS_CHILD | WS_VISIBLE, 5, 6, 10, 10, wnd.m_hWnd, 1031));

    CString text;
    wnd.GetWindowText(text);
    EXPECT_EQ(text, "title");
    // The new title is longer than the text the string holds, so GetWindowText must size its
    // buffer from the window and not from the old content.
    wnd.SetWindowText("a much longer title than before");
    wnd.GetWindowText(text);
    EXPECT_EQ(text, "a much longer title than before");

    // Both windows have permanent objects, so the lookups return those very objects and not
    // temporaries, and the pointers can be compared.
    EXPECT_EQ(wnd.GetDlgItem(1031), &child);
    EXPECT_EQ(child.GetParent(), &wnd);
    EXPECT_EQ(child.GetDlgCtrlID(), 1031);
    EXPECT_EQ(wnd.GetDlgItem(999), nullptr);

    CRect rc;
    child.GetWindowRect(&rc);
    // The parent has no frame, so its client area starts at (10, 20); the child's offset (5, 6)
    // puts it at (15, 26), and its size of 10 by 10 gives the other corner.
    EXPECT_EQ(rc, CRect(15, 26, 25, 36));
    // Both corners are converted, each moved by (-10, -20), so the size stays the same.
    wnd.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(5, 6, 15, 16));
    CPoint p(1, 1);
    child.ClientToScreen(&p);
    // The child's client origin is (15, 26) on the screen, and the point adds (1, 1).
    EXPECT_EQ(p, CPoint(16, 27));

    child.EnableWindow(FALSE);
    EXPECT_FALSE(child.IsWindowEnabled());
    child.ShowWindow(SW_HIDE);
    EXPECT_FALSE(child.IsWindowVisible());

    // SetCapture returns the previous holder, and there was none.
    EXPECT_EQ(wnd.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &wnd);
    // Capture belongs to the thread and not to the object, so it is given up here before the test
    // goes on.
    ReleaseCapture();

    HICON icon = reinterpret_cast<HICON>(std::uintptr_t(0x77));
    wnd.SetIcon(icon, TRUE); // WM_SETICON reaches the window without harm
}

} // namespace
