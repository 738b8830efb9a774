// Writing captured images as PNG files.
#include "platform/display/Display.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

// The file a path names once symbolic links are followed (the last link's
// target when it does not exist yet), so that replacing it keeps the links.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(std::size_t(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || std::size_t(n) >= target.size())
            return path;
        target.resize(std::size_t(n));
        if (target.empty() || target[0] != '/') {
            std::size_t slash = path.rfind('/');
            target =
                (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = target;
    }
    return path;
}

// Opens a new file beside target for writing (mode as a new file gets, or
// the target's when it exists); its name in *name.
std::FILE* OpenBeside(const std::string& target, const struct stat* existing, std::string* name) {
    static std::atomic<unsigned> counter{0};
    std::size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = dir + "." + base + "." + std::to_string(getpid()) + "-" +
                std::to_string(counter++) + ".part";
        int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return nullptr;
        if (existing)
            (void)fchmod(fd, existing->st_mode & 07777);
        std::FILE* file = fdopen(fd, "wb");
        if (!file) {
            int saved = errno;
            close(fd);
            unlink(name->c_str());
            errno = saved;
        }
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

} // namespace

// A regular file (or a new one) is written whole beside its place and then
// renamed over it, so a failed write leaves whatever was there untouched;
// anything else that exists (a device, a pipe) is written to as it is.
bool WritePng(const std::string& path, const Image& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0)
        return Fail(error, "cannot write an empty image to " + path);
    if (image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
        return Fail(error, "image pixel count does not match its size");
    // Allocated before anything that must be released, so a failure here
    // leaves no open file behind.
    std::vector<png_byte> row(std::size_t(image.width) * 3);
    const std::string target = FollowLinks(path);
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    const bool replace = !exists || S_ISREG(st.st_mode);
    std::string temporary;
    std::FILE* file = replace ? OpenBeside(target, exists ? &st : nullptr, &temporary)
                              : std::fopen(target.c_str(), "wb");
    if (!file)
        return Fail(error, "cannot open " + path + ": " + std::strerror(errno));
    PngFailure failure;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && WriteRows(png, info, file, image, row.data());
    if (png)
        png_destroy_write_struct(&png, info ? &info : nullptr);
    // Written out before the rename, so a full disk shows here.
    bool flushed = std::fflush(file) == 0 && (!replace || fsync(fileno(file)) == 0);
    int flushError = errno;
    bool closed = std::fclose(file) == 0;
    if (closed && !flushed)
        errno = flushError;
    bool renamed = ok && flushed && closed &&
                   (!replace || std::rename(temporary.c_str(), target.c_str()) == 0);
    int renameError = errno;
    if (!renamed && replace)
        std::remove(temporary.c_str());
    if (!ok)
        return Fail(error, "cannot write PNG " + path + ": " +
                               (failure.message.empty() ? "out of memory" : failure.message));
    if (!renamed)
        return Fail(error, "cannot write " + path + ": " + std::strerror(renameError));
    return true;
}

} // namespace platform::display
