// Device conversion: what each display depth does to the buffer and the
// bitmap, the palette left in the context, and the fatal end on a depth the
// program cannot show.
#include "render/DeviceBitmap.h"
#include "render/RenderJob.h"

#include "platform/controls/Register.h"
#include "platform/core/Input.h"
#include "platform/core/Pump.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/framework/Thread.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Compared character for character through FatalBoxPattern, so a change to the message's wording
// or spacing fails the death tests.
const char kFatalText[] = "This program cannot support the currentdisplay settings. Please change "
                          "the color depth to 8, 15, 16, 24, or 32 bitsand try again.";

// Bits 24 to 31 stay zero, so a pixel compares equal to the 0x00RRGGBB value read back from a
// bitmap. Blue is not masked and keeps to its byte only for sizes up to 256. Pixel (3, 2) is red
// 111, green 22, blue 1.
std::vector<DibPixel> Gradient(int width, int height) {
    std::vector<DibPixel> image(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image[std::size_t(y) * width + x] =
                DibPixel((x * 37) & 255) << 16 | DibPixel((y * 11) & 255) << 8 | DibPixel(x ^ y);
    return image;
}

// Gives each test a screen context and a baseline count of GDI objects to return to. The display
// depth outlives a test, so TearDown puts it back to 32 for the next one.
class DeviceBitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::display::ClearRecordedMessageBoxes();
        dc_ = GetDC(nullptr);
        ASSERT_NE(dc_, nullptr);
        // Counted after GetDC, so whatever the context adds is already in the baseline.
        total_ = GdiLiveTotal();
    }
    void TearDown() override {
        ReleaseDC(nullptr, dc_);
        platform::display::SetDepth(32);
    }
    HDC dc_ = nullptr;
    int total_ = 0;
};

TEST_F(DeviceBitmapTest, TrueColourDisplaysTakeTheBufferUnchanged) {
    for (int depth : {24, 32}) {
        platform::display::SetDepth(depth);
        const auto original = Gradient(7, 5);
        auto image = original;
        // The result is the bits per pixel of the converted buffer and not of the display, hence
        // 32 at depth 24 too.
        EXPECT_EQ(ConvertForDisplay(image.data(), 7, 5, dc_), 32);
        EXPECT_EQ(image, original);
        HBITMAP bitmap = CreateDeviceBitmap(image.data(), 7, 5, dc_);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(image, original);
        int w = 0, h = 0;
        std::vector<std::uint32_t> shown(35);
        ASSERT_TRUE(ReadBitmapPixels(bitmap, &w, &h, shown.data()));
        EXPECT_EQ(w, 7);
        EXPECT_EQ(h, 5);
        // Bottom-up: buffer row 0 is the bitmap's last row from the top.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(shown[std::size_t(4 - y) * 7 + x], original[std::size_t(y) * 7 + x]);
        DeleteObject(bitmap);
    }
    // Back at the baseline once both bitmaps are deleted, so no other counted object from the
    // conversion is still alive.
    EXPECT_EQ(GdiLiveTotal(), total_);
}

TEST_F(DeviceBitmapTest, LowDepthsConvertInPlaceAndReportTheBitmapFormat) {
    struct Case {
        int depth, bits;
    };
    // Depth 8 keeps 32-bit pixels holding cube colours, while 15 and 16 both pack to 5-5-5 in 16
    // bits.
    for (Case c : {Case{8, 32}, Case{15, 16}, Case{16, 16}}) {
        platform::display::SetDepth(c.depth);
        auto image = Gradient(9, 3);
        auto expected = image;
        if (c.depth == 8)
            DitherToCube(expected.data(), 9, 3);
        else
            DitherTo555(expected.data(), 9, 3);
        EXPECT_EQ(ConvertForDisplay(image.data(), 9, 3, dc_), c.bits) << c.depth;
        // Whole buffers are compared. At 16 bits a row of 9 pixels takes 10 slots, 20 bytes, so
        // three rows fill 60 of the 108 bytes and the remainder must match what DitherTo555 leaves
        // there.
        EXPECT_EQ(image, expected) << c.depth;
    }
}

TEST_F(DeviceBitmapTest, ThePalettePreviouslySelectedIsSelectedAgain) {
    for (int depth : {8, 16, 32}) {
        platform::display::SetDepth(depth);
        HPALETTE mine = CreateHalftonePalette(dc_);
        ASSERT_NE(mine, nullptr);
        HPALETTE original = SelectPalette(dc_, mine, FALSE);
        auto image = Gradient(4, 4);
        HBITMAP bitmap = CreateDeviceBitmap(image.data(), 4, 4, dc_);
        EXPECT_NE(bitmap, nullptr);
        DeleteObject(bitmap);
        // SelectPalette returns the palette it replaces, so getting mine back proves that
        // CreateDeviceBitmap had left it selected. Putting the original back also frees mine to be
        // deleted.
        EXPECT_EQ(SelectPalette(dc_, original, FALSE), mine) << depth;
        EXPECT_TRUE(DeleteObject(mine));
        EXPECT_EQ(GdiLiveTotal(), total_) << "the halftone palette was not deleted";
    }
}

