// The emulated display: formats, depth changes while windows are open,
// read-back, PNG files, message boxes and the off-screen backend's waiting.
#include "support/GdiTest.h"

#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace gdisupport;
namespace display = platform::display;

namespace {

// Most tests here open emulated windows, draw on them directly or through WM_PAINT handlers that
// PumpUntilIdle runs, and read the result back with Shown, CaptureClient, ReadScreen or
// LockSurface. Expected colours are worked out by hand or by passing a colour through EncodePixel
// and DecodePixel. The depth, the surface side limit, the kept surface blocks and the recorded
// message boxes are shared by the whole process, so a test's order of calls matters: set the
// depth, let pending paints run, then measure. The fixture clears the recorded boxes after each
// test, and the test that lowers the side limit restores it itself.
class Display : public GdiTest {
protected:
    // The list of boxes belongs to the display, not to the test, so a test that stops at a failed
    // ASSERT would otherwise pass its entries on to the next one that counts them. The base class
    // still needs its own turn afterwards.
    void TearDown() override {
        display::ClearRecordedMessageBoxes();
        GdiTest::TearDown();
    }
};

// Each row encodes a colour at one depth and decodes it again, so "out" is what survives. At 16
// bits RGB(255, 4, 9) keeps green as 4 >> 2 = 1, which widens back to 4, and blue as 9 >> 3 = 1,
// which widens to 8. At 8 bits the result is the nearest palette entry.
TEST_F(Display, FormatsFollowTheDepthAndRoundTripTheirColours) {
    struct Case {
        int depth;
        display::PixelFormat format;
        int bytes;
        COLORREF in, out;
    };
    // Depth 24 takes four bytes a pixel here, not three. The last row shows that a depth without a
    // format of its own is still reported by Depth() but stored as Xrgb8888.
    const Case cases[] = {
        {8, display::PixelFormat::Indexed8, 1, RGB(250, 5, 5), RGB(255, 0, 0)},
        {15, display::PixelFormat::Rgb555, 2, RGB(255, 8, 9), RGB(255, 8, 8)},
        {16, display::PixelFormat::Rgb565, 2, RGB(255, 4, 9), RGB(255, 4, 8)},
        {24, display::PixelFormat::Rgb888, 4, RGB(1, 2, 3), RGB(1, 2, 3)},
        {32, display::PixelFormat::Xrgb8888, 4, RGB(1, 2, 3), RGB(1, 2, 3)},
        {4, display::PixelFormat::Xrgb8888, 4, RGB(1, 2, 3), RGB(1, 2, 3)},
    };
    for (const Case& c : cases) {
        display::SetDepth(c.depth);
        EXPECT_EQ(display::Depth(), c.depth);
        EXPECT_EQ(display::FormatForDepth(c.depth), c.format);
        EXPECT_EQ(display::BytesPerPixel(c.format), c.bytes);
        EXPECT_EQ(display::DecodePixel(c.format, display::EncodePixel(c.format, c.in)), c.out)
            << c.depth;
    }
    display::SetDepth(8);
    // The static colours sit at the two ends of the palette, 0 to 9 and 246 to 255, so the test
    // checks their count and the first and last index of both runs.
    display::SystemPalette sys = display::CurrentSystemPalette();
    int reserved = 0;
    for (bool r : sys.reserved)
        reserved += r;
    EXPECT_EQ(reserved, 20);
    EXPECT_TRUE(sys.reserved[0] && sys.reserved[9] && sys.reserved[246] && sys.reserved[255]);
    EXPECT_EQ(sys.entry[255], RGB(255, 255, 255));
    EXPECT_EQ(display::NearestSystemIndex(RGB(0, 0, 0)), 0);
    EXPECT_EQ(display::NearestSystemIndex(RGB(250, 250, 250)), 255);
}

TEST_F(Display, ADepthChangeRemakesSurfacesAndRepaintsEveryWindow) {
    HWND top = MakeTop(10, 10, 20, 10);
    HWND child = MakeChild(top, 2, 2, 5, 5);
    // Builds a paint handler that holds its colour by value, because the handler runs long after
    // this call has returned. The rectangle is larger than either window and relies on clipping.
    // BeginPaint also validates the window; without it WM_PAINT would stay pending.
    auto paint = [](COLORREF colour) {
        return [colour](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT all{0, 0, 100, 100};
            FillSolidRect(dc, &all, colour);
            EndPaint(h, &ps);
            return 0;
        };
    };
    On(top, WM_PAINT, paint(RGB(255, 8, 9)));
    On(child, WM_PAINT, paint(RGB(9, 255, 8)));
    std::vector<std::pair<WPARAM, LPARAM>> changes;
    On(top, WM_DISPLAYCHANGE, [&](HWND, UINT, WPARAM wp, LPARAM lp) -> LRESULT {
        changes.emplace_back(wp, lp);
        return 0;
    });
    // The first paints must be over before the counts are taken, so that the later "+ 1" can come
    // from the depth change alone.
    platform::PumpUntilIdle(2000);
    EXPECT_EQ(Shown(top, 0, 0), 0xFF0809u);
    int paints = Count(top, WM_PAINT), childPaints = Count(child, WM_PAINT);

    display::SetDepth(15);
    // Checked before any pumping: WM_DISPLAYCHANGE has to arrive inside SetDepth itself, while the
    // repaints wait for the message loop.
    ASSERT_EQ(changes.size(), 1u);
    SIZE screen = display::ScreenSize();
    EXPECT_EQ(changes[0].first, 15u);
    EXPECT_EQ(changes[0].second, MAKELPARAM(screen.cx, screen.cy));
    // The temporary lock lasts to the end of this statement, so the surface is released again
    // before the windows repaint.
    EXPECT_EQ(display::LockSurface(top)->format, display::PixelFormat::Rgb555);
    EXPECT_FALSE(display::LockSurface(child)) << "children draw on their top-level's surface";
    platform::PumpUntilIdle(2000);
    EXPECT_EQ(Count(top, WM_PAINT), paints + 1);
    EXPECT_EQ(Count(child, WM_PAINT), childPaints + 1);
    EXPECT_EQ(Shown(top, 0, 0), 0xFF0808u) << "repainted in 5-5-5";
    // The child sits at (2, 2), so (3, 3) on the top-level window is (1, 1) in the child. Both
    // reads must give RGB(9, 255, 8) cut to 5-5-5, which is (8, 255, 8).
    EXPECT_EQ(Shown(top, 3, 3), 0x08FF08u);
    EXPECT_EQ(Shown(child, 1, 1), 0x08FF08u);
}

// Until windows repaint, a depth change shows the old picture converted
// pixel by pixel; 4096 distinct colours, each drawn as a run of two pixels,
// so repeated, running and colliding colours must each convert as themselves.
TEST_F(Display, ADepthChangeConvertsThePictureBeforeAnyRepaint) {
    HWND top = MakeTop(0, 0, 128, 64);
    // Runs the first paint now, so that nothing is left to draw over the pixels set below.
    platform::PumpUntilIdle(2000);
    // Halving x gives each colour its run of two, and 64 columns by 64 rows make the 4096 colours:
    // x * 4 and y * 4 stay below 256, so no two pairs agree. Pixel (10, 3) has x = 5 and gives
    // RGB(20, 12, 40), since 8 * 37 = 296 wraps to 40.
    auto colourAt = [](int x, int y) {
        x /= 2;
        return RGB((x * 4) & 0xFF, (y * 4) & 0xFF, ((x + y) * 37) & 0xFF);
    };
    HDC dc = GetDC(top);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            SetPixel(dc, x, y, colourAt(x, y));
    ReleaseDC(top, dc);

    // No pump may follow this call. It would let WM_PAINT run, and the loops would then no longer
    // be reading the converted picture.
    display::SetDepth(15);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            COLORREF c = colourAt(x, y);
            COLORREF want =
                display::DecodePixel(display::PixelFormat::Rgb555,
                                     display::EncodePixel(display::PixelFormat::Rgb555, c));
            // A COLORREF has red in its low byte while Shown returns 0x00RRGGBB, so the channels
            // are put in that order before comparing.
            ASSERT_EQ(Shown(top, x, y),
                      (GetRValue(want) << 16) | (GetGValue(want) << 8) | GetBValue(want))
                << x << "," << y;
        }
    display::SetDepth(8);
    const display::SystemPalette sys = display::CurrentSystemPalette();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            // The second change starts from the 15-bit picture, not from the colours first drawn,
            // so the expected value goes through 5-5-5 before the palette search. RGB(20, 12, 40)
            // is already (16, 8, 41) by then, and searching with the first colour could pick
            // another entry.
            COLORREF c = display::DecodePixel(
                display::PixelFormat::Rgb555,
                display::EncodePixel(display::PixelFormat::Rgb555, colourAt(x, y)));
            COLORREF want = sys.entry[display::NearestSystemIndex(c)];
            ASSERT_EQ(Shown(top, x, y),
                      (GetRValue(want) << 16) | (GetGValue(want) << 8) | GetBValue(want))
                << x << "," << y;
        }
}

