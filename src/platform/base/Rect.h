// The rectangle rules every part of the platform layer shares. A RECT's right
// and bottom edges are exclusive; a rectangle with right <= left or bottom <=
// top is empty, and empty results are given as RECT{}.
//
// Coordinates that come from callers may be anything an int holds. Results
// that are computed (offsets, x + cx) are clamped to +-2^30, so that sums and
// differences of two of them (sizes, pen widths, nested origins) can never
// overflow.
#pragma once

#include "platform/base/Types.h"

#include <algorithm>

namespace platform {

constexpr long long kCoordLimit = 1LL << 30;

constexpr LONG ClampCoord(long long v) {
    return LONG(std::clamp(v, -kCoordLimit, kCoordLimit));
}

constexpr bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

constexpr bool Contains(const RECT& r, long long x, long long y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
constexpr bool Contains(const RECT& r, POINT p) {
    return Contains(r, p.x, p.y);
}

constexpr RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? RECT{} : r;
}

// The bounds of both; an empty rectangle adds nothing.
constexpr RECT Union(const RECT& a, const RECT& b) {
    if (IsEmpty(a))
        return IsEmpty(b) ? RECT{} : b;
    if (IsEmpty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Moves a rectangle; every edge is clamped.
constexpr RECT Offset(const RECT& r, long long dx, long long dy) {
    return RECT{ClampCoord(r.left + dx), ClampCoord(r.top + dy), ClampCoord(r.right + dx),
                ClampCoord(r.bottom + dy)};
}

// The rectangle at (x, y) of cx x cy (a negative size counts as 0), clamped:
// what a window of that position and size covers.
constexpr RECT RectAt(long long x, long long y, long long cx, long long cy) {
    return RECT{ClampCoord(x), ClampCoord(y), ClampCoord(x + std::max(0LL, cx)),
                ClampCoord(y + std::max(0LL, cy))};
}

// The rectangle between two corners given in any order.
constexpr RECT Normalised(int l, int t, int r, int b) {
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

constexpr long long Width(const RECT& r) {
    return (long long)r.right - r.left;
}
constexpr long long Height(const RECT& r) {
    return (long long)r.bottom - r.top;
}

} // namespace platform
