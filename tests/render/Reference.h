// The images render jobs must make, written per pixel from the arithmetic,
// and what the display shows for an image at the current depth. Shared by
// the render test binaries.
#pragma once

#include "render/DeviceBitmap.h"
#include "render/RenderJob.h"

#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace render_test {

// --- The reference image ---------------------------------------------------------
//
// Written per pixel from the arithmetic: along an axis, a pixel that is a
// sample position shows the last sample placed there; a pixel between two
// sample positions is the 16.16 interpolation of the two. The plane applies
// that along the vertical axis at every sample column, then along the
// horizontal axis.

struct Axis {
    int pos[kSamplesPerAxis];
    explicit Axis(int n) {
        const int step = int((std::int64_t(n) * 65536 - 65536) / 35);
        for (int k = 0; k < 35; ++k)
            pos[k] = (k * step) >> 16;
        pos[35] = n - 1;
    }
};

inline DibPixel Lerp(DibPixel a, DibPixel b, int m, int n) {
    DibPixel out = a & 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const int s = int((a >> (8 * c)) & 0xFF), e = int((b >> (8 * c)) & 0xFF);
        const int delta = (e - s) * 65536 / n; // truncates toward zero
        out |= DibPixel(((s * 65536 + m * delta) >> 16) & 0xFF) << (8 * c);
    }
    return out;
}

template <typename Value> DibPixel AlongAxis(const Axis& axis, int p, Value value) {
    for (int k = kSamplesPerAxis - 1; k >= 0; --k)
        if (axis.pos[k] == p)
            return value(k);
    for (int k = 1; k < kSamplesPerAxis; ++k)
        if (axis.pos[k - 1] < p && p < axis.pos[k])
            return Lerp(value(k - 1), value(k), p - axis.pos[k - 1], axis.pos[k] - axis.pos[k - 1]);
    ADD_FAILURE() << "pixel " << p << " lies on no axis run";
    return 0;
}

inline DibPixel Sample(ChannelTriple t, ColorModel model) {
    DibPixel p = 0;
    ModelToRgb(t, &p, model);
    return p;
}

inline ChannelTriple TripleOf(PackedColor colour, ColorModel model) {
    ChannelTriple t;
    RgbToModel(colour, &t, model, false);
    return t;
}

inline std::vector<DibPixel> ReferenceStrip(ColorModel model, int channel, ChannelTriple t,
                                            int width, int height) {
    DibPixel samples[kSamplesPerAxis];
    for (int k = 0; k < kSamplesPerAxis; ++k) {
        t[channel] = k * (1.0 / 35.0);
        samples[k] = Sample(t, model);
    }
    const Axis axis(height);
    std::vector<DibPixel> image(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const DibPixel v = AlongAxis(axis, y, [&](int k) { return samples[k]; });
        for (int x = 0; x < width; ++x)
            image[std::size_t(y) * width + x] = v;
    }
    return image;
}

inline std::vector<DibPixel> ReferencePlane(ColorModel model, ChannelAssignment ch, ChannelTriple t,
                                            int width, int height) {
    std::vector<DibPixel> samples(kSamplesPerAxis * kSamplesPerAxis);
    for (int i = 0; i < kSamplesPerAxis; ++i)
        for (int j = 0; j < kSamplesPerAxis; ++j) {
            t[ch.vertical] = i * (1.0 / 35.0);
            t[ch.horizontal] = j * (1.0 / 35.0);
            samples[std::size_t(i) * kSamplesPerAxis + j] = Sample(t, model);
        }
    const Axis xAxis(width), yAxis(height);
    std::vector<DibPixel> image(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        DibPixel atColumn[kSamplesPerAxis];
        for (int j = 0; j < kSamplesPerAxis; ++j)
            atColumn[j] =
                AlongAxis(yAxis, y, [&](int i) { return samples[i * kSamplesPerAxis + j]; });
        for (int x = 0; x < width; ++x)
            image[std::size_t(y) * width + x] =
                AlongAxis(xAxis, x, [&](int j) { return atColumn[j]; });
    }
    return image;
}

// The bitmap's pixels bottom-up (buffer order), as 0x00RRGGBB.
inline std::vector<DibPixel> BitmapPixels(HBITMAP bitmap, int width, int height) {
    int w = 0, h = 0;
    if (!ReadBitmapPixels(bitmap, &w, &h, nullptr) || w != width || h != height) {
        ADD_FAILURE() << "bitmap " << w << " x " << h << ", expected " << width << " x " << height;
        return {};
    }
    std::vector<std::uint32_t> topDown(std::size_t(w) * h);
    ReadBitmapPixels(bitmap, &w, &h, topDown.data());
    std::vector<DibPixel> bottomUp(topDown.size());
    for (int y = 0; y < h; ++y)
        std::memcpy(&bottomUp[std::size_t(y) * w], &topDown[std::size_t(h - 1 - y) * w],
                    std::size_t(w) * 4);
    return bottomUp;
}

// What the display shows for an image at the current depth: the bitmap the
// reference makes when dithered here and handed to the device directly.
inline std::vector<DibPixel> AsShown(std::vector<DibPixel> image, int width, int height) {
    const int depth = platform::display::Depth();
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = 32;
    std::vector<std::uint16_t> packed;
    const void* bits = image.data();
    auto threshold = [](int x, int y) { return int(BayerMatrix[y % 8][x % 8]); };
    if (depth == 8) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                DibPixel& p = image[std::size_t(y) * width + x];
                DibPixel out = 0;
                for (int c = 0; c < 3; ++c) {
                    const int v = int((p >> (8 * c)) & 0xFF);
                    const int q = v / 51 + (((v % 51) * 64) / 51 > threshold(x, y) ? 1 : 0);
                    out |= DibPixel(std::min(q, 5) * 51) << (8 * c);
                }
                p = out;
            }
        // Cube colours are in the halftone palette: they are shown exactly.
        return image;
    }
    if (depth == 15 || depth == 16) {
        const int rowPixels = width + (width & 1);
        packed.assign(std::size_t(rowPixels) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const DibPixel p = image[std::size_t(y) * width + x];
                int q[3];
                for (int c = 0; c < 3; ++c) {
                    const int v = int((p >> (8 * c)) & 0xFF);
                    q[c] = std::min((v >> 3) + ((v & 7) * 8 > threshold(x, y) ? 1 : 0), 31);
                }
                packed[std::size_t(y) * rowPixels + x] =
                    std::uint16_t(q[2] << 10 | q[1] << 5 | q[0]);
            }
        info.bmiHeader.biBitCount = 16;
        bits = packed.data();
    }
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, bits, &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    auto shown = BitmapPixels(bitmap, width, height);
    DeleteObject(bitmap);
    return shown;
}

} // namespace render_test