TEST_F(Display, SurfacesFollowTheClientSizeAndCaptureFailsForStaleWindows) {
    HWND top = MakeTop(0, 0, 30, 20);
    {
        // The block ends the hold on the surface before MoveWindow has to replace it.
        display::LockedSurface s = display::LockSurface(top);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->width, 30);
        EXPECT_EQ(s->height, 20);
    }
    HDC dc = GetDC(top);
    // (1, 1) lies inside both the 30 x 20 and the 12 x 40 client area, so it must survive the
    // resize. MoveWindow is told not to repaint, which leaves the copied pixel as the source of
    // the value read later.
    SetPixel(dc, 1, 1, RGB(1, 2, 3));
    ReleaseDC(top, dc);
    MoveWindow(top, 0, 0, 12, 40, FALSE);
    {
        display::LockedSurface s = display::LockSurface(top);
        EXPECT_EQ(s->width, 12);
        EXPECT_EQ(s->height, 40);
    }
    display::Image img;
    ASSERT_TRUE(display::CaptureClient(top, &img));
    EXPECT_EQ(img.width, 12);
    EXPECT_EQ(img.height, 40);
    EXPECT_EQ(img.At(1, 1), 0x010203u) << "what fits is kept";
    DestroyWindow(top);
    EXPECT_FALSE(display::CaptureClient(top, &img));
    EXPECT_FALSE(display::LockSurface(top));

    // A window larger than the limit gets a surface of the limit; drawing
    // beyond it is clipped.
    EXPECT_FALSE(display::SetSurfaceSideLimit(0));
    EXPECT_FALSE(display::SetSurfaceSideLimit(display::kMaxSurfaceSide + 1));
    // The side limit counts when the surface is made, within MakeTop, so it is lowered for that
    // one call and put back before any check can end the test. The 40 x 10 window then has a 16 x
    // 10 surface: each side is cut on its own.
    ASSERT_TRUE(display::SetSurfaceSideLimit(16));
    HWND big = MakeTop(0, 0, 40, 10);
    display::SetSurfaceSideLimit(display::kMaxSurfaceSide);
    {
        display::LockedSurface s = display::LockSurface(big);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->width, 16);
        EXPECT_EQ(s->height, 10);
    }
    dc = GetDC(big);
    RECT all{0, 0, 40, 10};
    // A fill that is partly beyond the surface still succeeds, while a single pixel wholly beyond
    // it reports failure.
    EXPECT_TRUE(FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH))));
    EXPECT_EQ(SetPixel(dc, 30, 5, RGB(1, 2, 3)), COLORREF(-1)) << "beyond the surface";
    ReleaseDC(big, dc);
    // The capture has the size of the client area, not of the surface, so columns 16 to 39 exist
    // in the image and read as 0.
    ASSERT_TRUE(display::CaptureClient(big, &img));
    EXPECT_EQ(img.width, 40);
    EXPECT_EQ(img.At(15, 9), 0xFFFFFFu);
    EXPECT_EQ(img.At(16, 0), 0u) << "beyond the surface nothing is kept";
    EXPECT_EQ(img.At(30, 5), 0u);
    DestroyWindow(big);
}

