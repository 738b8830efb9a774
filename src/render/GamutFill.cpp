#include "render/GamutFill.h"

#include "models/Perceptual.h"
#include "models/PerceptualModels.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

namespace render_detail {

namespace {

// The same constant LchToLab turns degrees into radians with, so that the
// tables below give its results exactly.
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;

bool Passes(const FillCheck& c, RenderCheckpoint where) {
    if (!c.counter)
        return true;
    if (c.hook)
        if (RenderCheckpointHook hook = c.hook->load(std::memory_order_acquire))
            hook(*c.job, where);
    return c.counter->load(std::memory_order_relaxed) == c.generation;
}

std::unique_ptr<double[]> Doubles(std::size_t n) {
    return std::unique_ptr<double[]>(new (std::nothrow) double[n]);
}

// One perceptual colour: the unclamped linear sRGB of (L, a, b) in the
// model's Lab form.
LinearRgb ToLinear(bool ok, const Lab& lab) {
    return ok ? OklabToLinear(lab) : LabToLinear(lab);
}

void Store(const LinearRgb& lin, DibPixel* pixel, std::uint8_t* outside) {
    *outside = InSrgbGamut(lin) ? 0 : 1;
    if (pixel)
        *pixel = SwapRedBlue(ColorFromLinear(lin));
}

// A perceptual model's values along one axis and, for the hue, its cosine
// and sine (as LchToLab takes them).
struct Axis {
    std::unique_ptr<double[]> value, cosine, sine;
    bool Make(ColorModel m, int channel, int n) {
        const ChannelRange& r = PerceptualRanges(m)[channel];
        value = Doubles(std::size_t(n));
        if (!value)
            return false;
        for (int i = 0; i < n; ++i)
            value[i] = PixelValue(i, n) * r.span + r.low;
        if (channel != 2 || (m != kModelLch && m != kModelOklch))
            return true;
        cosine = Doubles(std::size_t(n));
        sine = Doubles(std::size_t(n));
        if (!cosine || !sine)
            return false;
        for (int i = 0; i < n; ++i) {
            const double radians = value[i] * kRadiansPerDegree;
            cosine[i] = std::cos(radians);
            sine[i] = std::sin(radians);
        }
        return true;
    }
};

// The perceptual plane: every pixel converted on its own.
bool PerceptualPlane(const RenderJob& job, const ChannelTriple& held, DibPixel* image,
                     bool topDown, std::uint8_t* outside, const FillCheck& check) {
    const ColorModel m = job.model;
    const int w = job.width, h = job.height;
    const int hc = job.channels.horizontal, vc = job.channels.vertical, sc = job.channels.strip;
    const bool polar = m == kModelLch || m == kModelOklch;
    const bool ok = m == kModelOklab || m == kModelOklch;
    Axis across, up;
    if (!across.Make(m, hc, w) || !up.Make(m, vc, h))
        return false;
    const ChannelRange& heldRange = PerceptualRanges(m)[sc];
    const double heldValue = held[sc] * heldRange.span + heldRange.low;
    const double heldRadians = heldValue * kRadiansPerDegree;
    const double heldCos = std::cos(heldRadians), heldSin = std::sin(heldRadians);
    for (int r = 0; r < h; ++r) {
        if (!Passes(check, RenderCheckpoint::C))
            return false;
        DibPixel* row = image ? image + std::size_t(topDown ? h - 1 - r : r) * w : nullptr;
        std::uint8_t* flags = outside + std::size_t(r) * w;
        double v[3];
        v[sc] = heldValue;
        v[vc] = up.value[r];
        if (!polar) {
            for (int c = 0; c < w; ++c) {
                v[hc] = across.value[c];
                Store(ToLinear(ok, {v[0], v[1], v[2]}), row ? row + c : nullptr, flags + c);
            }
            continue;
        }
        for (int c = 0; c < w; ++c) {
            v[hc] = across.value[c];
            double cosine = heldCos, sine = heldSin;
            if (hc == 2)
                cosine = across.cosine[c], sine = across.sine[c];
            else if (vc == 2)
                cosine = up.cosine[r], sine = up.sine[r];
            const double chroma = v[1] > 0.0 ? v[1] : 0.0;
            Store(ToLinear(ok, {v[0], chroma * cosine, chroma * sine}), row ? row + c : nullptr,
                  flags + c);
        }
    }
    return true;
}

} // namespace

bool MarksGamut(const RenderJob& job) {
    return IsPerceptualModel(job.model) || job.markGamut;
}

ChannelTriple HeldTriple(const RenderJob& job) {
    ChannelTriple t = job.triple;
    if (job.color != kNoColor)
        RgbToModel(job.color, &t, job.model, false);
    return t;
}

double PixelValue(int i, int n) {
    return n > 1 ? double(i) / double(n - 1) : 0.0;
}

void ExactStrip(const RenderJob& job, DibPixel* colors, std::uint8_t* outside) {
    ChannelTriple t = HeldTriple(job);
    const int s = job.channels.strip;
    for (int r = 0; r < job.height; ++r) {
        t[s] = PixelValue(r, job.height);
        outside[r] = ModelInGamut(t, job.model) ? 0 : 1;
        if (colors)
            ModelToRgb(t, &colors[r], job.model);
    }
}

bool ExactPlane(const RenderJob& job, DibPixel* image, bool topDown, std::uint8_t* outside,
                const FillCheck& check) {
    const ChannelTriple held = HeldTriple(job);
    if (IsPerceptualModel(job.model))
        return PerceptualPlane(job, held, image, topDown, outside, check);
    const int w = job.width, h = job.height;
    ChannelTriple t = held;
    for (int r = 0; r < h; ++r) {
        if (!Passes(check, RenderCheckpoint::C))
            return false;
        t[job.channels.vertical] = PixelValue(r, h);
        DibPixel* row = image ? image + std::size_t(topDown ? h - 1 - r : r) * w : nullptr;
        std::uint8_t* flags = outside + std::size_t(r) * w;
        for (int c = 0; c < w; ++c) {
            t[job.channels.horizontal] = PixelValue(c, w);
            flags[c] = ModelInGamut(t, job.model) ? 0 : 1;
            if (row)
                ModelToRgb(t, &row[c], job.model);
        }
    }
    return true;
}

void MarkGamut(DibPixel* image, int width, int height, bool topDown, const std::uint8_t* outside,
               bool perRow) {
    auto out = [&](int x, int y) {
        return outside[perRow ? std::size_t(y) : std::size_t(y) * width + x] != 0;
    };
    for (int y = 0; y < height; ++y) {
        DibPixel* row = image + std::size_t(topDown ? height - 1 - y : y) * width;
        if (perRow && !out(0, y))
            continue;
        for (int x = 0; x < width; ++x) {
            if (!out(x, y))
                continue;
            const bool edge = (x > 0 && !out(x - 1, y)) || (x + 1 < width && !out(x + 1, y)) ||
                              (y > 0 && !out(x, y - 1)) || (y + 1 < height && !out(x, y + 1));
            DibPixel& p = row[x];
            if (edge) {
                const unsigned red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
                const unsigned luma = (2 * red + 5 * green + blue) / 8;
                p = (p & 0xFF000000u) | (luma >= 128 ? 0x000000u : 0xFFFFFFu);
            } else if (((x >> 1) + (y >> 1)) & 1) {
                p = (p & 0xFF000000u) | kGamutCheckerGrey;
            }
        }
    }
}

} // namespace render_detail
