// The sphere view hosted in a plain window that stands in for the sphere
// dialog: it forwards UM_SPHEREREADY to SetSphereBitmap as the dialog does.

#include "sphere/SphereView.h"

#include "platform/base/Workers.h"
#include "platform/core/Input.h"
#include "platform/display/Display.h"
#include "render/Messages.h"
#include "render/Reference.h"
#include "sphere/SphereJob.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 176, kHeight = 191; // picture of the 180 x 195 view
constexpr int kLevels[3] = {75, 75, 75};
constexpr PackedColor kRed = 0x0000FF;

std::uint32_t Shown(COLORREF c) {
    const auto format = platform::display::FormatForDepth(platform::display::Depth());
    c = platform::display::DecodePixel(format, platform::display::EncodePixel(format, c));
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The picture computed here from the shading words, as the display shows it
// (bottom-up rows). The words are the view's own: each map rasterised
// renormalises the light direction, so a second map of the same size may
// differ in the last bit of a few edge pixels.
std::vector<DibPixel> Expected(const std::shared_ptr<const ShadingMap>& map, PackedColor colour,
                               const int (&levels)[3]) {
    EXPECT_TRUE(map && map->width == kWidth && map->height == kHeight);
    if (!map)
        return {};
    std::vector<DibPixel> pixels(map->words.size());
    ShadeSpherePixels(map->words.data(), pixels.size(), colour,
                      SphereLightingFor(levels[0], levels[2], levels[1]), pixels.data());
    return render_test::AsShown(pixels, kWidth, kHeight);
}

class SphereViewTest : public testsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::display::SetDepth(32);
        gdiBaseline_ = GdiLiveTotal();
        dialog_ = testsupport::MakeTopLevel({0, 0, 300, 260});
        view_ = std::make_unique<CSphereView>();
        ASSERT_TRUE(
            view_->SubclassWindow(testsupport::MakeChild(dialog_, 1030, {20, 20, 200, 215})));
        testsupport::Handle(dialog_, UM_SPHEREREADY, [this](HWND, UINT, WPARAM w, LPARAM l) {
            view_->SetSphereBitmap(reinterpret_cast<HBITMAP>(w), int(l));
            return LRESULT(0);
        });
    }
    void TearDown() override {
        SetSphereJobHook(nullptr);
        view_.reset();
        WindowTest::TearDown();
        EXPECT_TRUE(platform::WaitForWorkers(10000));
        platform::PumpUntilIdle();
        DiscardPendingMessages(dialog_);
        EXPECT_EQ(platform::RunningWorkerCount(), 0);
        platform::display::SetDepth(32);
        EXPECT_EQ(GdiLiveTotal(), gdiBaseline_) << "GDI objects left behind";
    }
    // The picture area as shown, bottom-up like a buffer.
    std::vector<DibPixel> Picture() {
        platform::display::Image shot;
        EXPECT_TRUE(platform::display::CaptureClient(view_->m_hWnd, &shot));
        std::vector<DibPixel> out(std::size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out[std::size_t(kHeight - 1 - y) * kWidth + x] = shot.At(2 + x, 2 + y);
        return out;
    }
    void ExpectEdge() {
        platform::display::Image shot;
        ASSERT_TRUE(platform::display::CaptureClient(view_->m_hWnd, &shot));
        EXPECT_EQ(shot.At(0, 0), Shown(GetSysColor(COLOR_BTNSHADOW)));
        EXPECT_EQ(shot.At(1, 1), Shown(GetSysColor(COLOR_3DDKSHADOW)));
        EXPECT_EQ(shot.At(179, 194), Shown(GetSysColor(COLOR_BTNHIGHLIGHT)));
        // (At 8 bits the light grey's nearest entry depends on the palette
        // realised last.)
        if (platform::display::Depth() != 8) {
            EXPECT_EQ(shot.At(178, 193), Shown(GetSysColor(COLOR_3DLIGHT)));
        }
    }

    HWND dialog_ = nullptr;
    std::unique_ptr<CSphereView> view_;
    int gdiBaseline_ = 0;
};

TEST_F(SphereViewTest, PaintsBlackInASunkenEdgeBeforeAnyRender) {
    ASSERT_TRUE(platform::PumpUntilIdle());
    ExpectEdge();
    for (DibPixel p : Picture())
        ASSERT_EQ(p, 0u);
    EXPECT_EQ(view_->m_shadingMap, nullptr);
}

class SphereViewDepthTest : public SphereViewTest, public testing::WithParamInterface<int> {};

