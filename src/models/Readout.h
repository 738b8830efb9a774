// Text of one channel read-out.
#pragma once

#include <string>
#include <string_view>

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

// How text typed over a read-out was read.
enum class ReadoutInput {
    kOk,         // *v holds the value
    kNotANumber, // the text is not one number in the read-out's form
    kOutOfRange, // a number outside the channel's range (an angle is first taken modulo a turn)
    kBadMode,    // a unit or angle mode FormatReadout does not know, or a null v
};

// Reads text typed over a read-out into the normalised value *v: the exact
// inverse of FormatReadout, so a read-out's own text reads back to a value
// that formats to the same text. The number is a decimal with an optional
// sign and fraction ("12", "-0.5", ".25", "3."), blanks allowed around it;
// in Percent a '%' before or after it is optional. It is read in the unit
// mode (Digital 0..255, Percent 0..100, Normalized 0..1, Absolute from
// offset to offset + scale) and, for an angle in Absolute, in degrees or
// radians: an angle outside one turn is taken modulo a turn, then must lie
// in the channel's range. A real read-out's last shown digit may round past
// its range's end by up to half a step; such text reads as the end itself.
// *v is left unchanged unless kOk is returned.
ReadoutInput ParseReadout(std::string_view text, double scale, double offset, int unitMode,
                          int angleMode, double* v);
