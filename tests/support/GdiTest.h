// Helpers for GDI and display tests: windows whose messages a test can
// handle, a fixture that starts at 32 bits per pixel and checks that no GDI
// object is left behind, and pixel helpers.
#pragma once

#include "platform/core/Input.h"
#include "platform/core/Internal.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace gdisupport {

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct WindowLog {
    std::map<std::pair<HWND, UINT>, Handler> handlers;
    std::vector<std::pair<HWND, UINT>> received;
};

inline WindowLog& Log() {
    static WindowLog log;
    return log;
}

inline LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().received.emplace_back(hwnd, msg);
    auto it = Log().handlers.find({hwnd, msg});
    if (it != Log().handlers.end())
        return it->second(hwnd, msg, wParam, lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A class with a background brush (erasing fills it) and one without.
inline const char* ClassName(bool withBackground) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "gdi_test_plain";
        RegisterClass(&wc);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = "gdi_test_face";
        RegisterClass(&wc);
        registered = true;
    }
    return withBackground ? "gdi_test_face" : "gdi_test_plain";
}

inline void On(HWND hwnd, UINT msg, Handler h) {
    Log().handlers[{hwnd, msg}] = std::move(h);
}

inline int Count(HWND hwnd, UINT msg) {
    int n = 0;
    for (auto& r : Log().received)
        n += r.first == hwnd && r.second == msg;
    return n;
}

inline HWND MakeTop(int x, int y, int cx, int cy, bool background = false) {
    return CreateWindowEx(0, ClassName(background), "", WS_POPUP | WS_VISIBLE, x, y, cx, cy,
                          nullptr, 0, nullptr);
}

inline HWND MakeChild(HWND parent, int x, int y, int cx, int cy) {
    return CreateWindowEx(0, ClassName(false), "", WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent, 1,
                          nullptr);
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

// Starts at 32 bits per pixel; at the end destroys the test's windows, goes
// back to 32 bits and checks that every GDI object made was deleted.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::display::SetDepth(32);
        platform::PumpUntilIdle(2000);
        Log() = WindowLog{};
        baseline_ = GdiLiveTotal();
    }
    void TearDown() override {
        for (HWND w : platform::core::TopLevelWindows())
            DestroyWindow(w);
        platform::PumpUntilIdle(2000);
        Log() = WindowLog{};
        platform::display::SetDepth(32);
        EXPECT_EQ(GdiLiveTotal(), baseline_) << "GDI objects left behind";
    }
    int baseline_ = 0;
};

} // namespace gdisupport
