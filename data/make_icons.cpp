// Renders the program's icon (resource 128) to PNG files for the desktop:
//   make_icons OUT32.png OUT128.png
// The icon is drawn with DrawIcon on the off-screen display, over black and
// over white: where the two differ the icon is transparent. The larger file
// repeats every pixel 4 x 4 (nearest neighbour), as the icon is pixel art.
#include "platform/controls/Register.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"
#include "res/AppResources.h"
#include "res/ResourceIds.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Side of the icon in pixels; it sizes the window, both captures and the small output, and the
// large output is a multiple of it.
constexpr int kSide = platform::res::kIconSize;

// The icon drawn over a background colour, as 0x00RRGGBB.
bool Render(HICON icon, COLORREF background, platform::display::Image* out) {
    // A popup without border or caption has a client area equal to its window size, so the capture
    // holds exactly kSide x kSide pixels.
    HWND w = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, kSide, kSide, nullptr, 0,
                            nullptr);
    if (!w)
        return false;
    HDC dc = GetDC(w);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all{0, 0, kSide, kSide};
    FillRect(dc, &all, brush);
    // The capture must come before the window is destroyed. A failure only clears ok, so the
    // brush, DC and window are still released below.
    bool ok = DrawIcon(dc, 0, 0, icon) && platform::display::CaptureClient(w, out);
    DeleteObject(brush);
    ReleaseDC(w, dc);
    DestroyWindow(w);
    return ok;
}

bool WriteRgba(const char* path, int side, const std::vector<std::uint32_t>& argb) {
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in a later png call also
    // ends here, where the structs are freed and the file is closed.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(side) * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Shifts pick the channels by value, whatever the byte order of the machine:
            // 0xFF336699 is stored as 33 66 99 FF.
            std::uint32_t p = argb[std::size_t(y) * side + x];
            row[std::size_t(x) * 4 + 0] = png_byte(p >> 16);
            row[std::size_t(x) * 4 + 1] = png_byte(p >> 8);
            row[std::size_t(x) * 4 + 2] = png_byte(p);
            row[std::size_t(x) * 4 + 3] = png_byte(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a write error that appears only now still makes the result
    // false.
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons OUT32.png OUT128.png\n");
        return 2;
    }
    // Both registrations come before the icon is loaded and before Render creates its "Static"
    // window.
    platform::controls::RegisterControlClasses();
    RegisterAppResources();
    HICON icon = LoadIcon(platform::res::AppInstance(), MAKEINTRESOURCE(IDR_MAINFRAME));
    platform::display::Image black, white;
    if (!icon || !Render(icon, RGB(0, 0, 0), &black) || !Render(icon, RGB(255, 255, 255), &white)) {
        std::fprintf(stderr, "make_icons: cannot draw icon %d\n", int(IDR_MAINFRAME));
        return 1;
    }
    std::vector<std::uint32_t> small(std::size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            std::uint32_t b = black.At(x, y), w = white.At(x, y);
            // An opaque red pixel reads 0x00FF0000 in both captures and becomes 0xFFFF0000. An
            // untouched one reads 0x000000 and 0xFFFFFF, so it becomes 0, fully transparent. No
            // partial alpha is produced: any difference gives 0.
            small[std::size_t(y) * kSide + x] = b == w ? 0xFF000000u | b : 0;
        }
    constexpr int kLarge = 4;
    std::vector<std::uint32_t> large(std::size_t(kSide * kLarge) * kSide * kLarge);
    // Integer division maps each block to one source pixel: x from 4 to 7 reads column 1.
    for (int y = 0; y < kSide * kLarge; ++y)
        for (int x = 0; x < kSide * kLarge; ++x)
            large[std::size_t(y) * kSide * kLarge + x] =
                small[std::size_t(y / kLarge) * kSide + x / kLarge];
    // The small file is written first and stays on disk if the large one fails.
    for (auto [path, side, pixels] :
         {std::tuple{argv[1], kSide, &small}, std::tuple{argv[2], kSide * kLarge, &large}})
        if (!WriteRgba(path, side, *pixels)) {
            std::perror(path);
            return 1;
        }
    return 0;
}
