// The model catalogue: labels, captions, plane axes and read-out scales.
#include "models/ColorModels.h"

// clang-format off
const ModelDescriptor g_modelTable[kModelCount] = {
    // 0 RGB
    {{"R -  &Red", "G - &Green", "B -  &Blue", ""},
     {"Red", "Green", "Blue"},
     {1, 0, 1}, {2, 2, 0},
     {1.0, 1.0, 1.0, 1.0}, {0.0, 0.0, 0.0, 0.0},
     false},
    // 1 CMY
    {{"C -  &Cyan", "M - &Magenta", "Y -  &Yellow", ""},
     {"Cyan", "Magenta", "Yellow"},
     {1, 0, 1}, {2, 2, 0},
     {1.0, 1.0, 1.0, 1.0}, {0.0, 0.0, 0.0, 0.0},
     false},
    // 2 CMYK: the only model with a fourth read-out (black)
    {{"C -  &Cyan", "M - &Magenta", "Y -  &Yellow", "K - Blac&k"},
     {"Cyan", "Magenta", "Yellow"},
     {1, 0, 1}, {2, 2, 0},
     {1.0, 1.0, 1.0, 1.0}, {0.0, 0.0, 0.0, 0.0},
     false},
    // 3 HSI: hue is a full turn
    {{"H -  &Hue", "S - &Saturation", "I -  &Intensity", ""},
     {"Hue", "Saturation", "Intensity"},
     {2, 2, 1}, {1, 0, 0},
     {-4.0, 1.0, 1.0, 1.0}, {0.0, 0.0, 0.0, 0.0},
     true},
    // 4 HLS: hue is a full turn
    {{"H -  &Hue", "L - &Lightness", "S -  &Saturation", ""},
     {"Hue", "Lightness", "Saturation"},
     {1, 2, 1}, {2, 0, 0},
     {-4.0, 1.0, 1.0, 1.0}, {0.0, 0.0, 0.0, 0.0},
     true},
    // 5 YUV
    {{"Y -  Luminance", "U -  Blue Chrominance", "V -  Red Chrominance", ""},
     {"Luminance", "Blue Chrominance", "Red Chrominance"},
     {1, 0, 0}, {2, 2, 1},
     {1.0, 0.872, 1.23, 1.0}, {0.0, -0.436, -0.615, 0.0},
     false},
    // 6 YCbCr
    {{"Y -  Luminance", "Cb -  Blue Chrominance", "Cr -  Red Chrominance", ""},
     {"Luminance", "Blue Chrominance", "Red Chrominance"},
     {1, 0, 0}, {2, 2, 1},
     {1.0, 1.0, 1.0, 1.0}, {0.0, -0.5, -0.5, 0.0},
     false},
    // 7 YIQ
    {{"Y -  Luminance", "I -  Red Chrominance", "Q -  Violet Chrominance", ""},
     {"Luminance", "Red Chrominance", "Violet Chrominance"},
     {1, 0, 0}, {2, 2, 1},
     {1.0, 1.192, 1.046, 1.0}, {0.0, -0.596, -0.523, 0.0},
     false},
    // 8 RTP: rho spans the grey diagonal (sqrt 3), theta and phi a quarter turn each
    {{"R -  &Rho (Irridescence)", "T - &Theta (Red/Blue Tint)", "P -  &Phi (Green Speciosity)", ""},
     {"Rho", "Theta", "Phi"},
     {2, 0, 0}, {1, 2, 1},
     {1.7320508075688772, -1.0, -1.0, 1.0}, {0.0, 0.0, 0.0, 0.0},
     true},
    // 9 HRT: height sqrt 3, radius sqrt 3 / 2, theta a full turn
    {{"H -  &Height (Lightness)", "R - &Radius (Saturation)", "T -  &Theta (Hue)", ""},
     {"Height", "Radius", "Theta"},
     {1, 0, 0}, {2, 2, 1},
     {1.7320508075688772, 0.8660254037844386, -4.0, 1.0}, {0.0, 0.0, 0.0, 0.0},
     true},
    // 10 Lab: L 0..100, a and b -128..127
    {{"L -  &Lightness", "&a - Green/Red", "&b -  Blue/Yellow", ""},
     {"Lightness", "Green-Red", "Blue-Yellow"},
     {2, 0, 0}, {1, 2, 1},
     {100.0, 255.0, 255.0, 1.0}, {0.0, -128.0, -128.0, 0.0},
     false},
    // 11 LCh: L 0..100, C 0..150, h a full turn
    {{"L -  &Lightness", "C - &Chroma", "h -  &Hue", ""},
     {"Lightness", "Chroma", "Hue"},
     {1, 0, 0}, {2, 2, 1},
     {100.0, 150.0, -4.0, 1.0}, {0.0, 0.0, 0.0, 0.0},
     true},
    // 12 OKLab: L 0..1, a and b -0.4..0.4
    {{"L -  &Lightness", "&a - Green/Red", "&b -  Blue/Yellow", ""},
     {"Lightness", "Green-Red", "Blue-Yellow"},
     {2, 0, 0}, {1, 2, 1},
     {1.0, 0.8, 0.8, 1.0}, {0.0, -0.4, -0.4, 0.0},
     false},
    // 13 OKLCH: L 0..1, C 0..0.4, h a full turn
    {{"L -  &Lightness", "C - &Chroma", "h -  &Hue", ""},
     {"Lightness", "Chroma", "Hue"},
     {1, 0, 0}, {2, 2, 1},
     {1.0, 0.4, -4.0, 1.0}, {0.0, 0.0, 0.0, 0.0},
     true},
};
// clang-format on

const char* const g_modelTabText[kModelCount] = {
    "RGB", "CMY", "CMYK", "HSI", "HLS", "YUV", "YCbCr", "YIQ", "RTP", "HRT",
    "Lab", "LCh", "OKLab", "OKLCH",
};

ChannelAssignment AssignmentFor(ColorModel m, int s) {
    ChannelAssignment a;
    if (m < 0 || m >= kModelCount || s < 0 || s > 2) {
        return a; // the default assignment, strip 0
    }
    a.strip = s;
    a.horizontal = g_modelTable[m].horizontalChannel[s];
    a.vertical = g_modelTable[m].verticalChannel[s];
    return a;
}
