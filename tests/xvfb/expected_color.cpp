// The colour a click on the plane picks, computed from the models alone (not
// from the program's rendering or controls):
//   xvfb_expected_color MODEL STRIP_CHANNEL WIDTH HEIGHT X Y
// WIDTH x HEIGHT is the plane control's client size and (X, Y) the clicked
// client point; the strip stands at its lowest position. Prints RRGGBB.
//
// The plane's image lies inside a one-pixel border: image column X - 1, and
// image row (HEIGHT - 1) - Y counted from 1 at the bottom. Over an image of
// w x h pixels, column c gives the horizontal channel c / (w - 1) and row r
// the vertical channel (r - 1) / (h - 1).
#include "models/ColorModels.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: xvfb_expected_color MODEL STRIP WIDTH HEIGHT X Y\n");
        return 2;
    }
    int model = std::atoi(argv[1]), strip = std::atoi(argv[2]);
    int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    int x = std::atoi(argv[5]), y = std::atoi(argv[6]);
    if (model < 0 || model >= kModelCount || strip < 0 || strip > 2 || width < 4 || height < 4 ||
        x < 1 || x > width - 2 || y < 1 || y > height - 2) {
        std::fprintf(stderr, "xvfb_expected_color: arguments out of range\n");
        return 2;
    }
    const int w = width - 2, h = height - 2;
    const int column = x - 1, row = (height - 1) - y;
    ChannelAssignment a = AssignmentFor(model, strip);
    ChannelTriple t;
    t[a.strip] = 0.0;
    t[a.horizontal] = double(column) / double(w - 1);
    t[a.vertical] = double(row - 1) / double(h - 1);
    DibPixel pixel = 0;
    ModelToRgb(t, &pixel, model);
    std::printf("%06X\n", unsigned(pixel & 0xFFFFFF)); // DibPixel: red in bits 16..23
    return 0;
}
