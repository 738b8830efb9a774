// The colour explorer and its plane, strip and swatch, hosted in a plain
// window at the main dialog's pixel sizes and driven through the input path.
// The host answers the explorer's messages as the main dialog does.

#include "explorer/ColorExplorer.h"

#include "platform/base/Workers.h"
#include "platform/core/Input.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "render/Messages.h"
#include "render/Reference.h"
#include "render/RenderJob.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using render_test::AsShown;
using render_test::BitmapPixels;
using render_test::ReferencePlane;
using render_test::ReferenceStrip;
using render_test::TripleOf;

namespace {

// Where the host and the controls lie; the host is a popup at the screen's
// origin, so its client coordinates are screen coordinates.
constexpr RECT kPlaneRect{10, 10, 10 + 384, 10 + 416};
constexpr RECT kStripRect{410, 10, 410 + 40, 10 + 416};
// The plane and strip rectangles share the top edge 10 and the height 416. Tests pass client
// points of these controls through OnPlane and OnStrip, so moving a rectangle shifts the injected
// mouse points with it.
constexpr RECT kSwatchRect{460, 10, 460 + 98, 10 + 190};
// The plane's image is its control less a one-pixel frame on each side: 384 - 2 = 382 across and
// 416 - 2 = 414 down.
constexpr int kPlaneW = 382, kPlaneH = 414; // image sizes
// The strip keeps wider margins for its frame and pointers. The image starts at client column 11
// and row 5, which leaves 40 - 22 = 18 columns and 416 - 10 = 406 rows.
constexpr int kStripW = 18, kStripH = 406;

// RGB with red along the strip, green across and blue up the plane.
constexpr ChannelAssignment kRgb{0, 1, 2};

// One UM_COLORCHANGED as the host received it. The triple is stored by value because the message's
// own triple is deleted as soon as it has been read.
struct Posted {
    ChannelTriple triple;
    PackedColor color;
};

// A solid colour as the display at its current depth shows it, 0x00RRGGBB.
std::uint32_t Rgb(COLORREF c) {
    // Encoding and decoding in the current depth's format gives the colour the screen can really
    // hold, so an expected system colour can be compared with a captured pixel at 8 and 16 bits
    // too. The return then puts red in the high byte, the reverse of COLORREF's order.
    const auto format = platform::display::FormatForDepth(platform::display::Depth());
    c = platform::display::DecodePixel(format, platform::display::EncodePixel(format, c));
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// Every test gets a fresh host, explorer and message log. The tests act through injected input,
// TrackTo or Recompute, let the queue drain, and then read positions, bitmaps, posted_ and
// paints_.
class ExplorerTest : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::display::SetDepth(32);
        // Taken before any window or explorer exists, so TearDown can demand that everything
        // created after this point is gone again.
        gdiBaseline_ = GdiLiveTotal();
        host_ = testsupport::MakeTopLevel({0, 0, 600, 460});
        explorer_ = std::make_unique<CColorExplorer>();
        ASSERT_TRUE(
            explorer_->m_plane.SubclassWindow(testsupport::MakeChild(host_, 1010, kPlaneRect)));
        ASSERT_TRUE(
            explorer_->m_strip.SubclassWindow(testsupport::MakeChild(host_, 1011, kStripRect)));
        ASSERT_TRUE(
            explorer_->m_swatch.SubclassWindow(testsupport::MakeChild(host_, 1031, kSwatchRect)));
        // The owner is the window that receives the colour and image messages handled below, so it
        // has to be known before the first Recompute.
        explorer_->SetOwner(host_);
        // The main dialog's side of the messages.
        testsupport::Handle(host_, UM_COLORCHANGED, [this](HWND, UINT, WPARAM w, LPARAM l) {
            // The message carries a heap-allocated triple in WPARAM and the receiver owns it. It
            // must be copied before the delete, and a handler that skipped the delete would leak
            // one triple per colour change.
            auto* t = reinterpret_cast<ChannelTriple*>(w);
            posted_.push_back({*t, PackedColor(l)});
            delete t;
            return LRESULT(0);
        });
        testsupport::Handle(host_, UM_STRIPREADY, [this](HWND, UINT, WPARAM w, LPARAM l) {
            // WPARAM is the finished bitmap and LPARAM the generation of the job that made it.
            // SetStripBitmap takes over the bitmap whether it shows it or refuses it, so nothing
            // is deleted here.
            explorer_->SetStripBitmap(reinterpret_cast<HBITMAP>(w), int(l));
            return LRESULT(0);
        });
        testsupport::Handle(host_, UM_PLANEREADY, [this](HWND, UINT, WPARAM w, LPARAM l) {
            explorer_->SetPlaneBitmap(reinterpret_cast<HBITMAP>(w), int(l));
            return LRESULT(0);
        });
        // Every WM_PAINT the loop retrieves, per window.
        platform::SetPreTranslateHook([this](MSG& msg) {
            // Paints are counted as the loop takes them from the queue, so drawing done straight
            // into a client DC does not count. Returning false lets the message go on to its
            // window.
            if (msg.message == WM_PAINT)
                ++paints_[msg.hwnd];
            return false;
        });
    }
    void TearDown() override {
        // The order matters. The hook captures this fixture and is removed first, and the explorer
        // goes before the base class tears down. Workers must then finish and the queue drain
        // before the GDI count is compared, because a job's result is itself a bitmap that counts
        // until it is deleted.
        platform::SetPreTranslateHook({});
        explorer_.reset();
        WindowTest::TearDown();
        EXPECT_TRUE(platform::WaitForWorkers(10000));
        platform::PumpUntilIdle();
        EXPECT_EQ(platform::RunningWorkerCount(), 0);
        platform::display::SetDepth(32);
        EXPECT_EQ(GdiLiveTotal(), gdiBaseline_) << "GDI objects left behind";
    }

    // Brings the explorer to a settled state with both images rendered, then empties the logs, so
    // a test's counts begin at zero after it. A colour written to m_color before the first Start
    // is the one the positions are taken from. A failed ASSERT in this helper returns from the
    // helper, not from the calling test.
    void Start(ColorModel model = kModelRgb, ChannelAssignment ch = kRgb) {
        explorer_->Recompute(model, ch);
        ASSERT_TRUE(platform::PumpUntilIdle());
        posted_.clear();
        paints_.clear();
    }
    // Plane and strip client points in screen coordinates.
    static POINT OnPlane(int x, int y) { return {kPlaneRect.left + x, kPlaneRect.top + y}; }
    // Points may lie outside the control: OnStrip(-50, -80) is a valid screen point to the left of
    // the strip, which the drag tests use to check clamping.
    static POINT OnStrip(int x, int y) { return {kStripRect.left + x, kStripRect.top + y}; }
    // Press and release at one point are queued together and then pumped, so on return the colour
    // message, the worker's image and the repaints have been dealt with.
    void Click(POINT pt, platform::MouseButton b = platform::MouseButton::Left) {
        platform::InjectMouseButton(pt, b, true);
        platform::InjectMouseButton(pt, b, false);
        ASSERT_TRUE(platform::PumpUntilIdle());
    }
    // Window handles serve both as keys into paints_ and as the values compared with GetCapture
    // and GetFocus.
    HWND Plane() const { return explorer_->m_plane.m_hWnd; }
    HWND Strip() const { return explorer_->m_strip.m_hWnd; }
    HWND Swatch() const { return explorer_->m_swatch.m_hWnd; }

    HWND host_ = nullptr;
    // Held by pointer so that TearDown can destroy it at a chosen moment and
    // TinyControlsStayDefined can replace it. The host's handlers reach it through this member and
    // therefore follow the replacement.
    std::unique_ptr<CColorExplorer> explorer_;
    // Colour messages in the order they arrived, so back() is the explorer's latest colour.
    std::vector<Posted> posted_;
    // Reading a count with paints_[hwnd] adds a zero entry for that window. A test that expects
    // the map to be empty must clear it after its last such read.
    std::map<HWND, int> paints_;
    int gdiBaseline_ = 0;
};

// ModelToRgb writes a DIB pixel, whose red and blue bytes are the other way round from a
// PackedColor, hence the swap before comparing with posted colours.
PackedColor ColorOf(const ChannelTriple& t, ColorModel model) {
    DibPixel p = 0;
    ModelToRgb(t, &p, model);
    return SwapRedBlue(p);
}

// --- Positions and triples ---------------------------------------------------------

