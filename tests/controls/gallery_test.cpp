// Screenshots of a dialog with every kind of control at 32, 16 and 8 bits
// per pixel, the whole window as the screen shows it, for looking at. The
// files go to TINTARA_SHOT_DIR or the test's temporary folder, as
// gallery_<depth>.png. Checked here: the frame and caption are in the
// picture, and the dialog face shows the face colour at every depth.
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "support/ControlGallery.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using GalleryTest = testsupport::WindowTest;

TEST_F(GalleryTest, ShotsAtDepths32_16And8) {
    const char* dir = std::getenv("TINTARA_SHOT_DIR");
    std::string base = dir ? std::string(dir) + "/" : ::testing::TempDir();
    for (int depth : {32, 16, 8}) {
        SCOPED_TRACE(depth);
        testsupport::ResetPlatform();
        platform::display::SetDepth(depth);
        HWND dlg = testsupport::MakeGallery();
        ASSERT_NE(dlg, nullptr);
        SetFocus(GetDlgItem(dlg, 130)); // the tab control's focus rectangle
        platform::PumpUntilIdle();
        RECT window{}, client{};
        GetWindowRect(dlg, &window);
        GetClientRect(dlg, &client);
        platform::display::Image image;
        ASSERT_TRUE(platform::display::CaptureWindow(dlg, &image));
        EXPECT_EQ(image.width, window.right - window.left);
        EXPECT_EQ(image.height, window.bottom - window.top);
        ASSERT_TRUE(
            platform::display::WritePng(base + "gallery_" + std::to_string(depth) + ".png", image));
        // The face between the controls, as the client area shows it.
        platform::display::Image inside;
        ASSERT_TRUE(platform::display::CaptureClient(dlg, &inside));
        POINT origin{0, 0};
        ClientToScreen(dlg, &origin);
        int dx = origin.x - window.left, dy = origin.y - window.top;
        EXPECT_GT(dy, dx); // a caption above the client area
        EXPECT_EQ(image.At(dx + 740, dy + 440), inside.At(740, 440));
        EXPECT_NE(image.At(image.width / 2, dy / 2), inside.At(740, 440));
        DestroyWindow(dlg);
    }
    platform::display::SetDepth(32);
}

} // namespace
