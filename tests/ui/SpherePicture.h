// The sphere picture a view must show, computed here from the shading
// arithmetic (the view's own shading map, the colour and the three levels)
// and dithered as the display shows it; and the picture a view shows.
#pragma once

#include "render/Reference.h"
#include "sphere/SphereView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sphere_test {

// 256 * (k / 256)^(e + 4), in the integer steps the highlight uses.
inline int Power(int e, int k) {
    int v = k * (k - 1);
    for (int i = 0; i < e + 2; ++i)
        v = (k * v) >> 8;
    return v >> 8;
}

// One pixel of the picture from its shading word, the colour and the levels
// (Lighting, Background, Phong Highlight).
inline DibPixel ShadePixel(std::uint16_t word, PackedColor colour, const int (&levels)[3]) {
    const int g = 255 * levels[1] / 100;
    if (word == 0xFFFF)
        return DibPixel(g) | DibPixel(g) << 8 | DibPixel(g) << 16;
    int intensity = 150 + 156 * levels[0] / 100, boost = 0;
    if (intensity > 255) {
        boost = intensity - 255;
        intensity = 255;
    }
    const int strength = 225 * levels[2] / 100 + 30;
    const int exponent = 31 * levels[2] / 100;
    const int diffuse = word & 0xFF, cosine = word >> 8;
    const int w = Power(exponent, cosine + 2) * strength / 255;
    const int bytes[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    DibPixel out = 0;
    for (int c = 0; c < 3; ++c) {
        int lit = (bytes[c] * diffuse * intensity) >> 16;
        if (boost > 0)
            lit = std::min(lit + boost, 255);
        out |= DibPixel(((255 - w) * lit + w * intensity) >> 8) << (8 * c);
    }
    return out;
}

// The picture as the display shows it at the current depth (bottom-up rows),
// from the view's own shading map.
inline std::vector<DibPixel> Expected(const CSphereView& view, PackedColor colour,
                                      const int (&levels)[3]) {
    EXPECT_TRUE(view.m_shadingMap);
    if (!view.m_shadingMap)
        return {};
    std::vector<DibPixel> pixels;
    for (std::uint16_t word : view.m_shadingMap->words)
        pixels.push_back(ShadePixel(word, colour, levels));
    return render_test::AsShown(pixels, view.m_width, view.m_height);
}

// The picture area as shown, bottom-up like a buffer.
inline std::vector<DibPixel> Shown(const CSphereView& view) {
    platform::display::Image shot;
    EXPECT_TRUE(platform::display::CaptureClient(view.m_hWnd, &shot));
    std::vector<DibPixel> out(std::size_t(view.m_width) * view.m_height);
    for (int y = 0; y < view.m_height; ++y)
        for (int x = 0; x < view.m_width; ++x)
            out[std::size_t(view.m_height - 1 - y) * view.m_width + x] = shot.At(2 + x, 2 + y);
    return out;
}

} // namespace sphere_test