TEST_F(ExplorerTest, FirstRecomputeStartsFromBlack) {
    // Recompute is called directly, since Start would clear the very message this test examines.
    explorer_->Recompute(kModelRgb, kRgb);
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_EQ(explorer_->m_strip.m_size, CSize(kStripW, kStripH));
    EXPECT_EQ(explorer_->m_plane.m_size, CSize(kPlaneW, kPlaneH));
    EXPECT_EQ(explorer_->m_strip.m_position, 0);
    EXPECT_EQ(explorer_->m_plane.m_x, 0);
    // The plane's m_y counts from 1 at the bottom row up to 414 at the top, while m_x and the
    // strip's m_position count from 0. The value up the plane is therefore (m_y - 1) / 413, and
    // black sits at m_y = 1.
    EXPECT_EQ(explorer_->m_plane.m_y, 1);
    ASSERT_EQ(posted_.size(), 1u);
    EXPECT_EQ(posted_[0].color, 0u);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(posted_[0].triple[c], 0.0);
}

// Two kinds of Recompute are told apart here. A change of model derives the positions from
// m_color, and a change of axes within one model derives them from the values the positions
// already stand for.
TEST_F(ExplorerTest, RecomputeKeepsTheColourAcrossModelsAndAxes) {
    Start();
    // Written straight into the explorer without moving any marker, so the positions checked below
    // can match only if the model change really reads m_color.
    explorer_->m_color = RGB(200, 60, 30);
    // Another model: positions from the colour converted into it.
    const ChannelAssignment hls{0, 2, 1};
    explorer_->Recompute(kModelHls, hls);
    ASSERT_TRUE(platform::PumpUntilIdle());
    const ChannelTriple t = TripleOf(RGB(200, 60, 30), kModelHls);
    EXPECT_EQ(explorer_->m_color, PackedColor(RGB(200, 60, 30)));
    // A model change truncates, while the axis change further down rounds to the nearest pixel. A
    // value of 0.5 on the strip gives 405 * 0.5 = 202.5, so 202 here but 203 with the added 0.5.
    // Up the plane the extra 1.0 is the offset of m_y, and 1.5 is that offset plus the rounding
    // half.
    EXPECT_EQ(explorer_->m_strip.m_position, int((kStripH - 1) * t[0]));
    EXPECT_EQ(explorer_->m_plane.m_x, int((kPlaneW - 1) * t[2]));
    EXPECT_EQ(explorer_->m_plane.m_y, int((kPlaneH - 1) * t[1] + 1.0));
    // The same model, another channel on the strip: the positions' values
    // move to the nearest pixels of their new axes.
    const ChannelTriple before = explorer_->TripleFromPositions();
    // The members are strip, across and up, so this puts channel 1 on the strip, channel 2 across
    // and channel 0 up the plane. The values in before had to be read first, as Recompute
    // overwrites the positions.
    const ChannelAssignment swapped{1, 2, 0};
    explorer_->Recompute(kModelHls, swapped);
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_EQ(explorer_->m_strip.m_position, int((kStripH - 1) * before[1] + 0.5));
    EXPECT_EQ(explorer_->m_plane.m_x, int((kPlaneW - 1) * before[2] + 0.5));
    EXPECT_EQ(explorer_->m_plane.m_y, int((kPlaneH - 1) * before[0] + 1.5));
    ASSERT_EQ(posted_.size(), 2u);
    // The posted triple carries the value from before the switch, not the one its new pixel stands
    // for, and the colour stays the one set above. Rounding to a new axis therefore does not leak
    // into what the host shows.
    EXPECT_EQ(posted_[1].triple[0], before[0]);
    EXPECT_EQ(posted_[1].color, PackedColor(RGB(200, 60, 30)));
    // Nonsense changes nothing and posts nothing.
    explorer_->Recompute(kModelCount, swapped);
    // This assignment uses channel 0 twice and leaves channel 2 out. Both calls must be refused
    // before any state changes, which the unchanged message count and m_model show.
    explorer_->Recompute(kModelHls, ChannelAssignment{0, 0, 1});
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_EQ(posted_.size(), 2u);
    EXPECT_EQ(explorer_->m_model, kModelHls);
}

// A colour set from outside lands as a change of model would place it, and a
// triple set from outside keeps its values exactly; both render both images
// at once and post one colour. Neither does anything before the first
// Recompute.
TEST_F(ExplorerTest, SetColorAndSetTriplePlaceAndPostLikeAModelChange) {
    // No Recompute has run yet, so there is neither a model nor an assignment to place a colour
    // with, and both setters report failure.
    EXPECT_FALSE(explorer_->SetColor(RGB(1, 2, 3)));
    EXPECT_FALSE(explorer_->SetTriple(ChannelTriple{0.5, 0.5, 0.5}));
    const ChannelAssignment hls{0, 2, 1};
    Start(kModelHls, hls);
    // Read after Start has settled, so the difference measured below belongs to SetColor alone.
    // Strip and plane share one generation when rendered synchronously, hence one step for two
    // images.
    const int generation = g_renderGeneration.load();
    ASSERT_TRUE(explorer_->SetColor(RGB(200, 60, 30)));
    ASSERT_TRUE(platform::PumpUntilIdle());
    const ChannelTriple t = TripleOf(RGB(200, 60, 30), kModelHls);
    EXPECT_EQ(explorer_->m_color, PackedColor(RGB(200, 60, 30)));
    // SetColor truncates as a model change does. SetTriple below rounds to the nearest pixel: 0.25
    // on the strip gives 101.25 + 0.5 and lands on 101, and 0.75 across gives 285.75 + 0.5 and
    // lands on 286.
    EXPECT_EQ(explorer_->m_strip.m_position, int((kStripH - 1) * t[0]));
    EXPECT_EQ(explorer_->m_plane.m_x, int((kPlaneW - 1) * t[2]));
    EXPECT_EQ(explorer_->m_plane.m_y, int((kPlaneH - 1) * t[1] + 1.0));
    EXPECT_EQ(g_renderGeneration.load(), generation + 1) << "one synchronous rendering";
    ASSERT_EQ(posted_.size(), 1u);
    EXPECT_EQ(posted_[0].triple[0], t[0]);
    EXPECT_EQ(posted_[0].color, PackedColor(RGB(200, 60, 30)));

    const ChannelTriple typed{0.25, 0.5, 0.75};
    ASSERT_TRUE(explorer_->SetTriple(typed));
    ASSERT_TRUE(platform::PumpUntilIdle());
    // The colour comes from the typed values and not from the pixels they land on. Pixel 101 of
    // the strip stands for 101 / 405, slightly under 0.25, yet the posted triple must still hold
    // 0.25 exactly.
    EXPECT_EQ(explorer_->m_color, ColorOf(typed, kModelHls));
    EXPECT_EQ(explorer_->m_strip.m_position, int((kStripH - 1) * typed[0] + 0.5));
    EXPECT_EQ(explorer_->m_plane.m_x, int((kPlaneW - 1) * typed[2] + 0.5));
    ASSERT_EQ(posted_.size(), 2u);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(posted_[1].triple[c], typed[c]);
}

// Switching the strip channel back and forth in one model keeps the
// positions: after the first round they come back exactly each time, so the
// marker and the read-outs never creep away from the colour.
TEST_F(ExplorerTest, SwitchingStripChannelsDoesNotCreep) {
    Start(kModelHls, ChannelAssignment{0, 2, 1});
    explorer_->m_color = RGB(181, 97, 203);
    // The detour through RGB is needed for the new m_color to take effect. The explorer is already
    // in HLS, so recomputing in HLS at once would count as a change of axes and keep the old
    // positions.
    explorer_->Recompute(kModelRgb, kRgb);
    explorer_->Recompute(kModelHls, ChannelAssignment{0, 2, 1});
    ASSERT_TRUE(platform::PumpUntilIdle());
    // Channel 0 lies in turn up the plane, across it and along the strip, which have 413, 381 and
    // 405 steps. Each switch rounds its value to a different grid, which is where a drift could
    // build up.
    const ChannelAssignment axes[] = {{1, 2, 0}, {2, 0, 1}, {0, 2, 1}};
    for (const ChannelAssignment& a : axes)
        explorer_->Recompute(kModelHls, a);
    // Taken after one full round, when the values have settled on the grids. The later rounds end
    // on the same assignment, so the two triples can be compared for exact equality.
    const ChannelTriple first = explorer_->TripleFromPositions();
    for (int round = 0; round < 20; ++round)
        for (const ChannelAssignment& a : axes)
            explorer_->Recompute(kModelHls, a);
    ASSERT_TRUE(platform::PumpUntilIdle());
    const ChannelTriple last = explorer_->TripleFromPositions();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(last[c], first[c]) << "channel " << c;
    EXPECT_EQ(explorer_->m_color, PackedColor(RGB(181, 97, 203)));
}