TEST_P(SphereViewDepthTest, RenderNowShowsThePictureAtTwoTwo) {
    platform::display::SetDepth(GetParam());
    view_->m_color = kRed;
    view_->RenderNow(kLevels);
    EXPECT_EQ(view_->m_width, kWidth);
    EXPECT_EQ(view_->m_height, kHeight);
    ASSERT_NE(view_->m_bitmap, nullptr);
    EXPECT_EQ(view_->m_generation, g_sphereGeneration.load());
    ASSERT_TRUE(platform::PumpUntilIdle());
    const auto expected = Expected(view_->m_shadingMap, kRed, kLevels);
    EXPECT_EQ(render_test::BitmapPixels(view_->m_bitmap, kWidth, kHeight), expected);
    EXPECT_EQ(Picture(), expected);
    if (GetParam() == 32) { // the centre of the default red sphere
        EXPECT_EQ(expected[std::size_t(kHeight / 2) * kWidth + kWidth / 2], 0x009E1111u);
    }
    ExpectEdge();
}

INSTANTIATE_TEST_SUITE_P(Depths, SphereViewDepthTest, testing::Values(32, 16, 8));

TEST_F(SphereViewTest, StartRenderBuildsTheMapAndDeliversThroughTheDialog) {
    view_->m_color = RGB(20, 180, 60);
    const int levels[3] = {40, 100, 10};
    view_->StartRender(levels);
    ASSERT_NE(view_->m_shadingMap, nullptr);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    ASSERT_TRUE(platform::PumpUntilIdle());
    ASSERT_NE(view_->m_bitmap, nullptr);
    EXPECT_EQ(view_->m_generation, g_sphereGeneration.load());
    EXPECT_EQ(Picture(), Expected(view_->m_shadingMap, RGB(20, 180, 60), levels));
    // Two in a row: the picture is the second's.
    const int other[3] = {0, 0, 100};
    view_->StartRender(kLevels);
    view_->StartRender(other);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_EQ(view_->m_generation, g_sphereGeneration.load());
    EXPECT_EQ(Picture(), Expected(view_->m_shadingMap, RGB(20, 180, 60), other));
}

// An asynchronous job hands its bitmap over; RenderNow runs before the
// message is dispatched. The late picture is refused and deleted.
TEST_F(SphereViewTest, LatePictureDoesNotReplaceANewerOne) {
    view_->m_color = kRed;
    const int old[3] = {10, 10, 10};
    view_->StartRender(old);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    MSG peek;
    ASSERT_TRUE(PeekMessage(&peek, dialog_, UM_SPHEREREADY, UM_SPHEREREADY, PM_NOREMOVE));
    view_->RenderNow(kLevels);
    HBITMAP fresh = view_->m_bitmap;
    const int live = GdiLiveTotal();
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_EQ(view_->m_bitmap, fresh);
    EXPECT_EQ(GdiLiveTotal(), live - 1);
    EXPECT_EQ(Picture(), Expected(view_->m_shadingMap, kRed, kLevels));

    // Without a generation (or with a null bitmap) it is installed as it is.
    EXPECT_TRUE(view_->SetSphereBitmap(nullptr));
    EXPECT_EQ(view_->m_bitmap, nullptr);
    EXPECT_EQ(GdiLiveTotal(), live - 2);
    ASSERT_TRUE(platform::PumpUntilIdle());
    for (DibPixel p : Picture())
        ASSERT_EQ(p, 0u);
}

TEST_F(SphereViewTest, PendingPicturesAreFreedWhenTheDialogGoes) {
    view_->m_color = kRed;
    view_->StartRender(kLevels);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    const int live = GdiLiveTotal();
    EXPECT_EQ(DiscardPendingMessages(dialog_), 1);
    EXPECT_EQ(GdiLiveTotal(), live - 1);
}

// A view too small for a sphere has no map; renders deliver nothing and the
// picture stays black.
TEST_F(SphereViewTest, TooSmallForASphere) {
    view_.reset();
    view_ = std::make_unique<CSphereView>();
    ASSERT_TRUE(view_->SubclassWindow(testsupport::MakeChild(dialog_, 1030, {20, 20, 40, 40})));
    EXPECT_FALSE(view_->BuildShadingMap());
    view_->RenderNow(kLevels);
    view_->StartRender(kLevels);
    ASSERT_TRUE(platform::WaitForWorkers(10000));
    ASSERT_TRUE(platform::PumpUntilIdle());
    EXPECT_EQ(view_->m_bitmap, nullptr);
}

} // namespace