// Reads a PNG back with libpng as 0x00RRGGBB pixels.
bool ReadPng(const std::string& path, display::Image* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format has to be chosen between the two read calls, because PNG_IMAGE_SIZE depends on
    // it. It makes libpng deliver three bytes a pixel whatever the file holds, and the row stride
    // of 0 below means rows without padding, which lets the loop step by three.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr))
        return false;
    // The output is touched only after both reads have succeeded, so a false result leaves the
    // caller's image as it was. Clearing the pixels allows an image to be reused.
    out->width = int(image.width);
    out->height = int(image.height);
    out->pixels.clear();
    for (std::size_t i = 0; i < buffer.size(); i += 3)
        out->pixels.push_back((std::uint32_t(buffer[i]) << 16) |
                              (std::uint32_t(buffer[i + 1]) << 8) | buffer[i + 2]);
    return true;
}

TEST_F(Display, PngFilesHoldExactlyTheCapture) {
    HWND top = MakeTop(0, 0, 7, 5);
    HDC dc = GetDC(top);
    // The products stay within a byte and the channels differ, so swapped channels, rows or
    // columns would show. The last pixel, (6, 4), is RGB(240, 240, 231).
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            SetPixel(dc, x, y, RGB(x * 40, y * 60, 255 - x * y));
    ReleaseDC(top, dc);
    display::Image shot;
    ASSERT_TRUE(display::CaptureClient(top, &shot));
    std::string path = ::testing::TempDir() + "display_capture.png";
    std::string error;
    ASSERT_TRUE(display::WritePng(path, shot, &error)) << error;
    display::Image back;
    ASSERT_TRUE(ReadPng(path, &back));
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 5);
    EXPECT_EQ(back.pixels, shot.pixels);
    // Removed before the failing writes below, which use the same path again.
    std::remove(path.c_str());

    EXPECT_FALSE(display::WritePng("/nonexistent-dir/x.png", shot, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
    display::Image empty;
    EXPECT_FALSE(display::WritePng(path, empty, &error));
    // Nine pixels are claimed and two are given, so the writer must check the count before it
    // reads rows.
    display::Image inconsistent{3, 3, {1, 2}};
    EXPECT_FALSE(display::WritePng(path, inconsistent, &error));
    EXPECT_FALSE(display::WritePng(::testing::TempDir(), shot)) << "a directory, no error wanted";
}

// A write that fails leaves what the path named as it was: a link to a
// device stays a link, an existing file keeps its bytes, and no partial file
// is left beside it. A write that succeeds replaces a file through links.
TEST_F(Display, AFailedPngWriteLeavesWhatWasThere) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder, and
    // remove_all clears what an earlier run with the same id may have left.
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("png_writes_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto contents = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Noise hardly compresses: 64 * 64 pixels are 12,288 bytes of colour, so the file stays well
    // above the limit of 1000 bytes set below. The seed keeps its full 32 bits between steps and
    // the shift takes its upper 24 as the pixel.
    display::Image noise{64, 64, {}};
    std::uint32_t seed = 1;
    for (int i = 0; i < 64 * 64; ++i)
        noise.pixels.push_back((seed = seed * 1664525u + 1013904223u) >> 8);
    std::string error;

    // A link to a full device: the write fails, the link stays.
    const fs::path full = dir / "full.png";
    // /dev/full can be opened, but writing to it fails for lack of space, so the failure comes
    // after the path was accepted.
    fs::create_symlink("/dev/full", full);
    EXPECT_FALSE(display::WritePng(full.string(), noise, &error));
    EXPECT_NE(error.find(full.string()), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(full));
    EXPECT_EQ(fs::read_symlink(full), "/dev/full");

    // An existing file whose overwrite runs out of room keeps its bytes.
    const fs::path kept = dir / "kept.png";
    std::ofstream(kept, std::ios::binary) << "the earlier picture";
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the file size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // turns into an ordinary write error that WritePng can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Lowering just the soft limit matters, because a process may raise that one back to its old
    // value.
    small.rlim_cur = 1000; // far less than the picture needs
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked later: the limit holds for every file of the process, so it
    // and the handler are restored before an expectation can print or return.
    bool wrote = display::WritePng(kept.string(), noise, &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(contents(kept), "the earlier picture");

    // Through a link to a file: the file is replaced, the link kept.
    const fs::path link = dir / "link.png";
    // The link's target is relative and is resolved from the link's own folder, not from the
    // working directory.
    fs::create_symlink("kept.png", link);
    ASSERT_TRUE(display::WritePng(link.string(), noise, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    display::Image back;
    ASSERT_TRUE(ReadPng(kept.string(), &back));
    EXPECT_EQ(back.pixels, noise.pixels);

    // Nothing else was left in the folder.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before comparing. A temporary file
    // left by any of the writes above would appear here as an extra name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"full.png", "kept.png", "link.png"}));
    fs::remove_all(dir);
}

// The calls return at once instead of waiting for a person. None of them names a default button,
// so the first one answers: OK, Yes, OK.
TEST_F(Display, MessageBoxesAreRecordedAndAnsweredWithTheDefaultButton) {
    HWND owner = MakeTop(0, 0, 5, 5);
    EXPECT_EQ(MessageBox(owner, "text", "caption", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBox(nullptr, "sure?", "ask", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox(nullptr, "go?", "ask", MB_OKCANCEL), IDOK);
    auto boxes = display::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "text");
    EXPECT_EQ(boxes[0].caption, "caption");
    EXPECT_EQ(boxes[0].type, UINT(MB_OK | MB_ICONERROR));
    display::ClearRecordedMessageBoxes();
    EXPECT_TRUE(display::RecordedMessageBoxes().empty());
}

TEST_F(Display, AWakeBeforeTheWaitIsNotLost) {
    display::Backend& b = display::ActiveBackend();
    b.Wake();
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(b.WaitForEvents(5000));
    // Four seconds lies below the timeout of five, so passing means the stored wake ended the
    // wait, with room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_FALSE(b.WaitForEvents(10)) << "the wake was used up";
    // Now the wake comes from another thread, most likely during the wait. If the thread runs
    // early the test still passes, because an early wake is kept.
    std::thread waker([&b] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        b.Wake();
    });
    EXPECT_TRUE(b.WaitForEvents(5000));
    waker.join();
}

// A surface held through LockSurface cannot be replaced under its reader:
// another thread (a backend presenting it) reads whole surfaces while the
// user-interface thread resizes, changes the depth and destroys the window.
TEST_F(Display, SurfacesReadFromAnotherThreadStayWholeWhileReplaced) {
    HWND top = MakeTop(0, 0, 40, 30);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            if (display::LockedSurface s = display::LockSurface(top)) {
                // A whole surface has rows without padding and exactly height rows: 10 pixels wide
                // at 16 bits means a stride of 20 bytes. A mix of old and new fields would break
                // one of the two equations.
                bool whole = s->stride == s->width * display::BytesPerPixel(s->format) &&
                             s->bits.size() == std::size_t(s->stride) * std::size_t(s->height);
                torn += whole ? 0 : 1;
                // Summing touches each byte while the lock is held, so a buffer released too soon
                // would really be read.
                std::uint32_t sum = 0;
                for (std::uint8_t b : s->bits)
                    sum += b;
                (void)sum;
                ++reads;
            }
            std::this_thread::yield();
        }
    });
    // At least 300 rounds run, and more until the reader has managed 20 reads. The cap of 100,000
    // keeps a starved reader from hanging the test. Widths repeat every 50 rounds and heights
    // every 37, so the shapes keep changing.
    for (int i = 0; i < 300 || (reads.load() < 20 && i < 100000); ++i) {
        MoveWindow(top, 0, 0, 10 + i % 50, 10 + i % 37, FALSE);
        if (i % 25 == 0)
            display::SetDepth(i % 50 == 0 ? 16 : 32);
    }
    // Destroyed while the reader is still looping, so it also meets a window that has gone.
    // LockSurface then yields nothing and the loop just goes on.
    DestroyWindow(top);
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GE(reads.load(), 20);
    EXPECT_FALSE(display::LockSurface(top));
}

// The pixels of a closed window are kept for the next window of the same
// size, which still starts blank; what is kept stays within its bounds.
TEST_F(Display, ClosedSurfacesAreReusedBlankAndKeptWithinBounds) {
    auto hidden = [](int cx, int cy) {
        return testsupport::MakeTopLevel(RECT{0, 0, cx, cy}, WS_POPUP);
    };
    // Fills the surface with a non-zero byte, so a block handed on without clearing would be
    // noticed. ASSERT_TRUE leaves the lambda, not the test.
    auto scribble = [](HWND w) {
        display::LockedSurface s = display::LockSurface(w);
        ASSERT_TRUE(s);
        for (std::uint8_t& b : s->bits)
            b = 0xAB;
    };
    auto blank = [](HWND w) {
        display::LockedSurface s = display::LockSurface(w);
        if (!s || s->bits.size() != std::size_t(s->stride) * std::size_t(s->height))
            return false;
        for (std::uint8_t b : s->bits)
            if (b != 0)
                return false;
        return true;
    };
    // 300 x 200 at 32 bits: 240,000 bytes, well above the smallest kept block.
    HWND first = hidden(300, 200);
    scribble(first);
    const std::size_t keptBefore = display::KeptSurfaceBlocks();
    DestroyWindow(first);
    // Earlier tests may already have filled the store to its limit, in which case closing one more
    // window does not raise the count.
    EXPECT_EQ(display::KeptSurfaceBlocks(), std::min(keptBefore + 1, display::kKeptSurfaceBlocks));
    HWND second = hidden(300, 200);
    EXPECT_TRUE(blank(second)) << "a reused block is cleared";
    scribble(second);
    MoveWindow(second, 0, 0, 301, 200, FALSE); // the old block is kept, the new one is fresh
    {
        display::LockedSurface s = display::LockSurface(second);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->bits.data()[0], 0xAB) << "a resize keeps what fits";
        // At four bytes a pixel, byte 1200 is where column 300 of the first row begins, the one
        // column the old surface lacked.
        EXPECT_EQ(s->bits.data()[300 * 4], 0) << "and the new column starts blank";
    }
    DestroyWindow(second);
    // Many sizes, up to the largest surface: never more than the bounds.
    for (int side : {256, 512, 1024, 4096, 4096, 2048, 300}) {
        // A 4096 x 4096 surface takes 64 MiB at 32 bits, so closing two in a row tests the limit
        // on bytes, and the run of sizes tests the limit on blocks.
        HWND w = hidden(side, side);
        scribble(w);
        DestroyWindow(w);
        EXPECT_LE(display::KeptSurfaceBlocks(), display::kKeptSurfaceBlocks) << side;
        EXPECT_LE(display::KeptSurfaceBytes(), display::kKeptSurfaceBytesMax) << side;
    }
    HWND big = hidden(4096, 4096);
    EXPECT_TRUE(blank(big));
    DestroyWindow(big);
    // Tiny surfaces are not kept.
    const std::size_t bytes = display::KeptSurfaceBytes();
    DestroyWindow(hidden(20, 20));
    EXPECT_EQ(display::KeptSurfaceBytes(), bytes);
}

} // namespace