// A click on the plane, in client coordinates, and where the marker lands:
// inside, on each frame side, and beyond the control while dragging.
TEST_F(ExplorerTest, PlaneClicksAndDragsClampToTheImage) {
    Start();
    struct Case {
        int x, y;
        int mx, my;
    };
    // The plane maps a client point to m_x = x - 1, held to 0..381, and m_y = 415 - y, held to
    // 1..414. So (100, 200) gives 99 and 215, while (100, 0) gives 415 up the plane and is held to
    // 414.
    const Case cases[] = {
        {100, 200, 99, 215},    {0, 200, 0, 215},           {383, 200, kPlaneW - 1, 215},
        {100, 0, 99, kPlaneH},  {100, 415, 99, 1},          {1, 414, 0, 1},
        {-40, -30, 0, kPlaneH}, {500, 600, kPlaneW - 1, 1}, {191, 207, 190, 208},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // The press at (150, 150) moves the marker in every case, so the log is sure to gain an
        // entry even when the case ends on the frame.
        posted_.clear();
        // Press inside, then drag to the point: outside the control the
        // captured mouse still reaches it.
        platform::InjectMouseButton(OnPlane(150, 150), platform::MouseButton::Left, true);
        ASSERT_TRUE(platform::PumpUntilIdle());
        EXPECT_EQ(GetCapture(), Plane());
        platform::InjectMouseMove(OnPlane(c.x, c.y));
        platform::InjectMouseButton(OnPlane(c.x, c.y), platform::MouseButton::Left, false);
        ASSERT_TRUE(platform::PumpUntilIdle());
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_FALSE(explorer_->m_plane.m_tracking);
        EXPECT_EQ(explorer_->m_plane.m_x, c.mx);
        EXPECT_EQ(explorer_->m_plane.m_y, c.my);
        ASSERT_FALSE(posted_.empty());
        const Posted& last = posted_.back();
        // Exact comparison works because the expected value is the same division of the same
        // integers. The strip has stayed at its bottom, so channel 0 is exactly 0.
        EXPECT_EQ(last.triple[1], double(c.mx) / (kPlaneW - 1));
        EXPECT_EQ(last.triple[2], double(c.my - 1) / (kPlaneH - 1));
        EXPECT_EQ(last.triple[0], 0.0);
        EXPECT_EQ(last.color, ColorOf(last.triple, kModelRgb));
        EXPECT_EQ(explorer_->m_color, last.color);
    }
}