TEST_F(DeviceBitmapTest, NoContextOrNoBufferMakesNothingAndEndsNothing) {
    // A stale context says nothing about the display: no fatal message even
    // where the depth is unsupported.
    platform::display::SetDepth(4);
    HDC stale = GetDC(nullptr);
    ReleaseDC(nullptr, stale);
    const auto original = Gradient(3, 3);
    auto image = original;
    // With a live context depth 4 ends the process, so reaching the next line is itself part of
    // the check.
    EXPECT_EQ(CreateDeviceBitmap(image.data(), 3, 3, stale), nullptr);
    EXPECT_EQ(CreateDeviceBitmap(image.data(), 3, 3, nullptr), nullptr);
    EXPECT_EQ(ConvertForDisplay(image.data(), 3, 3, stale), 0);
    EXPECT_EQ(image, original);

    // A supported depth and a live context leave the null buffer or the bad size as the one reason
    // for a null result.
    platform::display::SetDepth(16);
    EXPECT_EQ(CreateDeviceBitmap(nullptr, 3, 3, dc_), nullptr);
    EXPECT_EQ(CreateDeviceBitmap(image.data(), 0, 3, dc_), nullptr);
    EXPECT_EQ(CreateDeviceBitmap(image.data(), 3, -1, dc_), nullptr);
    EXPECT_EQ(image, original);
    EXPECT_TRUE(platform::display::RecordedMessageBoxes().empty());
    EXPECT_EQ(GdiLiveTotal(), total_);
}

// --- The fatal end ---------------------------------------------------------------------

// Registered in the dying process: shows, on the way out, the message boxes
// the off-screen display recorded.
void PrintRecordedMessageBoxes() {
    // Written to stderr because EXPECT_EXIT matches its pattern against that stream.
    for (const auto& box : platform::display::RecordedMessageBoxes())
        std::fprintf(stderr, "[box owner=%s type=%u caption=<%s> text=<%s>]\n",
                     box.owner ? "some" : "none", box.type, box.caption.c_str(), box.text.c_str());
    std::fflush(stderr);
}

// The message and its frame hold brackets, dots and other regex operators that have to match as
// plain text: a.[ becomes a\.\[ here.
std::string EscapeRegex(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

std::string FatalBoxPattern() {
    return EscapeRegex("[box owner=none type=16 caption=<Fatal Error> text=<" +
                       std::string(kFatalText) + ">]");
}

using DeviceBitmapDeathTest = DeviceBitmapTest;

TEST_F(DeviceBitmapDeathTest, UnsupportedDepthsShowTheFatalMessageAndExitWithStatusOne) {
    // Ties the type=16 in FatalBoxPattern to an error icon with an OK button, 16 + 0.
    static_assert(MB_ICONERROR == 16 && MB_OK == 0);
    for (int depth : {1, 4, 12, 0}) {
        SCOPED_TRACE(depth);
        // The block runs in a child process, so its depth and exit handler do not reach the
        // parent. If CreateDeviceBitmap came back, the expectation would fail and the extra line
        // would show in the child's output.
        EXPECT_EXIT(
            {
                std::atexit(PrintRecordedMessageBoxes);
                platform::display::SetDepth(depth);
                auto image = Gradient(2, 2);
                CreateDeviceBitmap(image.data(), 2, 2, dc_);
                std::fprintf(stderr, "returned\n");
            },
            ::testing::ExitedWithCode(1), FatalBoxPattern());
    }
}

LRESULT IgnoreProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// In the dying process: a strip job for a window at an unsupported depth,
// started on a worker.
void StartStripJobAtDepth4() {
    WNDCLASS wc;
    wc.lpfnWndProc = IgnoreProc;
    wc.lpszClassName = "FatalDepthTarget";
    RegisterClass(&wc);
    HWND target =
        CreateWindowEx(0, "FatalDepthTarget", "", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr);
    platform::display::SetDepth(4);
    StartRenderJob(RenderKind::Strip, kModelRgb, AssignmentFor(kModelRgb, 0), 4, 40,
                   ChannelTriple(), target);
}

TEST_F(DeviceBitmapDeathTest, AWorkerMeetingAnUnsupportedDepthEndsTheProcessTheSameWay) {
    // Workers are waited for before any pumping, so the request comes while no loop runs and the
    // backend shows the box.
    EXPECT_EXIT(
        {
            std::atexit(PrintRecordedMessageBoxes);
            StartStripJobAtDepth4();
            platform::WaitForWorkers(10000);
            platform::PumpUntilIdle(10000);
            std::fprintf(stderr, "returned\n");
        },
        ::testing::ExitedWithCode(1), FatalBoxPattern());
}

TEST_F(DeviceBitmapDeathTest, AWorkersFatalMessageIsAWindowOfTheProgramWhileItsLoopRuns) {
    // Setting an empty handler hands back the one in place, which the wrapper then calls after
    // printing its marker. The pattern wants the marker first and the recorded box after it, since
    // the box is printed only at exit.
    EXPECT_EXIT(
        {
            std::atexit(PrintRecordedMessageBoxes);
            platform::controls::RegisterControlClasses();
            platform::MessageBoxHandler dialog = platform::SetMessageBoxHandler({});
            platform::SetMessageBoxHandler(
                [dialog](HWND owner, const char* text, const char* caption, UINT type) {
                    std::fprintf(stderr, "[a window on the user-interface thread]\n");
                    return dialog(owner, text, caption, type);
                });
            // The job starts once the loop runs: a worker that asks before
            // any loop runs gets the backend's box instead.
            platform::SetIdleHook([started = false](long) mutable {
                // The flag lives in the closure, so later idle calls do not start a second job.
                if (!started)
                    StartStripJobAtDepth4();
                started = true;
                return false;
            });
            platform::PumpUntilIdle(10000);
            std::fprintf(stderr, "returned\n");
        },
        ::testing::ExitedWithCode(1),
        EscapeRegex("[a window on the user-interface thread]") + ".*" + FatalBoxPattern());
}

} // namespace
