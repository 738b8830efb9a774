#include "render/GamutFill.h"

#include "models/Perceptual.h"
#include "models/PerceptualMath.h"
#include "models/PerceptualModels.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace render_detail {

namespace {

namespace pm = perceptual_math;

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

// The colours and flags of one row from its pixels' unclamped linear sRGB.
void FinishRow(const pm::ByteTables& tables, const double* red, const double* green,
               const double* blue, int w, DibPixel* row, std::uint8_t* flags) {
    for (int c = 0; c < w; ++c)
        flags[c] = pm::InGamut(red[c], green[c], blue[c]) ? 0 : 1;
    if (row)
        for (int c = 0; c < w; ++c)
            row[c] = SwapRedBlue(pm::ColorFromLinearWith(tables, red[c], green[c], blue[c]));
}

// Room for one row: the linear sRGB of its pixels, and three more values per
// pixel for the conversions' intermediate terms.
struct RowBuffers {
    std::unique_ptr<double[]> memory;
    double* red = nullptr;
    double* green = nullptr;
    double* blue = nullptr;
    double* term[3] = {nullptr, nullptr, nullptr};
    bool Make(int w) {
        memory = Doubles(std::size_t(w) * 6);
        if (!memory)
            return false;
        double* p = memory.get();
        red = p, green = p + w, blue = p + 2 * w;
        for (int k = 0; k < 3; ++k)
            term[k] = p + (3 + k) * std::size_t(w);
        return true;
    }
};

// The linear sRGB of a row's pixels: Convert of the three terms of each
// pixel, each the column's term plus the row's. Kept free of branches and
// calls so that the compiler can run it on vectors: each lane does the same
// operations in the same order as one pixel alone.
template <typename Convert>
void ToLinearRow(double* __restrict red, double* __restrict green, double* __restrict blue,
                 const double* __restrict t0, const double* __restrict t1,
                 const double* __restrict t2, const double u[3], int w, Convert convert) {
    const double u0 = u[0], u1 = u[1], u2 = u[2];
    for (int c = 0; c < w; ++c) {
        const LinearRgb lin = convert(t0[c] + u0, t1[c] + u1, t2[c] + u2);
        red[c] = lin.r, green[c] = lin.g, blue[c] = lin.b;
    }
}

// The linear sRGB of a row's pixels from their Lab-form values.
template <typename Convert>
void TriplesToLinear(double* __restrict red, double* __restrict green, double* __restrict blue,
                     const double* __restrict l, const double* __restrict a,
                     const double* __restrict b, int w, Convert convert) {
    for (int c = 0; c < w; ++c) {
        const LinearRgb lin = convert(Lab{l[c], a[c], b[c]});
        red[c] = lin.r, green[c] = lin.g, blue[c] = lin.b;
    }
}

// Lab and OKLab with the lightness held. Their first step is a sum of a term
// of a (with L) and a term of b, each along one axis: Lab's XYZ D65 is
// (M0 X(a) + M1 Y) + M2 Z(b) through the Bradford matrix, OKLab's LMS is
// (M0 L + M1 a) + M2 b. The two terms are made once per column and once per
// row, so that a pixel adds them and finishes the conversion; the sums are
// the very ones the whole conversion makes, so the results are the same.
bool SeparablePlane(const RenderJob& job, const ChannelTriple& held, DibPixel* image,
                    bool topDown, std::uint8_t* outside, const FillCheck& check) {
    const ColorModel m = job.model;
    const int w = job.width, h = job.height;
    const int hc = job.channels.horizontal;
    const bool ok = m == kModelOklab;
    Axis across, up;
    RowBuffers buffers;
    if (!across.Make(m, hc, w) || !up.Make(m, job.channels.vertical, h) || !buffers.Make(w))
        return false;
    const ChannelRange* ranges = PerceptualRanges(m);
    const double l = held[0] * ranges[0].span + ranges[0].low;
    const double fy = pm::LabFy(l);
    const double y = pm::LabY(l, fy) * pm::kD50White[1];
    // The terms of a value v of channel 1 (a) or 2 (b).
    auto terms = [&](int channel, double v, double out[3]) {
        if (ok) {
            for (int k = 0; k < 3; ++k)
                out[k] = channel == 1 ? pm::kOklabToLms[k][0] * l + pm::kOklabToLms[k][1] * v
                                      : pm::kOklabToLms[k][2] * v;
        } else if (channel == 1) {
            const double x = pm::LabFInverse(v / 500.0 + fy) * pm::kD50White[0];
            for (int k = 0; k < 3; ++k)
                out[k] = pm::kD50ToD65[k][0] * x + pm::kD50ToD65[k][1] * y;
        } else {
            const double z = pm::LabFInverse(fy - v / 200.0) * pm::kD50White[2];
            for (int k = 0; k < 3; ++k)
                out[k] = pm::kD50ToD65[k][2] * z;
        }
    };
    for (int c = 0; c < w; ++c) {
        double t[3];
        terms(hc, across.value[c], t);
        for (int k = 0; k < 3; ++k)
            buffers.term[k][c] = t[k];
    }
    const pm::ByteTables& tables = pm::Tables();
    const double* t0 = buffers.term[0];
    const double* t1 = buffers.term[1];
    const double* t2 = buffers.term[2];
    double* red = buffers.red;
    double* green = buffers.green;
    double* blue = buffers.blue;
    for (int r = 0; r < h; ++r) {
        if (!Passes(check, RenderCheckpoint::C))
            return false;
        double u[3];
        terms(job.channels.vertical, up.value[r], u);
        if (ok)
            ToLinearRow(red, green, blue, t0, t1, t2, u, w, pm::OklabLmsToLinear);
        else
            ToLinearRow(red, green, blue, t0, t1, t2, u, w, pm::XyzD65ToLinear);
        DibPixel* row = image ? image + std::size_t(topDown ? h - 1 - r : r) * w : nullptr;
        FinishRow(tables, red, green, blue, w, row, outside + std::size_t(r) * w);
    }
    return true;
}

// The perceptual plane: every pixel converted on its own.
bool PerceptualPlane(const RenderJob& job, const ChannelTriple& held, DibPixel* image,
                     bool topDown, std::uint8_t* outside, const FillCheck& check) {
    const ColorModel m = job.model;
    const int w = job.width, h = job.height;
    const int hc = job.channels.horizontal, vc = job.channels.vertical, sc = job.channels.strip;
    const bool polar = m == kModelLch || m == kModelOklch;
    const bool ok = m == kModelOklab || m == kModelOklch;
    if (!polar && sc == 0)
        return SeparablePlane(job, held, image, topDown, outside, check);
    Axis across, up;
    RowBuffers buffers;
    if (!across.Make(m, hc, w) || !up.Make(m, vc, h) || !buffers.Make(w))
        return false;
    const ChannelRange& heldRange = PerceptualRanges(m)[sc];
    const double heldValue = held[sc] * heldRange.span + heldRange.low;
    const double heldRadians = heldValue * kRadiansPerDegree;
    const double heldCos = std::cos(heldRadians), heldSin = std::sin(heldRadians);
    const pm::ByteTables& tables = pm::Tables();
    double* red = buffers.red;
    double* green = buffers.green;
    double* blue = buffers.blue;
    // The row's Lab-form values (L, a, b) go into the term buffers.
    double* lv = buffers.term[0];
    double* av = buffers.term[1];
    double* bv = buffers.term[2];
    for (int r = 0; r < h; ++r) {
        if (!Passes(check, RenderCheckpoint::C))
            return false;
        double v[3];
        v[sc] = heldValue;
        v[vc] = up.value[r];
        for (int c = 0; c < w; ++c) {
            v[hc] = across.value[c];
            if (!polar) {
                lv[c] = v[0], av[c] = v[1], bv[c] = v[2];
                continue;
            }
            double cosine = heldCos, sine = heldSin;
            if (hc == 2)
                cosine = across.cosine[c], sine = across.sine[c];
            else if (vc == 2)
                cosine = up.cosine[r], sine = up.sine[r];
            const double chroma = v[1] > 0.0 ? v[1] : 0.0;
            lv[c] = v[0], av[c] = chroma * cosine, bv[c] = chroma * sine;
        }
        if (ok)
            TriplesToLinear(red, green, blue, lv, av, bv, w, pm::OklabLinear);
        else
            TriplesToLinear(red, green, blue, lv, av, bv, w, pm::LabLinear);
        DibPixel* row = image ? image + std::size_t(topDown ? h - 1 - r : r) * w : nullptr;
        FinishRow(tables, red, green, blue, w, row, outside + std::size_t(r) * w);
    }
    return true;
}

// RGB, CMY and CMYK: each channel of their unclamped RGB is a function of
// the same channel of the triple alone.
bool ChannelwiseModel(ColorModel m) {
    return m == kModelRgb || m == kModelCmy || m == kModelCmyk;
}

// Whether channel k of a channelwise model's unclamped RGB lies inside 0..1
// (with the round-off InSrgbGamut allows) when the triple's channel k is v.
bool ChannelInside(ColorModel m, ChannelTriple t, int k, double v) {
    t[k] = v;
    const UnclampedRgb c = ModelToUnclampedRgb(t, m);
    const double x = k == 0 ? c.r : k == 1 ? c.g : c.b;
    return x >= -kGamutEpsilon && x <= 1.0 + kGamutEpsilon;
}

// The gamut flags of a channelwise model's plane: a pixel is inside when its
// column's value, its row's value and the held value each are, so a row's
// flags are the columns' or all set.
bool ChannelwiseFlags(const RenderJob& job, const ChannelTriple& held, std::uint8_t* outside,
                      const FillCheck& check) {
    const ColorModel m = job.model;
    const int w = job.width, h = job.height;
    const int hc = job.channels.horizontal, vc = job.channels.vertical, sc = job.channels.strip;
    std::unique_ptr<std::uint8_t[]> columns(new (std::nothrow) std::uint8_t[std::size_t(w)]);
    if (!columns)
        return false;
    for (int c = 0; c < w; ++c)
        columns[c] = ChannelInside(m, held, hc, PixelValue(c, w)) ? 0 : 1;
    const bool heldInside = ChannelInside(m, held, sc, held[sc]);
    for (int r = 0; r < h; ++r) {
        if (!Passes(check, RenderCheckpoint::C))
            return false;
        std::uint8_t* flags = outside + std::size_t(r) * w;
        if (heldInside && ChannelInside(m, held, vc, PixelValue(r, h)))
            std::memcpy(flags, columns.get(), std::size_t(w));
        else
            std::memset(flags, 1, std::size_t(w));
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
    if (!image && ChannelwiseModel(job.model))
        return ChannelwiseFlags(job, held, outside, check);
    const int w = job.width, h = job.height;
    ChannelTriple t = held;
    if (!image) {
        const std::unique_ptr<double[]> across = Doubles(std::size_t(w));
        if (!across)
            return false;
        for (int c = 0; c < w; ++c)
            across[c] = PixelValue(c, w);
        for (int r = 0; r < h; ++r) {
            if (!Passes(check, RenderCheckpoint::C))
                return false;
            t[job.channels.vertical] = PixelValue(r, h);
            ModelRowOutsideGamut(t, job.model, job.channels.horizontal, across.get(), w,
                                 outside + std::size_t(r) * w);
        }
        return true;
    }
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

namespace {

// Whether any of n flags is set, eight at a time.
bool AnySet(const std::uint8_t* flags, int n) {
    int i = 0;
    std::uint64_t any = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, flags + i, sizeof word);
        any |= word;
    }
    for (; i < n; ++i)
        any |= flags[i];
    return any != 0;
}

// One out-of-gamut pixel: the edge line, or the checker at (x, y).
void MarkPixel(DibPixel& p, bool edge, int x, int y) {
    if (edge) {
        const unsigned red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        const unsigned luma = (2 * red + 5 * green + blue) / 8;
        p = (p & 0xFF000000u) | (luma >= 128 ? 0x000000u : 0xFFFFFFu);
    } else if (((x >> 1) + (y >> 1)) & 1) {
        p = (p & 0xFF000000u) | kGamutCheckerGrey;
    }
}

} // namespace

void MarkGamut(DibPixel* image, int width, int height, bool topDown, const std::uint8_t* outside,
               bool perRow) {
    for (int y = 0; y < height; ++y) {
        DibPixel* row = image + std::size_t(topDown ? height - 1 - y : y) * width;
        if (perRow) {
            // A strip row is all out or all in: only the rows above and below
            // can make its pixels the edge.
            if (!outside[y])
                continue;
            const bool edge = (y > 0 && !outside[y - 1]) || (y + 1 < height && !outside[y + 1]);
            for (int x = 0; x < width; ++x)
                MarkPixel(row[x], edge, x, y);
            continue;
        }
        const std::uint8_t* flags = outside + std::size_t(y) * width;
        if (!AnySet(flags, width))
            continue; // most rows of most planes
        const std::uint8_t* below = y > 0 ? flags - width : nullptr;
        const std::uint8_t* above = y + 1 < height ? flags + width : nullptr;
        for (int x = 0; x < width; ++x) {
            if (!flags[x])
                continue;
            const bool edge = (x > 0 && !flags[x - 1]) || (x + 1 < width && !flags[x + 1]) ||
                              (below && !below[x]) || (above && !above[x]);
            MarkPixel(row[x], edge, x, y);
        }
    }
}

} // namespace render_detail