// The strip uses the vertical coordinate alone: m_position = 410 - y, held to 0..405. So y = 300
// gives 110, y = 4 gives 406 and is held to 405, and y = 415 gives -5 and is held to 0.
TEST_F(ExplorerTest, StripClicksAndDragsClampToTheImage) {
    Start();
    struct Case {
        int x, y;
        int position;
    };
    const Case cases[] = {
        {20, 100, 410 - 100}, {0, 4, kStripH - 1},     {39, 0, kStripH - 1}, {20, 411, 0},
        {20, 415, 0},         {-50, -80, kStripH - 1}, {90, 700, 0},         {5, 5, kStripH - 1},
        {20, 410, 0},         {20, 300, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // Pressing at y = 200 sets position 210, which differs from every expected result, so each
        // case has to move on from a known place.
        platform::InjectMouseButton(OnStrip(20, 200), platform::MouseButton::Left, true);
        ASSERT_TRUE(platform::PumpUntilIdle());
        EXPECT_EQ(GetCapture(), Strip());
        platform::InjectMouseMove(OnStrip(c.x, c.y));
        platform::InjectMouseButton(OnStrip(c.x, c.y), platform::MouseButton::Left, false);
        ASSERT_TRUE(platform::PumpUntilIdle());
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(explorer_->m_strip.m_position, c.position);
        ASSERT_FALSE(posted_.empty());
        EXPECT_EQ(posted_.back().triple[0], double(c.position) / (kStripH - 1));
    }
    // Horizontal movement alone changes nothing.
    posted_.clear();
    // This part relies on the table's last row, which leaves the pointers at 410 - 300 = 110.
    // Pressing at y = 300 is then a press in place; with another last row the press itself would
    // move and post.
    const int before = g_renderGeneration.load();
    platform::InjectMouseButton(OnStrip(2, 300), platform::MouseButton::Left, true);
    platform::InjectMouseMove(OnStrip(37, 300));
    platform::InjectMouseButton(OnStrip(37, 300), platform::MouseButton::Left, false);
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_TRUE(posted_.empty());
    EXPECT_EQ(g_renderGeneration.load(), before);
}

// Each move re-renders the other control only, refreshes the swatch and
// posts the colour; a click on the current pixel does none of it.
TEST_F(ExplorerTest, MovesRenderTheOtherControlAndClicksInPlaceDoNothing) {
    Start();
    // The handles identify the images: a re-rendered control holds a new bitmap, and the control
    // that was clicked must still hold the old one.
    HBITMAP plane = explorer_->m_plane.m_bitmap, strip = explorer_->m_strip.m_bitmap;
    int generation = g_renderGeneration.load();
    Click(OnPlane(50, 60));
    EXPECT_EQ(g_renderGeneration.load(), generation + 1);
    EXPECT_EQ(explorer_->m_plane.m_bitmap, plane);
    EXPECT_NE(explorer_->m_strip.m_bitmap, strip);
    EXPECT_EQ(posted_.size(), 1u);
    EXPECT_EQ(paints_[Swatch()], 1);
    EXPECT_EQ(paints_[Strip()], 1);
    // The plane moves its ring by inverting pixels directly on the screen, so its own move causes
    // no WM_PAINT. The strip repaints because it receives a new image.
    EXPECT_EQ(paints_[Plane()], 0);

    posted_.clear();
    paints_.clear();
    // The click on the plane replaced the strip's bitmap, so its handle is read again. The plane's
    // handle is still the first one.
    strip = explorer_->m_strip.m_bitmap;
    generation = g_renderGeneration.load();
    Click(OnStrip(20, 100));
    EXPECT_EQ(g_renderGeneration.load(), generation + 1);
    EXPECT_EQ(explorer_->m_strip.m_bitmap, strip);
    EXPECT_NE(explorer_->m_plane.m_bitmap, plane);
    EXPECT_EQ(posted_.size(), 1u);
    EXPECT_EQ(paints_[Plane()], 1);
    EXPECT_EQ(paints_[Swatch()], 1);

    posted_.clear();
    paints_.clear();
    generation = g_renderGeneration.load();
    Click(OnPlane(50, 60));
    // The column differs from the earlier strip click but the row is the same, and the strip
    // ignores columns, so this counts as the current pixel.
    Click(OnStrip(33, 100));
    EXPECT_EQ(g_renderGeneration.load(), generation);
    EXPECT_TRUE(posted_.empty());
    // This holds only because nothing has looked up a window in paints_ since the clear above.
    EXPECT_TRUE(paints_.empty());
}

// --- Tracking ----------------------------------------------------------------------

TEST_F(ExplorerTest, RightButtonTracksUntilAMoveWithoutTheLeftButton) {
    Start();
    for (HWND control : {Plane(), Strip()}) {
        // The same sequence runs on both controls. The point (120, 130) becomes m_x = 119 on the
        // plane, and row 130 becomes position 280 on the strip.
        const bool isPlane = control == Plane();
        SCOPED_TRACE(isPlane ? "plane" : "strip");
        const POINT at = isPlane ? OnPlane(120, 130) : OnStrip(20, 130);
        platform::InjectMouseButton(at, platform::MouseButton::Right, true);
        ASSERT_TRUE(platform::PumpUntilIdle());
        EXPECT_EQ(GetCapture(), control);
        if (isPlane) {
            EXPECT_TRUE(explorer_->m_plane.m_tracking);
            EXPECT_EQ(explorer_->m_plane.m_x, 119);
        } else {
            EXPECT_TRUE(explorer_->m_strip.m_tracking);
            EXPECT_EQ(explorer_->m_strip.m_position, 410 - 130);
        }
        posted_.clear();
        // The right button alone is down during this move. Tracking goes on only while a move
        // reports the left button, so this first move ends it and gives up the capture.
        platform::InjectMouseMove({at.x + 5, at.y + 5});
        ASSERT_TRUE(platform::PumpUntilIdle());
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_FALSE(explorer_->m_plane.m_tracking || explorer_->m_strip.m_tracking);
        // The ending move places nothing (the cursor's final point is the
        // one released at, where the capture change moves to).
        platform::InjectMouseButton({at.x + 5, at.y + 5}, platform::MouseButton::Right, false);
        ASSERT_TRUE(platform::PumpUntilIdle());
    }
}

// SetCapture tells the old holder at once, inside the call. That is why the checks follow it
// without pumping the queue.
TEST_F(ExplorerTest, LossOfCaptureEndsTrackingAtTheCursor) {
    Start();
    platform::InjectMouseButton(OnPlane(100, 100), platform::MouseButton::Left, true);
    platform::InjectMouseMove(OnPlane(140, 150));
    ASSERT_TRUE(platform::PumpUntilIdle());
    ASSERT_TRUE(explorer_->m_plane.m_tracking);
    // Another window takes the capture: one last move to the cursor.
    SetCursorPos(kPlaneRect.left + 200, kPlaneRect.top + 220);
    SetCapture(host_);
    EXPECT_FALSE(explorer_->m_plane.m_tracking);
    EXPECT_EQ(explorer_->m_plane.m_x, 199);
    EXPECT_EQ(explorer_->m_plane.m_y, 415 - 220);
    EXPECT_EQ(GetCapture(), host_);
    // The host's capture is dropped and the button let go so that the injected mouse state does
    // not stay pressed after the test.
    ReleaseCapture();
    platform::InjectMouseButton(OnPlane(200, 220), platform::MouseButton::Left, false);
    ASSERT_TRUE(platform::PumpUntilIdle());
}

TEST_F(ExplorerTest, DragInFromOutsideStartsTracking) {
    Start();
    // Pressed over the host, beside the controls; nothing holds the capture.
    platform::InjectMouseButton({5, 440}, platform::MouseButton::Left, true);
    ASSERT_TRUE(platform::PumpUntilIdle());
    ASSERT_EQ(GetCapture(), nullptr);
    // No button goes down on the plane. The move reports the left button as held, and that is
    // enough for the plane to take the capture and place the marker.
    platform::InjectMouseMove(OnPlane(80, 90));
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_TRUE(explorer_->m_plane.m_tracking);
    EXPECT_EQ(GetCapture(), Plane());
    EXPECT_EQ(explorer_->m_plane.m_x, 79);
    EXPECT_EQ(explorer_->m_plane.m_y, 415 - 90);
    platform::InjectMouseButton(OnPlane(80, 90), platform::MouseButton::Left, false);
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_FALSE(explorer_->m_plane.m_tracking);
    EXPECT_EQ(GetCapture(), nullptr);
}

// --- Keyboard ----------------------------------------------------------------------

// Presses a key with Shift held or not, on whichever control has the focus.
void PressKey(UINT vk, bool shift = false) {
    // Shift goes down before the key and up after it in the same queue, so the key is handled
    // while Shift is held. The pump comes last and also waits for the image the step starts.
    if (shift)
        platform::InjectKey(VK_SHIFT, true);
    platform::InjectKey(vk, true);
    platform::InjectKey(vk, false);
    if (shift)
        platform::InjectKey(VK_SHIFT, false);
    ASSERT_TRUE(platform::PumpUntilIdle());
}

// Arrows step by 1, or by 10 with Shift. The page keys step by 10 up or down with or without
// Shift, and Home and End go to the left and right columns.
TEST_F(ExplorerTest, PlaneKeysStepTheRingAndStopAtTheEdges) {
    Start();
    SetFocus(Plane());
    ASSERT_TRUE(platform::PumpUntilIdle());
    // Without DLGC_WANTARROWS a dialog would use the arrow keys to move between its controls and
    // the plane would not see them.
    EXPECT_TRUE(SendMessage(Plane(), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
    // The two limits are formed differently because m_x starts at 0 and m_y at 1: the right column
    // is 381 but the top row is 414.
    constexpr int R = kPlaneW - 1, T = kPlaneH; // right column, top row
    struct Case {
        int x, y; // start
        UINT key;
        bool shift;
        int mx, my; // after
    };
    // The later rows begin nearer to an edge than the step is long. From (5, 4), Shift+Down aims
    // at -6 and stops at 1, and from m_y = 412, Page Up aims at 422 and stops at 414.
    const Case cases[] = {
        {100, 200, VK_LEFT, false, 99, 200},
        {100, 200, VK_LEFT, true, 90, 200},
        {100, 200, VK_RIGHT, false, 101, 200},
        {100, 200, VK_RIGHT, true, 110, 200},
        {100, 200, VK_UP, false, 100, 201},
        {100, 200, VK_UP, true, 100, 210},
        {100, 200, VK_DOWN, false, 100, 199},
        {100, 200, VK_DOWN, true, 100, 190},
        {100, 200, VK_PRIOR, false, 100, 210},
        {100, 200, VK_NEXT, false, 100, 190},
        {100, 200, VK_PRIOR, true, 100, 210},
        {100, 200, VK_HOME, false, 0, 200},
        {100, 200, VK_END, false, R, 200},
        {100, 200, VK_HOME, true, 0, 200},
        // At the edges: clamped, or no move at all.
        {0, 1, VK_LEFT, false, 0, 1},
        {0, 1, VK_DOWN, false, 0, 1},
        {0, 1, VK_HOME, false, 0, 1},
        {0, 1, VK_NEXT, false, 0, 1},
        {5, 4, VK_LEFT, true, 0, 4},
        {5, 4, VK_DOWN, true, 5, 1},
        {5, 4, VK_NEXT, false, 5, 1},
        {R, T, VK_RIGHT, true, R, T},
        {R, T, VK_UP, false, R, T},
        {R, T, VK_END, false, R, T},
        {R - 3, T - 2, VK_RIGHT, true, R, T - 2},
        {R - 3, T - 2, VK_PRIOR, false, R - 3, T},
        {R, T, VK_LEFT, false, R - 1, T},
        {R, T, VK_DOWN, false, R, T - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.x << ", " << c.y << " key " << c.key << (c.shift ? " with Shift" : ""));
        // TrackTo takes client coordinates, so the wanted position goes through the inverse
        // mapping: position (100, 200) is client point (101, 215). The asserts confirm the start,
        // so a failure after the key press is the key's own.
        explorer_->m_plane.TrackTo(1 + c.x, 415 - c.y);
        ASSERT_TRUE(platform::PumpUntilIdle());
        ASSERT_EQ(explorer_->m_plane.m_x, c.x);
        ASSERT_EQ(explorer_->m_plane.m_y, c.y);
        posted_.clear();
        const int generation = g_renderGeneration.load();
        PressKey(c.key, c.shift);
        EXPECT_EQ(explorer_->m_plane.m_x, c.mx);
        EXPECT_EQ(explorer_->m_plane.m_y, c.my);
        // A step that is clamped to where it already was must cost nothing, neither a message nor
        // a rendering. A step cut short by the edge still counts as one full move.
        const bool moved = c.mx != c.x || c.my != c.y;
        EXPECT_EQ(posted_.size(), moved ? 1u : 0u);
        EXPECT_EQ(g_renderGeneration.load(), generation + (moved ? 1 : 0));
        if (moved) {
            EXPECT_EQ(posted_.back().triple[1], double(c.mx) / (kPlaneW - 1));
            EXPECT_EQ(posted_.back().triple[2], double(c.my - 1) / (kPlaneH - 1));
        }
        EXPECT_EQ(GetFocus(), Plane());
    }
}

// On the strip, Right acts as Up and Left as Down. Home goes to position 0 at the bottom and End
// to 405 at the top.
TEST_F(ExplorerTest, StripKeysStepThePointersAndStopAtTheEnds) {
    Start();
    SetFocus(Strip());
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_TRUE(SendMessage(Strip(), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
    constexpr int Top = kStripH - 1;
    struct Case {
        int from;
        UINT key;
        bool shift;
        int to;
    };
    const Case cases[] = {
        {200, VK_UP, false, 201},
        {200, VK_UP, true, 210},
        {200, VK_RIGHT, false, 201},
        {200, VK_DOWN, false, 199},
        {200, VK_DOWN, true, 190},
        {200, VK_LEFT, true, 190},
        {200, VK_PRIOR, false, 210},
        {200, VK_NEXT, false, 190},
        {200, VK_HOME, false, 0},
        {200, VK_END, false, Top},
        {0, VK_DOWN, false, 0},
        {0, VK_HOME, false, 0},
        {3, VK_NEXT, false, 0},
        {3, VK_LEFT, true, 0},
        {Top, VK_UP, false, Top},
        {Top, VK_END, false, Top},
        {Top - 4, VK_PRIOR, false, Top},
        {Top, VK_DOWN, false, Top - 1},
        {0, VK_UP, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.from << " key " << c.key << (c.shift ? " with Shift" : ""));
        // The column is ignored, so 0 will do. Row 410 - from is the client row of the wanted
        // position, for example 210 for position 200.
        explorer_->m_strip.TrackTo(0, 410 - c.from);
        ASSERT_TRUE(platform::PumpUntilIdle());
        ASSERT_EQ(explorer_->m_strip.m_position, c.from);
        posted_.clear();
        PressKey(c.key, c.shift);
        EXPECT_EQ(explorer_->m_strip.m_position, c.to);
        EXPECT_EQ(posted_.size(), c.to != c.from ? 1u : 0u);
        if (!posted_.empty()) {
            EXPECT_EQ(posted_.back().triple[0], double(c.to) / (kStripH - 1));
        }
    }
    // Other keys, and Ctrl with the page keys (the dialog's tab switch), do
    // not move the pointers.
    posted_.clear();
    // The table's last row leaves the pointers at position 1, with room to move up. An obeyed Page
    // Up or Up would therefore post a message and could not pass for a step stopped at the end.
    PressKey(VK_SPACE);
    PressKey('A');
    platform::InjectKey(VK_CONTROL, true);
    // PressKey pumps before it returns, so both keys are handled while Ctrl is still held down.
    PressKey(VK_PRIOR);
    PressKey(VK_UP);
    platform::InjectKey(VK_CONTROL, false);
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_TRUE(posted_.empty());
}

// A key step and a one-pixel drag give the same colour, messages, jobs,
// images and paints.
TEST_F(ExplorerTest, AKeyStepIsOneDragStep) {
    // Set before the first Recompute, so the images start from a mixed colour in which a wrong
    // channel would be visible in the pixels.
    explorer_->m_color = RGB(40, 120, 200);
    Start(kModelHsi, {1, 0, 2});
    // Everything a step may change or cause. The images are copied as pixels, since equal pictures
    // made by different jobs have different handles.
    struct Outcome {
        std::vector<Posted> posted;
        PackedColor color;
        // Renderings started since the baseline generation, measured as the difference of the
        // global counter.
        int jobs;
        std::map<HWND, int> paints;
        std::vector<std::uint32_t> strip, plane;
        int x, y, position;
    };
    auto record = [&](int generation) {
        Outcome o;
        o.posted = posted_;
        o.color = explorer_->m_color;
        o.jobs = g_renderGeneration.load() - generation;
        o.paints = paints_;
        o.strip = BitmapPixels(explorer_->m_strip.m_bitmap, kStripW, kStripH);
        o.plane = BitmapPixels(explorer_->m_plane.m_bitmap, kPlaneW, kPlaneH);
        o.x = explorer_->m_plane.m_x;
        o.y = explorer_->m_plane.m_y;
        o.position = explorer_->m_strip.m_position;
        return o;
    };
    auto expectSame = [](const Outcome& a, const Outcome& b) {
        ASSERT_EQ(a.posted.size(), b.posted.size());
        for (std::size_t i = 0; i < a.posted.size(); ++i) {
            EXPECT_EQ(a.posted[i].color, b.posted[i].color);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(a.posted[i].triple[c], b.posted[i].triple[c]);
        }
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.jobs, b.jobs);
        EXPECT_EQ(a.paints, b.paints);
        EXPECT_EQ(a.strip, b.strip);
        EXPECT_EQ(a.plane, b.plane);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.position, b.position);
    };
    auto drag = [](POINT from, POINT to) {
        platform::InjectMouseButton(from, platform::MouseButton::Left, true);
        platform::InjectMouseMove(to);
        platform::InjectMouseButton(to, platform::MouseButton::Left, false);
        ASSERT_TRUE(platform::PumpUntilIdle());
    };
    // Puts both markers at 150, gives the focus and clears the logs, then returns the generation
    // that record subtracts. Each half of a comparison starts here so that its images and counts
    // begin alike. The pump is checked with EXPECT because a lambda that returns a value cannot
    // use ASSERT.
    auto reset = [&](HWND focus) {
        explorer_->m_plane.TrackTo(1 + 150, 415 - 150);
        explorer_->m_strip.TrackTo(0, 410 - 150);
        SetFocus(focus);
        EXPECT_TRUE(platform::PumpUntilIdle());
        posted_.clear();
        paints_.clear();
        return g_renderGeneration.load();
    };

    int generation = reset(Plane());
    PressKey(VK_RIGHT);
    const Outcome planeKey = record(generation);
    // Guards the comparison: two outcomes in which nothing happened would also be equal.
    ASSERT_EQ(planeKey.posted.size(), 1u);
    generation = reset(Plane());
    // The press falls on the marker's current pixel, client point (151, 265), and does nothing.
    // The move by one column is the one step, and the release at the same point adds none.
    drag(OnPlane(1 + 150, 415 - 150), OnPlane(1 + 151, 415 - 150));
    expectSame(planeKey, record(generation));

    generation = reset(Strip());
    PressKey(VK_UP);
    const Outcome stripKey = record(generation);
    ASSERT_EQ(stripKey.posted.size(), 1u);
    generation = reset(Strip());
    // Row 260 is position 150 and row 259 is position 151, so the drag goes one step up just as
    // the Up key does.
    drag(OnStrip(20, 410 - 150), OnStrip(20, 410 - 151));
    expectSame(stripKey, record(generation));
}

// A held key's repeats, like a fast drag's moves, leave the images of the
// last step only.
TEST_F(ExplorerTest, HeldKeyRepeatsEndWithTheLastStepsImages) {
    Start();
    SetFocus(Plane());
    ASSERT_TRUE(platform::PumpUntilIdle());
    const int generation = g_renderGeneration.load();
    // Key-down messages without a key-up between them are what a held key produces. All are queued
    // before any is handled, so renderings are requested faster than the workers' images are
    // shown.
    for (int i = 0; i < 25; ++i)
        platform::InjectKey(VK_RIGHT, true);
    platform::InjectKey(VK_RIGHT, false);
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_EQ(explorer_->m_plane.m_x, 25);
    // Steps are not merged: every one posts its colour and takes a generation. Starting from m_x =
    // 0, 25 repeats end at 25.
    EXPECT_EQ(posted_.size(), 25u);
    EXPECT_EQ(g_renderGeneration.load(), generation + 25);
    // The strip must show the image of the newest job, not that of an earlier step which happened
    // to finish late.
    EXPECT_EQ(explorer_->m_stripGeneration, g_renderGeneration.load());
    const auto want =
        AsShown(ReferenceStrip(kModelRgb, kRgb.strip, posted_.back().triple, kStripW, kStripH),
                kStripW, kStripH);
    EXPECT_EQ(BitmapPixels(explorer_->m_strip.m_bitmap, kStripW, kStripH), want);
}

// The two controls take key input when focused, but a mouse click must not give them the focus.
TEST_F(ExplorerTest, AClickLeavesTheFocusWhereItWas) {
    Start();
    for (HWND focus : {host_, Strip(), Plane()}) {
        SetFocus(focus);
        ASSERT_TRUE(platform::PumpUntilIdle());
        // When the clicked control is also the focused one, the point shifts by a pixel so that
        // the click moves the marker. An unmoved click would exercise less of the code.
        Click(OnPlane(60 + (focus == Plane() ? 1 : 0), 70));
        EXPECT_EQ(GetFocus(), focus);
        Click(OnStrip(20, 90 + (focus == Strip() ? 1 : 0)));
        EXPECT_EQ(GetFocus(), focus);
    }
}

// The dotted rectangle lies on the image's outermost pixels, inside the
// frame, only while the control has the focus; without it every pixel is as
// before.
TEST_F(ExplorerTest, FocusRectangleOnlyWhileFocused) {
    Start();
    struct Control {
        const char* name;
        HWND hwnd;
        // Right and bottom are exclusive, so the plane's last image column is 382 and its last row
        // 414.
        RECT inner; // the image, inside the frame
    };
    const Control controls[] = {
        {"plane", Plane(), {1, 1, 383, 415}},
        {"strip", Strip(), {11, 5, 29, 411}},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        // The focus is put on the host first, so the first capture shows the control without its
        // rectangle.
        SetFocus(host_);
        ASSERT_TRUE(platform::PumpUntilIdle());
        platform::display::Image before, focused, after;
        ASSERT_TRUE(platform::display::CaptureClient(c.hwnd, &before));
        SetFocus(c.hwnd);
        ASSERT_TRUE(platform::PumpUntilIdle());
        ASSERT_TRUE(platform::display::CaptureClient(c.hwnd, &focused));
        int changed = 0;
        for (int y = 0; y < before.height; ++y)
            for (int x = 0; x < before.width; ++x) {
                if (before.At(x, y) == focused.At(x, y))
                    continue;
                ++changed;
                const bool onEdge = (x == c.inner.left || x == c.inner.right - 1 ||
                                     y == c.inner.top || y == c.inner.bottom - 1) &&
                                    x >= c.inner.left && x < c.inner.right && y >= c.inner.top &&
                                    y < c.inner.bottom;
                EXPECT_TRUE(onEdge) << x << ", " << y;
            }
        // Dotted: about every other pixel of the edges.
        const int perimeter = 2 * (c.inner.right - c.inner.left + c.inner.bottom - c.inner.top);
        EXPECT_GT(changed, perimeter / 3);
        EXPECT_LT(changed, perimeter * 2 / 3);
        SetFocus(host_);
        ASSERT_TRUE(platform::PumpUntilIdle());
        ASSERT_TRUE(platform::display::CaptureClient(c.hwnd, &after));
        EXPECT_TRUE(after.pixels == before.pixels);
    }
}

// --- Pixels ------------------------------------------------------------------------

class ExplorerDepthTest : public ExplorerTest, public testing::WithParamInterface<int> {};

// The images equal, pixel for pixel, images computed here; the controls show
// them at their places, with the frame, the ring and the pointers around.
TEST_P(ExplorerDepthTest, ImagesFrameRingAndPointers) {
    // SetUp left the depth at 32. It changes before Start so that both images are rendered for the
    // depth under test.
    platform::display::SetDepth(GetParam());
    explorer_->m_color = RGB(30, 140, 220);
    const ChannelAssignment ch{1, 0, 2};
    Start(kModelHsi, ch);
    const ChannelTriple t = TripleOf(RGB(30, 140, 220), kModelHsi);
    const auto plane =
        AsShown(ReferencePlane(kModelHsi, ch, t, kPlaneW, kPlaneH), kPlaneW, kPlaneH);
    const auto strip =
        AsShown(ReferenceStrip(kModelHsi, ch.strip, t, kStripW, kStripH), kStripW, kStripH);
    // These compare the bitmaps themselves. The arrays then serve as the expected screen content
    // below, so a mismatch here ends the test before it floods the log.
    ASSERT_EQ(BitmapPixels(explorer_->m_plane.m_bitmap, kPlaneW, kPlaneH), plane);
    ASSERT_EQ(BitmapPixels(explorer_->m_strip.m_bitmap, kStripW, kStripH), strip);

    platform::display::Image shot;
    const std::uint32_t light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    const std::uint32_t dark = Rgb(GetSysColor(COLOR_BTNSHADOW));
    const std::uint32_t darkest = Rgb(GetSysColor(COLOR_3DDKSHADOW));
    const std::uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));

    // Plane: frame, then the image except under the ring.
    ASSERT_TRUE(platform::display::CaptureClient(Plane(), &shot));
    // On the plane the whole left column, corners included, is dark and the whole right column is
    // light. The strip's frame divides its corners differently: there the top right is dark and
    // the bottom left is light.
    EXPECT_EQ(shot.At(0, 0), dark);
    EXPECT_EQ(shot.At(0, 415), dark);
    EXPECT_EQ(shot.At(200, 0), dark);
    EXPECT_EQ(shot.At(383, 0), light);
    EXPECT_EQ(shot.At(383, 415), light);
    EXPECT_EQ(shot.At(200, 415), light);
    EXPECT_EQ(shot.At(383, 200), light);
    // The ring's centre in client coordinates, the inverse of the mapping from a click to m_x and
    // m_y.
    const int cx = 1 + explorer_->m_plane.m_x, cy = 415 - explorer_->m_plane.m_y;
    int inverted = 0;
    for (int y = 1; y <= 414; ++y)
        for (int x = 1; x <= 382; ++x) {
            // Image rows run from the bottom up, so client row 414 is row 0 of the array and
            // client row 1 is row 413. The frame shifts columns by one.
            const std::uint32_t want = plane[std::size_t(414 - y) * kPlaneW + (x - 1)];
            if (shot.At(x, y) == want)
                continue;
            ++inverted;
            // The ring fits a 16 by 16 box that reaches 8 pixels left and up of the centre but
            // only 7 right and down.
            EXPECT_TRUE(x >= cx - 8 && x < cx + 8 && y >= cy - 8 && y < cy + 8)
                << "changed outside the ring at " << x << ", " << y;
            // The ring inverts the stored pixel. At 32 bits that is the complement of the colour,
            // but at 8 bits an inverted palette index can name any colour, so below 32 bits only
            // the place is checked.
            if (GetParam() == 32) {
                EXPECT_EQ(shot.At(x, y), ~want & 0xFFFFFFu) << x << ", " << y;
            }
        }
    // Without this lower bound a plane that drew no ring at all would pass. The next check pins
    // the ring's leftmost pixel, where client column cx - 8 is image column cx - 9.
    EXPECT_GT(inverted, 30);
    EXPECT_NE(shot.At(cx - 8, cy), plane[std::size_t(414 - cy) * kPlaneW + (cx - 9)]);
    // A second ring, as a move draws it, restores the image.
    {
        CClientDC dc(&explorer_->m_plane);
        CColorPlane::DrawMarker(&dc, cx, cy);
    }
    ASSERT_TRUE(platform::display::CaptureClient(Plane(), &shot));
    for (int y = 1; y <= 414; ++y)
        for (int x = 1; x <= 382; ++x)
            ASSERT_EQ(shot.At(x, y), plane[std::size_t(414 - y) * kPlaneW + (x - 1)])
                << x << ", " << y;

    // Strip: frame, image, and the pointers at the current row.
    ASSERT_TRUE(platform::display::CaptureClient(Strip(), &shot));
    // The strip's image is clear of the pointers, so every pixel must match. Client row 410 is
    // image row 0 and client column 11 is image column 0.
    for (int y = 5; y <= 410; ++y)
        for (int x = 11; x <= 28; ++x)
            ASSERT_EQ(shot.At(x, y), strip[std::size_t(410 - y) * kStripW + (x - 11)])
                << x << ", " << y;
    EXPECT_EQ(shot.At(20, 4), dark);
    EXPECT_EQ(shot.At(29, 4), dark);
    EXPECT_EQ(shot.At(10, 200), dark);
    EXPECT_EQ(shot.At(10, 411), light);
    EXPECT_EQ(shot.At(20, 411), light);
    EXPECT_EQ(shot.At(29, 200), light);
    // The client row the pointers are centred on. The two asserts keep it at least 5 rows inside
    // the image, so the offsets of -5 to 5 below stay within the control and clear of the limits.
    const int Y = 410 - explorer_->m_strip.m_position;
    ASSERT_GE(Y, 10);
    ASSERT_LE(Y, 405);
    // A probe at client column x and dy rows below the pointers' centre; a negative dy is above
    // it.
    struct Px {
        int x, dy;
        std::uint32_t colour;
    };
    // The left pointer fills columns 0 to 9 and the right one columns 30 to 39, each ending
    // against the frame with its tip on the centre row. The face-coloured entries at {0, 5}, {9,
    // 4} and {39, -5} lie just outside the shapes and show that they end there.
    const Px pointers[] = {
        // left, outer
        {0, 0, light},
        {0, 4, light},
        {3, -4, light},
        {6, -3, light},
        {9, 0, darkest},
        {7, 2, darkest},
        {3, 4, darkest},
        // left, inner and inside
        {1, 0, light},
        {3, -3, light},
        {7, -1, light},
        {8, 0, dark},
        {6, 2, dark},
        {3, 3, dark},
        {3, 0, face},
        {0, 5, face},
        {9, 4, face},
        // right, outer
        {37, -4, light},
        {32, -2, light},
        {30, 0, dark},
        {33, 3, dark},
        {34, 4, dark},
        {36, 4, darkest},
        {39, -4, darkest},
        {39, 0, darkest},
        // right, inner and inside
        {36, -3, light},
        {33, -2, light},
        {31, 0, dark},
        {33, 2, dark},
        {35, 3, dark},
        {38, -3, dark},
        {38, 0, dark},
        {35, 0, face},
        {39, -5, face},
    };
    for (const Px& p : pointers)
        EXPECT_EQ(shot.At(p.x, Y + p.dy), p.colour) << p.x << ", Y + " << p.dy;
}

// The same checks run in true colour, high colour and palette mode, where the images go through
// different conversions.
INSTANTIATE_TEST_SUITE_P(Depths, ExplorerDepthTest, testing::Values(32, 16, 8));

// The pointers reach 4 rows above and below their centre. At position 0 the centre is row 410 and
// they end at 414; at position 405 it is row 5 and they start at 1.
TEST_F(ExplorerTest, StripPointersAtTheEndsStayInsideTheMargins) {
    Start();
    const std::uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
    const std::uint32_t light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    platform::display::Image shot;
    // Bottom row: the pointers reach row 414; row 415 is never painted by
    // the strip (the host below has no background, so it stays as it was).
    ASSERT_TRUE(platform::display::CaptureClient(Strip(), &shot));
    EXPECT_EQ(shot.At(0, 410 + 4), light);
    const std::uint32_t lastRow = shot.At(5, 415);
    // If the strip filled its whole client area this row would have the face colour, so the
    // inequality shows that the fill stops above it.
    EXPECT_NE(lastRow, face);
    // Top row: up to row 1.
    Click(OnStrip(20, 0));
    ASSERT_EQ(explorer_->m_strip.m_position, kStripH - 1);
    ASSERT_TRUE(platform::display::CaptureClient(Strip(), &shot));
    EXPECT_EQ(shot.At(0, 1), light);
    EXPECT_EQ(shot.At(3, 1), light);
    // Row 0 lies above the pointers but still has the face colour, so the strip does fill its top
    // margin, unlike the last row.
    EXPECT_EQ(shot.At(3, 0), face);
    EXPECT_EQ(shot.At(5, 415), lastRow);
}

// --- Swatch ------------------------------------------------------------------------

TEST_F(ExplorerTest, SwatchIsFlatAtHighDepthsAndForCubeColours) {
    struct Case {
        int depth;
        COLORREF colour;
        bool flat;
    };
    // The flat 8-bit cases use channels that are multiples of 51, such as 204 = 4 * 51, the
    // spacing of a cube with six levels per channel. A channel of 100 falls between two levels, so
    // that swatch is a mixture of pixels.
    const Case cases[] = {
        {32, RGB(30, 140, 220), true}, {24, RGB(30, 140, 221), true},  {8, RGB(255, 0, 0), true},
        {8, RGB(51, 204, 102), true},  {8, RGB(100, 100, 100), false}, {16, RGB(8, 248, 255), true},
        {16, RGB(9, 100, 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, " << std::hex << c.colour);
        platform::display::SetDepth(c.depth);
        explorer_->m_color = c.colour;
        // Assigning m_color does not inform the swatch. ColorChanged drops the image of the old
        // colour and asks for a repaint, and it comes after SetDepth so the new image suits the
        // new depth.
        explorer_->m_swatch.ColorChanged();
        ASSERT_TRUE(platform::PumpUntilIdle());
        platform::display::Image shot;
        ASSERT_TRUE(platform::display::CaptureClient(Swatch(), &shot));
        // The control is 98 by 190 and its sunken edge takes two pixels on each side, which leaves
        // 94 by 186.
        const int w = 94, h = 186;
        // From 24 bits up the colour is filled in directly and no bitmap is kept. Below that the
        // swatch holds a prepared image.
        EXPECT_EQ(explorer_->m_swatch.m_bitmap != nullptr, c.depth < 24);
        std::vector<DibPixel> uniform(std::size_t(w) * h, SwapRedBlue(c.colour));
        // At high depths the expected content is the plain colour. At lower ones the uniform image
        // goes through the same display conversion as the plane and strip, and its rows run from
        // the bottom up.
        const auto want = c.depth >= 24 ? uniform : AsShown(uniform, w, h);
        bool allSame = true;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(shot.At(2 + x, 2 + y), want[std::size_t(h - 1 - y) * w + x])
                    << x << ", " << y;
                allSame = allSame && shot.At(2 + x, 2 + y) == shot.At(2, 2);
            }
        EXPECT_EQ(allSame, c.flat);
        if (c.depth == 32) {
            EXPECT_EQ(shot.At(2, 2), Rgb(c.colour));
        }
        // The sunken edge: outer top-left shadow, outer bottom-right highlight.
        EXPECT_EQ(shot.At(0, 0), Rgb(GetSysColor(COLOR_BTNSHADOW)));
        EXPECT_EQ(shot.At(97, 189), Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)));
    }
}

