// Writing captured images as PNG files.
#include "platform/display/Display.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace platform::display {

namespace {

struct PngFailure {
    std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    if (failure)
        failure->message = message ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

bool Fail(std::string* error, const std::string& message) {
    if (error)
        *error = message;
    return false;
}

// The part that may longjmp: no objects with destructors live here.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, const Image& image,
               png_bytep row) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t* src = image.pixels.data() + std::size_t(y) * image.width;
        for (int x = 0; x < image.width; ++x) {
            row[3 * x + 0] = png_byte(src[x] >> 16);
            row[3 * x + 1] = png_byte(src[x] >> 8);
            row[3 * x + 2] = png_byte(src[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

} // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0)
        return Fail(error, "cannot write an empty image to " + path);
    if (image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
        return Fail(error, "image pixel count does not match its size");
    // Allocated before anything that must be released, so a failure here
    // leaves no open file behind.
    std::vector<png_byte> row(std::size_t(image.width) * 3);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return Fail(error, "cannot open " + path + ": " + std::strerror(errno));
    PngFailure failure;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && WriteRows(png, info, file, image, row.data());
    if (png)
        png_destroy_write_struct(&png, info ? &info : nullptr);
    bool closed = std::fclose(file) == 0;
    if (!ok) {
        std::remove(path.c_str());
        return Fail(error, "cannot write PNG " + path + ": " +
                               (failure.message.empty() ? "out of memory" : failure.message));
    }
    if (!closed) {
        std::remove(path.c_str());
        return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
    }
    return true;
}

} // namespace platform::display
