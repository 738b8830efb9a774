// Text of one channel read-out.
#pragma once

#include <string>

enum UnitMode : int { kUnitAbsolute = 0, kUnitDigital = 1, kUnitPercent = 2, kUnitNormalized = 3 };
enum AngleMode : int { kAngleDegrees = 0, kAngleRadians = 1 };

// Formats normalised value v for a read-out whose Absolute scale and offset
// are given (a negative scale marks an angle). Writes *text and returns true;
// a unit mode outside 0..3, or an angle mode outside 0..1 for an angle, leaves
// *text unchanged and returns false. So do a non-finite v, scale or offset, an
// integer read-out (Digital, or degrees) whose value does not fit an int, and
// a null text.
bool FormatReadout(double v, double scale, double offset, int unitMode, int angleMode,
                   std::string* text);
