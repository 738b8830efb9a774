// The SDL2 backend drawing menus and lists inside the window they open over
// (as under Wayland), on SDL's dummy video driver: a popup is shown whole,
// moved inside its host where it would reach past it.
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Styles.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlInternal.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace testsupport;
namespace display = platform::display;
namespace sdl = platform::sdl;

namespace {

// Opens a popup over a host window with popupsInside set and checks that it gets no SDL window of
// its own but has its pixels in the host's surface. The scale is 1, so platform and SDL distances
// are equal and only the host's origin has to be subtracted. Settle runs after each window is made
// and after drawing, because the backend moves and presents popups only while it is being served.
class InlaidPopups : public WindowTest {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        sdl::Options options;
        options.scale = 1;
        options.popupsInside = true;
        ASSERT_TRUE(sdl::InstallSdlBackend(options, &error)) << error;
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            display::ActiveBackend().WaitForEvents(0);
            platform::PumpUntilIdle();
        }
        display::ActiveBackend().WaitForEvents(0);
    }
    void TearDown() override {
        WindowTest::TearDown();
        Settle();
    }
};

// The colour of a point of an SDL window's surface, as 0xRRGGBB.
std::uint32_t ShownAt(SDL_Window* window, int x, int y) {
    SDL_Surface* out = SDL_GetWindowSurface(window);
    Uint32 v;
    std::memcpy(&v,
                static_cast<Uint8*>(out->pixels) + y * out->pitch + x * out->format->BytesPerPixel,
                4);
    Uint8 r, g, b;
    SDL_GetRGB(v, out->format, &r, &g, &b);
    return (std::uint32_t(r) << 16) | (g << 8) | b;
}

TEST_F(InlaidPopups, APopupReachingPastItsHostIsMovedInsideIt) {
    // The host covers 100,50 to 300,250. A popup from 260 to 320 is 60 wide and passes the right
    // edge by 20, so it shifts to 240 to 300 with its size kept. One larger than the host cannot
    // fit, so its left and top edges win and the rest is cut off.
    struct Row {
        const char* name;
        RECT popup, shown;
    } rows[] = {
        {"inside: stays", {120, 60, 180, 100}, {120, 60, 180, 100}},
        {"past the right and bottom edges", {260, 220, 320, 260}, {240, 210, 300, 250}},
        {"past the left and top edges", {80, 30, 140, 70}, {100, 50, 160, 90}},
        {"larger than the host: at its left and top", {150, 100, 450, 400}, {100, 50, 400, 350}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HWND host = MakeTopLevel({100, 50, 300, 250}, WS_POPUP | WS_VISIBLE | WS_CAPTION);
        Settle();
        HWND popup = MakeTopLevel(row.popup, WS_POPUP | WS_VISIBLE, host);
        Settle();
        EXPECT_EQ(sdl::WindowFor(popup), nullptr) << "no window of its own";
        RECT r;
        GetWindowRect(popup, &r);
        EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<LONG>{row.shown.left, row.shown.top, row.shown.right,
                                     row.shown.bottom}));
        // Its bottom-right pixel is drawn in the host.
        HDC dc = GetDC(popup);
        HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
        RECT all{0, 0, r.right - r.left, r.bottom - r.top};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(popup, dc);
        Settle();
        // The last visible pixel in host coordinates: the popup's far edge, capped at the host's,
        // less one because edges are exclusive, less the host's origin. The oversized popup ends
        // at 400, so x is 300 - 1 - 100 = 199.
        int x = std::min(r.right, LONG(300)) - 1 - 100, y = std::min(r.bottom, LONG(250)) - 1 - 50;
        // RGB(10, 200, 30) written as red, green, blue in hexadecimal.
        EXPECT_EQ(ShownAt(sdl::WindowFor(host), x, y), 0x0AC81Eu);
        DestroyWindow(popup);
        DestroyWindow(host);
    }
}

} // namespace