TEST_F(ExplorerTest, SwatchImageIsBuiltOncePerColour) {
    // A depth of 8 bits is needed here, because at 24 and above the swatch keeps no bitmap to
    // observe.
    platform::display::SetDepth(8);
    explorer_->m_color = RGB(100, 100, 100);
    explorer_->m_swatch.ColorChanged();
    ASSERT_TRUE(platform::PumpUntilIdle());
    HBITMAP first = explorer_->m_swatch.m_bitmap;
    ASSERT_NE(first, nullptr);
    const int live = GdiLiveTotal();
    // A plain repaint must reuse the kept image: the same handle, and no GDI object more than
    // before.
    explorer_->m_swatch.Invalidate();
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_EQ(explorer_->m_swatch.m_bitmap, first);
    EXPECT_EQ(GdiLiveTotal(), live);
    explorer_->m_swatch.ColorChanged();
    // ColorChanged deletes the image at once and the next paint builds a new one. Between the two
    // there is none, which is why this is checked before pumping.
    EXPECT_EQ(explorer_->m_swatch.m_bitmap, nullptr);
    ASSERT_TRUE(platform::PumpUntilIdle());
    // The new handle is not compared with the old one, since the system may reuse the value. The
    // unchanged live count shows that the old bitmap was deleted.
    EXPECT_NE(explorer_->m_swatch.m_bitmap, nullptr);
    EXPECT_EQ(GdiLiveTotal(), live);
}

