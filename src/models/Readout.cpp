// Read-out texts: the four unit modes, and degrees or radians for angles.
#include "models/Readout.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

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

namespace {

constexpr double kDegreesPerRightAngle = 90.0;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// One decimal: an optional sign, digits with at most one point, at least one
// digit. A number too large for a double reads as an infinity (out of every
// range), one too small as zero. *negative tells whether it had a minus.
bool ReadDecimal(std::string_view s, double* out, bool* negative) {
    *negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        *negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int digits = 0, points = 0;
    bool wholeNonZero = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            ++digits;
            if (points == 0 && c != '0')
                wholeNonZero = true;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    if (digits == 0 || points > 1)
        return false;
    double x = 0.0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), x,
                                              std::chars_format::fixed);
    if (error == std::errc::result_out_of_range)
        x = wholeNonZero ? HUGE_VAL : 0.0;
    else if (error != std::errc() || end != s.data() + s.size())
        return false;
    *out = *negative ? -x : x;
    return true;
}

// The truncated quantity of an integer read-out for v, computed as
// FormatReadout computes it.
double IntegerQuantity(double v, double scale, double offset, int unitMode) {
    if (unitMode == kUnitDigital)
        return v * 255.0;
    return (offset - v * scale) * kDegreesPerRightAngle;
}

} // namespace

ReadoutInput ParseReadout(std::string_view text, double scale, double offset, int unitMode,
                          int angleMode, double* v) {
    if (v == nullptr || unitMode < kUnitAbsolute || unitMode > kUnitNormalized ||
        !std::isfinite(scale) || !std::isfinite(offset))
        return ReadoutInput::kBadMode;
    const bool angle = unitMode == kUnitAbsolute && scale < 0.0;
    if (angle && angleMode != kAngleDegrees && angleMode != kAngleRadians)
        return ReadoutInput::kBadMode;

    text = Trimmed(text);
    if (unitMode == kUnitPercent && !text.empty()) {
        if (text.front() == '%')
            text = Trimmed(text.substr(1));
        else if (text.back() == '%')
            text = Trimmed(text.substr(0, text.size() - 1));
    }
    double q = 0.0;
    bool negative = false;
    if (!ReadDecimal(text, &q, &negative))
        return ReadoutInput::kNotANumber;

    // The range of the shown quantity, and half a step of its last digit:
    // "%.4f" and "%.2f" round, integers truncate.
    double lo = 0.0, hi = 1.0, slack = 0.00005;
    bool integer = false;
    switch (unitMode) {
    case kUnitDigital:
        hi = 255.0;
        slack = 0.0;
        integer = true;
        break;
    case kUnitPercent:
        hi = 100.0;
        slack = 0.005;
        break;
    case kUnitNormalized:
        break;
    default: // Absolute
        if (!angle) {
            lo = offset;
            hi = offset + scale;
            break;
        }
        const double unit =
            angleMode == kAngleDegrees ? kDegreesPerRightAngle : kRightAngleRadians;
        integer = angleMode == kAngleDegrees;
        if (integer)
            slack = 0.0;
        lo = offset * unit;
        hi = (offset - scale) * unit;
        const double turn = 4.0 * unit;
        if (std::isfinite(q) && (q < -slack || q > turn + slack)) {
            q = std::fmod(q, turn);
            if (q < 0.0)
                q += turn;
        }
        break;
    }
    if (!(q >= lo - slack && q <= hi + slack))
        return ReadoutInput::kOutOfRange;

    double value = 0.0;
    if (unitMode == kUnitDigital) {
        value = q / 255.0;
    } else if (unitMode == kUnitPercent) {
        value = q / 100.0;
    } else if (unitMode == kUnitNormalized) {
        value = q;
    } else if (angle) {
        const double unit =
            angleMode == kAngleDegrees ? kDegreesPerRightAngle : kRightAngleRadians;
        value = (offset - q / unit) / scale;
    } else if (scale > 0.0) {
        value = (q - offset) / scale;
    }
    value = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value + 0.0; // no negative zero

    // An integer read-out truncates: steer v the last few ulps so that it
    // shows the whole number typed, not the one below it.
    if (integer) {
        const double target = std::trunc(q);
        for (int k = 0; k < 16; ++k) {
            const double shown = std::trunc(IntegerQuantity(value, scale, offset, unitMode));
            if (shown < target && value < 1.0)
                value = std::nextafter(value, 2.0);
            else if (shown > target && value > 0.0)
                value = std::nextafter(value, -1.0);
            else
                break;
        }
    }
    // A quantity below zero that rounds to nothing shows as "-0.0000": so
    // that such text reads back to itself, v stays on the negative side.
    if (unitMode == kUnitAbsolute && !angle && scale > 0.0 && negative && q > -slack) {
        for (int k = 0; k < 16 && value > 0.0 && !std::signbit(value * scale + offset); ++k)
            value = std::nextafter(value, -1.0);
    }
    *v = value;
    return ReadoutInput::kOk;
}
