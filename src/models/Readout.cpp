// Read-out texts: the four unit modes, and degrees or radians for angles.
#include "models/Readout.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kRightAngleRadians = 1.5707963267948966;

// The integer part of x (truncation toward zero), or false when it does not
// fit an int.
bool TruncateToInt(double x, int* out) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) {
        return false;
    }
    *out = static_cast<int>(x);
    return true;
}

bool FormatReal(const char* format, double x, std::string* text) {
    // Room for any finite double with four decimals.
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, x);
    if (n < 0 || n >= static_cast<int>(sizeof buffer)) {
        return false;
    }
    text->assign(buffer, static_cast<std::size_t>(n));
    return true;
}

bool FormatInt(double x, std::string* text) {
    int n = 0;
    if (!TruncateToInt(x, &n)) {
        return false;
    }
    char buffer[16];
    const int len = std::snprintf(buffer, sizeof buffer, "%d", n);
    if (len < 0 || len >= static_cast<int>(sizeof buffer)) {
        return false;
    }
    text->assign(buffer, static_cast<std::size_t>(len));
    return true;
}

} // namespace

bool FormatReadout(double v, double scale, double offset, int unitMode, int angleMode,
                   std::string* text) {
    if (text == nullptr || !std::isfinite(v) || !std::isfinite(scale) || !std::isfinite(offset)) {
        return false;
    }
    switch (unitMode) {
    case kUnitAbsolute:
        if (scale >= 0.0) {
            return FormatReal("%.4f", v * scale + offset, text);
        }
        // An angle: offset - v * scale counts right angles.
        if (angleMode == kAngleDegrees) {
            return FormatInt((offset - v * scale) * 90.0, text);
        }
        if (angleMode == kAngleRadians) {
            return FormatReal("%.4f", (offset - v * scale) * kRightAngleRadians, text);
        }
        return false;
    case kUnitDigital:
        return FormatInt(v * 255.0, text);
    case kUnitPercent:
        return FormatReal("%%%.2f", v * 100.0, text);
    case kUnitNormalized:
        return FormatReal("%.4f", v, text);
    default:
        return false;
    }
}