// --- Late images and pending messages ------------------------------------------------

// A strip job hands off its bitmap; before the ready message is dispatched a
// model change renders both images synchronously. The late image is refused.
TEST_F(ExplorerTest, LateImageDoesNotReplaceANewerOne) {
    Start();
    explorer_->m_plane.TrackTo(100, 100); // starts a strip job
    // Waiting lets the job finish without dispatching anything, so its ready message stays queued.
    // Pumping here would deliver the image while it is still the newest.
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    MSG peek;
    // PM_NOREMOVE confirms that the message is waiting and leaves it in place for the pump below.
    ASSERT_TRUE(PeekMessage(&peek, host_, UM_STRIPREADY, UM_STRIPREADY, PM_NOREMOVE));
    explorer_->Recompute(kModelCmy, kRgb);
    HBITMAP fresh = explorer_->m_strip.m_bitmap;
    // This count includes the late bitmap, which at this moment is owned by the queued message.
    const int live = GdiLiveTotal();
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_EQ(explorer_->m_strip.m_bitmap, fresh);
    EXPECT_EQ(GdiLiveTotal(), live - 1); // the late one was deleted

    // The generation rule directly: older refused, equal and newer taken, an
    // image without a generation taken as it is.
    const int shown = *explorer_->m_stripGeneration;
    // Each bitmap made here passes to the explorer with the call, even when the call returns
    // false. The live count at the end would reveal a refused or replaced one that was not
    // deleted.
    auto make = [] {
        HDC screen = GetDC(nullptr);
        HBITMAP b = CreateCompatibleBitmap(screen, kStripW, kStripH);
        ReleaseDC(nullptr, screen);
        return b;
    };
    EXPECT_FALSE(explorer_->SetStripBitmap(make(), shown - 1));
    EXPECT_EQ(explorer_->m_strip.m_bitmap, fresh);
    EXPECT_TRUE(explorer_->SetStripBitmap(make(), shown));
    EXPECT_TRUE(explorer_->SetPlaneBitmap(make(), shown + 1));
    EXPECT_FALSE(explorer_->SetPlaneBitmap(make(), shown));
    // Called without a generation, the setter shows no image but keeps the generation last taken.
    // An older job still cannot bring its picture back afterwards.
    EXPECT_TRUE(explorer_->SetPlaneBitmap(nullptr));
    EXPECT_EQ(explorer_->m_plane.m_bitmap, nullptr);
    EXPECT_EQ(explorer_->m_planeGeneration, shown + 1);
    // Wrapping generations still compare by age.
    explorer_->m_stripGeneration = INT_MAX;
    // INT_MIN follows INT_MAX when the counter wraps, so it is newer by one. A plain less-than
    // comparison would refuse it.
    EXPECT_TRUE(explorer_->SetStripBitmap(make(), INT_MIN));
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_EQ(GdiLiveTotal(), live - 2); // the late image and the plane image gone
}