// The screen as composed: every visible top-level window in z-order, the
// desktop colour where none is, black off the screen; each pixel in the
// colour the display shows at its depth.
TEST_F(Display, TheScreenIsComposedInZOrderOverTheDesktop) {
    HWND lower = MakeTop(10, 10, 20, 20);
    HWND upper = MakeTop(20, 20, 20, 20); // made later: above
    // Made last and covering both other windows' corners, it would hide them if hidden windows
    // were composed.
    HWND hidden = MakeTop(0, 0, 40, 40);
    ShowWindow(hidden, SW_HIDE);
    auto paint = [](COLORREF colour) {
        return [colour](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT all{0, 0, 100, 100};
            FillSolidRect(dc, &all, colour);
            EndPaint(h, &ps);
            return 0;
        };
    };
    On(lower, WM_PAINT, paint(RGB(255, 0, 0)));
    On(upper, WM_PAINT, paint(RGB(0, 0, 255)));
    On(hidden, WM_PAINT, paint(RGB(0, 255, 0)));
    const SIZE screen = display::ScreenSize();
    struct Case {
        int depth;
        std::uint32_t desktop; // (0, 128, 128) as the display shows it
    };
    // The desktop's 128 becomes 16 in five bits and widens to 132 (0x84), while six bits give 32
    // and then 130 (0x82). Hence 0x008284 at 16 bits and 0x008484 at 15.
    for (const Case& c : {Case{32, 0x008080u}, Case{24, 0x008080u}, Case{16, 0x008284u},
                          Case{15, 0x008484u}, Case{8, 0x008080u}}) {
        SCOPED_TRACE(c.depth);
        display::SetDepth(c.depth);
        InvalidateRect(lower, nullptr, TRUE);
        InvalidateRect(upper, nullptr, TRUE);
        platform::PumpUntilIdle(2000);
        display::Image image;
        // The area starts at (5, 5), so image (x, y) is screen (x + 5, y + 5). The lower window
        // spans 10 to 29 and the upper one 20 to 39, which puts their corners at image 5 and 15,
        // and image 35 just past the upper.
        ASSERT_TRUE(display::ReadScreen(RECT{5, 5, 45, 45}, &image));
        ASSERT_EQ(image.width, 40);
        ASSERT_EQ(image.height, 40);
        EXPECT_EQ(image.At(0, 0), c.desktop) << "no window: the desktop";
        EXPECT_EQ(image.At(5, 5), Shown(lower, 0, 0)) << "the lower window's corner";
        EXPECT_EQ(image.At(14, 14), Shown(lower, 9, 9));
        EXPECT_EQ(image.At(15, 15), Shown(upper, 0, 0)) << "the upper window covers the lower";
        EXPECT_EQ(image.At(34, 34), Shown(upper, 19, 19));
        EXPECT_EQ(image.At(35, 35), c.desktop) << "past the upper window";
        EXPECT_EQ(image.At(5, 25), c.desktop);
        // Off the screen's corner: black; on it, the desktop.
        ASSERT_TRUE(display::ReadScreen(RECT{screen.cx - 2, screen.cy - 2, screen.cx + 2,
                                             screen.cy + 2},
                                        &image));
        // The area straddles the screen's last corner by two pixels each way: image (1, 1) is the
        // last pixel on the screen, (2, 2) is past both edges and (3, 0) is past the right edge
        // alone.
        EXPECT_EQ(image.At(1, 1), c.desktop);
        EXPECT_EQ(image.At(2, 2), 0u);
        EXPECT_EQ(image.At(3, 0), 0u);
    }
    // The window raised comes above.
    SetWindowPos(lower, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    platform::PumpUntilIdle(2000);
    display::Image image;
    // Screen (25, 25) lies in both windows and is (15, 15) in the lower one, so its colour tells
    // which is on top.
    ASSERT_TRUE(display::ReadScreen(RECT{25, 25, 26, 26}, &image));
    EXPECT_EQ(image.At(0, 0), Shown(lower, 15, 15));
    // Empty, inverted and huge areas are refused and leave nothing.
    for (const RECT& bad : {RECT{5, 5, 5, 9}, RECT{9, 9, 5, 5}, RECT{0, 0, 4096, 4096},
                            RECT{-2000000000, 0, 2000000000, 1}}) {
        // A non-zero width is planted so that the check proves the refusal cleared it. The last
        // area is 4,000,000,000 wide, more than an int holds, so its width cannot be worked out in
        // int.
        image.width = 7;
        EXPECT_FALSE(display::ReadScreen(bad, &image));
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.pixels.empty());
    }
    EXPECT_FALSE(display::ReadScreen(RECT{0, 0, 1, 1}, nullptr));
}
