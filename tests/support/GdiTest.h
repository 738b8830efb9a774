// Helpers for GDI and display tests: the recording windows of
// support/TestWindows.h under short names, a fixture that starts at 32 bits
// per pixel and checks that no GDI object is left behind, and pixel helpers.
#pragma once

#include "platform/core/Input.h"
#include "platform/core/Internal.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gdisupport {

using testsupport::Handler;

// A recording class with the button-face background (erasing fills it), or
// one without a background.
inline const char* ClassName(bool withBackground) {
    static const std::string face =
        testsupport::MakeRecordingClass(0, GetSysColorBrush(COLOR_BTNFACE));
    static const std::string plain = testsupport::MakeRecordingClass(0, nullptr);
    return withBackground ? face.c_str() : plain.c_str();
}

inline void On(HWND hwnd, UINT msg, Handler h) {
    testsupport::Handle(hwnd, msg, std::move(h));
}

inline int Count(HWND hwnd, UINT msg) {
    return testsupport::CountOf(hwnd, msg);
}

inline HWND MakeTop(int x, int y, int cx, int cy, bool background = false) {
    return testsupport::MakeTopLevel(RECT{x, y, x + cx, y + cy}, WS_POPUP | WS_VISIBLE, nullptr,
                                     ClassName(background));
}

inline HWND MakeChild(HWND parent, int x, int y, int cx, int cy) {
    return testsupport::MakeChild(parent, 1, RECT{x, y, x + cx, y + cy}, WS_CHILD | WS_VISIBLE,
                                  ClassName(false));
}

// Pixel as 0x00RRGGBB from a window's client area.
inline std::uint32_t Shown(HWND hwnd, int x, int y) {
    platform::display::Image img;
    if (!platform::display::CaptureClient(hwnd, &img) || x >= img.width || y >= img.height)
        return 0xFFFFFFFF;
    return img.At(x, y);
}

inline std::vector<std::uint32_t> Pixels(HBITMAP bm, int* w = nullptr, int* h = nullptr) {
    int width = 0, height = 0;
    if (!ReadBitmapPixels(bm, &width, &height, nullptr))
        return {};
    std::vector<std::uint32_t> px(std::size_t(width) * height);
    ReadBitmapPixels(bm, &width, &height, px.data());
    if (w)
        *w = width;
    if (h)
        *h = height;
    return px;
}

// A memory context holding a fresh w x h bitmap filled with one colour;
// frees both on destruction.
struct MemCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    int w, h;
    MemCanvas(int width, int height, COLORREF fill = RGB(0, 0, 0)) : w(width), h(height) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        FillSolidRect(dc, &all, fill);
    }
    ~MemCanvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    std::uint32_t At(int x, int y) const { // 0x00RRGGBB
        COLORREF c = GetPixel(dc, x, y);
        return c == CLR_INVALID ? c : (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    // The picture as text, one character per pixel, for comparing shapes:
    // '.' for the background colour, '#' for anything else.
    std::vector<std::string> Picture(std::uint32_t background) const {
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x)
                row += At(x, y) == background ? '.' : '#';
            rows.push_back(row);
        }
        return rows;
    }
};

// Starts at 32 bits per pixel with the platform reset (support/TestWindows.h);
// at the end destroys the test's windows, goes back to 32 bits and checks
// that every GDI object made was deleted.
class GdiTest : public testsupport::WindowTest {
protected:
    void SetUp() override {
        platform::display::SetDepth(32);
        testsupport::WindowTest::SetUp();
        platform::PumpUntilIdle(2000);
        testsupport::ClearLog();
        baseline_ = GdiLiveTotal();
    }
    void TearDown() override {
        testsupport::WindowTest::TearDown();
        platform::PumpUntilIdle(2000);
        platform::display::SetDepth(32);
        EXPECT_EQ(GdiLiveTotal(), baseline_) << "GDI objects left behind";
    }
    int baseline_ = 0;
};

} // namespace gdisupport