// Holds the job of one generation at its first checkpoint until let go.
struct HeldJob {
    // Guards all the fields below, which the test thread and a worker both use.
    std::mutex mutex;
    std::condition_variable changed;
    int generation = 0;
    // Set by the worker once it is waiting, so the test can be sure the job has started and not
    // finished.
    bool held = false;
    // Starts as true, so the hook lets every job through until a test arms it.
    bool released = true;
};
HeldJob g_held;

void HoldAtFirstCheckpoint(const RenderJob& job, RenderCheckpoint) {
    // The hook blocks the thread that runs the job. Jobs of other generations pass, and so does
    // the chosen job at its later checkpoints once it has been released.
    std::unique_lock lock(g_held.mutex);
    if (job.generation != g_held.generation || g_held.released)
        return;
    g_held.held = true;
    g_held.changed.notify_all();
    // Waiting gives up the mutex, which is what lets ReleaseHeldJob take it. The predicate covers
    // spurious wake-ups.
    g_held.changed.wait(lock, [] { return g_held.released; });
}

// May be called when nothing is held or a second time, since it merely sets released again. The
// test calls it both in its body and in its clean-up.
void ReleaseHeldJob() {
    std::lock_guard lock(g_held.mutex);
    g_held.released = true;
    g_held.changed.notify_all();
}

// The image a synchronous job of this kind makes for the triple.
std::vector<DibPixel> RenderedAlone(RenderKind kind, ColorModel model, ChannelAssignment ch,
                                    int width, int height, const ChannelTriple& t) {
    // A synchronous job runs on the calling thread and leaves its bitmap in job.result. No window
    // receives it, so the caller owns it and deletes it once the pixels are copied.
    RenderJob job;
    job.model = model;
    job.channels = ch;
    job.width = width;
    job.height = height;
    job.synchronous = 1;
    job.triple = t;
    job.generation = NextRenderGeneration();
    (kind == RenderKind::Strip ? RunStripJob : RunPlaneJob)(&job);
    std::vector<DibPixel> pixels = BitmapPixels(job.result, width, height);
    DeleteObject(job.result);
    return pixels;
}

// A strip move starts a plane job; a plane click while it still runs starts
// a strip job. That does not make the plane job stale: the plane ends with
// the picture for the strip's new value, the strip with the clicked colour's.
TEST_F(ExplorerTest, APlaneJobStillRunningWhenAStripJobStartsDelivers) {
    struct Unhook {
        ~Unhook() {
            // Runs on every way out, including a failed ASSERT. A worker still blocked in the hook
            // would otherwise keep TearDown waiting for its full ten seconds, so it is released
            // before the hook is removed.
            ReleaseHeldJob();
            SetRenderCheckpointHook(nullptr);
        }
    } unhook;
    for (ColorModel model : {kModelRgb, kModelOklch}) {
        SCOPED_TRACE(::testing::Message() << "model " << model);
        const ChannelAssignment ch = model == kModelRgb ? kRgb : AssignmentFor(model, 0);
        Start(model, ch);
        // The next job's number can be predicted because Start left everything idle. The hold must
        // be armed with it before TrackTo, or the job could pass its first checkpoint unseen.
        const int planeJob = g_renderGeneration.load() + 1;
        {
            std::lock_guard lock(g_held.mutex);
            g_held.generation = planeJob;
            g_held.held = false;
            g_held.released = false;
        }
        SetRenderCheckpointHook(HoldAtFirstCheckpoint);
        explorer_->m_strip.TrackTo(0, 150);
        {
            std::unique_lock lock(g_held.mutex);
            // Waits until the plane job really stands at its checkpoint, so that the strip job
            // below is certain to start while it is running. The time limit turns a missing job
            // into a failure instead of a hang.
            ASSERT_TRUE(g_held.changed.wait_for(lock, std::chrono::seconds(10),
                                                [] { return g_held.held; }));
        }
        explorer_->m_plane.TrackTo(120, 200);
        ReleaseHeldJob();
        ASSERT_TRUE(platform::WaitForWorkers(10000));
        ASSERT_TRUE(platform::PumpUntilIdle());
        SetRenderCheckpointHook(nullptr);

        // Consecutive generations show that exactly these two jobs ran, and that the plane
        // accepted its image although a newer job had started by then.
        EXPECT_EQ(explorer_->m_planeGeneration, planeJob);
        EXPECT_EQ(explorer_->m_stripGeneration, planeJob + 1);
        ASSERT_EQ(posted_.size(), 2u);
        // This triple has across and up values that the plane job never saw. It still describes
        // the plane's picture, because the plane varies those two channels itself and takes just
        // the strip's value from the triple.
        const ChannelTriple& now = posted_.back().triple;
        EXPECT_EQ(BitmapPixels(explorer_->m_plane.m_bitmap, kPlaneW, kPlaneH),
                  RenderedAlone(RenderKind::Plane, model, ch, kPlaneW, kPlaneH, now));
        EXPECT_EQ(BitmapPixels(explorer_->m_strip.m_bitmap, kStripW, kStripH),
                  RenderedAlone(RenderKind::Strip, model, ch, kStripW, kStripH, now));
    }
}

// Colour messages own a triple and ready messages own a bitmap, so those still queued when the
// owner goes must be freed without being dispatched.
TEST_F(ExplorerTest, PendingMessagesAreFreedWhenTheOwnerGoes) {
    Start();
    const int live = GdiLiveTotal();
    explorer_->m_plane.TrackTo(100, 100); // strip job + colour
    explorer_->m_strip.TrackTo(0, 100);   // plane job + colour
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    // Each TrackTo leaves two messages, a colour and a finished image, which makes four. The
    // second call finds nothing more, and a null window counts as having none.
    EXPECT_EQ(DiscardPendingMessages(host_), 4);
    EXPECT_EQ(DiscardPendingMessages(host_), 0);
    EXPECT_EQ(DiscardPendingMessages(nullptr), 0);
    // Both undelivered bitmaps are gone while the two images on show remain, so the count is back
    // where it was.
    EXPECT_EQ(GdiLiveTotal(), live);
    EXPECT_TRUE(posted_.empty());
}

// Controls too small for two image pixels never divide by zero.
TEST_F(ExplorerTest, TinyControlsStayDefined) {
    // The explorer from SetUp is replaced by one on much smaller windows. The plane is 3 by 3 and
    // loses 2 to its frame, and the strip is 23 by 11 and loses 22 and 10, so each image is a
    // single pixel and size - 1 is zero.
    explorer_.reset();
    explorer_ = std::make_unique<CColorExplorer>();
    ASSERT_TRUE(
        explorer_->m_plane.SubclassWindow(testsupport::MakeChild(host_, 1, {10, 10, 13, 13})));
    ASSERT_TRUE(
        explorer_->m_strip.SubclassWindow(testsupport::MakeChild(host_, 2, {410, 10, 433, 21})));
    // The new explorer needs its owner set again; the host's message handlers stay in place and
    // now pass images to it.
    explorer_->SetOwner(host_);
    explorer_->m_color = RGB(10, 200, 30);
    explorer_->Recompute(kModelRgb, kRgb);
    Click({11, 11});
    Click({420, 15});
    ASSERT_TRUE(platform::PumpUntilIdle());
    for (const Posted& p : posted_)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(p.triple[c] >= 0.0 && p.triple[c] <= 1.0) << p.triple[c];
    // A strip with one row has a single position, and it reads as 0 even though the colour's red
    // is 10.
    EXPECT_EQ(explorer_->TripleFromPositions()[0], 0.0);
}

} // namespace
