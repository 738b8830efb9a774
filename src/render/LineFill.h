// Filling one line of an image (a row of the plane, or a sample column)
// from its 36 samples: each sample written at its position, the pixels
// between two positions interpolated in 16.16 fixed point exactly as
// InterpolateRun does. Internal to render jobs.
//
// Speed comes from two things. A run of n steps writes, for each channel,
// start + floor(m * trunc(d * 65536 / n) / 65536) at step m, where d is the
// channel's end minus its start: for a given n these offsets depend on d
// alone, so short runs read them from a table per run length instead of
// dividing and multiplying. And a short run writes a whole block of pixels
// past its end; whatever lands beyond the run is written again by the runs
// and samples that follow, so a line may write up to kLineOvershoot pixels
// past its last pixel and the buffer must have room for them.
#pragma once

#include "models/ColorModels.h"

#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

// The fill below is compiled once for each vector width the processor may
// offer (FillKernels.h picks one at run time). Each build of it lives in an
// inline namespace of its own, so that the copies made for wider
// instructions never stand in for the others at link time.
#ifndef TINTARA_FILL_ISA
#define TINTARA_FILL_ISA isa_default
#endif

namespace render_detail {

inline constexpr int kLineSamples = 36;
// Pixels a line fill may write after the line's last pixel.
inline constexpr int kLineOvershoot = 16;
// Runs of up to this many steps use the offset tables.
inline constexpr int kMaxTableRun = kLineOvershoot + 1;

// trunc(d * 65536 / n) for |d| <= 255 and 1 <= n <= 65536, as
// (|d| * multiplier) >> shift. With s = 8 + ceil(log2 n) and
// multiplier = floor(2^(16 + s) / n) + 1 the error term stays below 1 / n,
// less than the distance from any non-integral quotient to the next integer,
// so the floor is exact.
struct RunDivisor {
    std::uint64_t multiplier = 0;
    int shift = 0;
};
RunDivisor MakeRunDivisor(int n);

inline namespace TINTARA_FILL_ISA {
inline int RunDelta(int difference, const RunDivisor& d) {
    const std::uint64_t magnitude = std::uint64_t(difference < 0 ? -difference : difference);
    const int q = int((magnitude * d.multiplier) >> d.shift);
    return difference < 0 ? -q : q;
}
} // namespace TINTARA_FILL_ISA

// For 2 <= n <= kMaxTableRun: three blocks of 511 rows, for blue, green and
// red, kTableChannel entries apart. Row d + 255 of a block holds, as int32,
// the offsets of steps m = 1..16 for the difference d = -255..255, shifted
// into the channel's place in a pixel (by 0, 8 and 16 bits), so that a
// step's pixel is the start pixel plus one entry of each block.
inline constexpr int kTableChannel = 511 * 16;
const std::int32_t* RunOffsetTable(int n);

// How the 36 samples lie along a line of `length` pixels and how each run
// between neighbouring positions is filled. Shared by every line of a pass.
struct LinePlan {
    struct Run {
        int steps = 0;                       // pos[k] - pos[k - 1]
        const std::int32_t* table = nullptr; // offsets for short runs
        RunDivisor divisor;                  // exact arithmetic for long runs
    };
    int pos[kLineSamples];
    Run run[kLineSamples]; // run[k] goes from pos[k - 1] to pos[k], k = 1..35
    explicit LinePlan(int length);
};

inline namespace TINTARA_FILL_ISA {

// Pixels one step of the fill writes at once: 8 with AVX2, 4 with SSE2, 1
// without vector instructions. The widest the translation unit is built for
// is the default.
#if defined(__AVX2__)
inline constexpr int kDefaultFillWidth = 8;
#elif defined(__SSE2__)
inline constexpr int kDefaultFillWidth = 4;
#else
inline constexpr int kDefaultFillWidth = 1;
#endif

// Writes out[1 .. steps - 1] of a short run from s (at out[0]) by its
// table rows tb, tg and tr (the offsets of each step for the run's blue,
// green and red differences, already shifted into place); the vector widths
// write the whole row, up to out[16].
// Every channel of every step lands in 0..255, so adding the three
// offsets to the whole start pixel gives the finished pixel, bits 24..31
// included.
template <int W>
[[gnu::always_inline]] inline void FillTableRun(DibPixel* out, DibPixel s, int steps,
                                                const std::int32_t* tb, const std::int32_t* tg,
                                                const std::int32_t* tr) {
    if constexpr (W == 1) {
        for (int m = 1; m < steps; ++m)
            out[m] = s + DibPixel(tb[m - 1]) + DibPixel(tg[m - 1]) + DibPixel(tr[m - 1]);
    }
#if defined(__AVX2__)
    else if constexpr (W == 8) {
        // Always the whole table row: two blocks, whatever the steps.
        const __m256i start = _mm256_set1_epi32(int(s));
        for (int q = 0; q < 2; ++q) {
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tb + 8 * q));
            const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tg + 8 * q));
            const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tr + 8 * q));
            const __m256i v = _mm256_add_epi32(_mm256_add_epi32(start, b), _mm256_add_epi32(g, r));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 1 + 8 * q), v);
        }
    }
#endif
#if defined(__SSE2__)
    else if constexpr (W == 4) {
        // Always the whole table row: four blocks, whatever the steps.
        const __m128i start = _mm_set1_epi32(int(s));
        for (int q = 0; q < 4; ++q) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tb + 4 * q));
            const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tg + 4 * q));
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tr + 4 * q));
            const __m128i v = _mm_add_epi32(_mm_add_epi32(start, b), _mm_add_epi32(g, r));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 1 + 4 * q), v);
        }
    }
#endif
}

// Writes out[1 .. steps - 1] for a run from s (at out[0]) to e (at
// out[steps]). Long runs write exactly those pixels; short ones may write
// whole blocks, up to out[16]. W is the vector width (1, 4 or 8 pixels).
template <int W>
[[gnu::always_inline]] inline void FillRun(DibPixel* out, DibPixel s, DibPixel e,
                                           const LinePlan::Run& run) {
    static_assert(W == 1 || (W == 4 && kDefaultFillWidth >= 4) ||
                  (W == 8 && kDefaultFillWidth >= 8));
    const int steps = run.steps;
    if (steps < 2)
        return;
    const int db = int(e & 0xFF) - int(s & 0xFF);
    const int dg = int((e >> 8) & 0xFF) - int((s >> 8) & 0xFF);
    const int dr = int((e >> 16) & 0xFF) - int((s >> 16) & 0xFF);
    if (run.table) {
        FillTableRun<W>(out, s, steps, run.table + (db + 255) * 16,
                        run.table + kTableChannel + (dg + 255) * 16,
                        run.table + 2 * kTableChannel + (dr + 255) * 16);
        return;
    }
    const int deltaB = RunDelta(db, run.divisor);
    const int deltaG = RunDelta(dg, run.divisor);
    const int deltaR = RunDelta(dr, run.divisor);
    const int startB = int(s & 0xFF), startG = int((s >> 8) & 0xFF), startR = int((s >> 16) & 0xFF);
    const std::uint32_t high = s & 0xFF000000u;
    // Every accumulator stays between its start and end (the truncated delta
    // never overshoots), so it lies in 0 .. 255 << 16 and the channel bytes
    // can be cut out of it with plain shifts and masks.
    int m = 1;
#if defined(__AVX2__)
    if constexpr (W == 8) {
        const __m256i greenMask = _mm256_set1_epi32(0xFF00), redMask = _mm256_set1_epi32(0xFF0000);
        const __m256i highBits = _mm256_set1_epi32(int(high));
        const __m256i ramp = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8);
        auto lanes = [&](int start, int delta) {
            return _mm256_add_epi32(_mm256_set1_epi32(start << 16),
                                    _mm256_mullo_epi32(ramp, _mm256_set1_epi32(delta)));
        };
        __m256i b = lanes(startB, deltaB), g = lanes(startG, deltaG), r = lanes(startR, deltaR);
        const __m256i stepB = _mm256_set1_epi32(8 * deltaB), stepG = _mm256_set1_epi32(8 * deltaG),
                      stepR = _mm256_set1_epi32(8 * deltaR);
        for (; m + 8 <= steps; m += 8) {
            const __m256i v = _mm256_or_si256(
                _mm256_or_si256(_mm256_srli_epi32(b, 16),
                                _mm256_and_si256(_mm256_srli_epi32(g, 8), greenMask)),
                _mm256_or_si256(_mm256_and_si256(r, redMask), highBits));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + m), v);
            b = _mm256_add_epi32(b, stepB);
            g = _mm256_add_epi32(g, stepG);
            r = _mm256_add_epi32(r, stepR);
        }
    }
#endif
#if defined(__SSE2__)
    if constexpr (W >= 4) {
        const __m128i greenMask = _mm_set1_epi32(0xFF00), redMask = _mm_set1_epi32(0xFF0000);
        const __m128i highBits = _mm_set1_epi32(int(high));
        auto lanes = [](int start, int first, int delta) {
            return _mm_setr_epi32(
                (start << 16) + first * delta, (start << 16) + (first + 1) * delta,
                (start << 16) + (first + 2) * delta, (start << 16) + (first + 3) * delta);
        };
        __m128i b = lanes(startB, m, deltaB), g = lanes(startG, m, deltaG),
                r = lanes(startR, m, deltaR);
        const __m128i stepB = _mm_set1_epi32(4 * deltaB), stepG = _mm_set1_epi32(4 * deltaG),
                      stepR = _mm_set1_epi32(4 * deltaR);
        for (; m + 4 <= steps; m += 4) {
            const __m128i v = _mm_or_si128(
                _mm_or_si128(_mm_srli_epi32(b, 16), _mm_and_si128(_mm_srli_epi32(g, 8), greenMask)),
                _mm_or_si128(_mm_and_si128(r, redMask), highBits));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + m), v);
            b = _mm_add_epi32(b, stepB);
            g = _mm_add_epi32(g, stepG);
            r = _mm_add_epi32(r, stepR);
        }
    }
#endif
    for (; m < steps; ++m) {
        const int accB = (startB << 16) + m * deltaB, accG = (startG << 16) + m * deltaG,
                  accR = (startR << 16) + m * deltaR;
        out[m] = std::uint32_t(accB >> 16) | (std::uint32_t(accG >> 8) & 0xFF00u) |
                 (std::uint32_t(accR) & 0xFF0000u) | high;
    }
}

// Fills line[pos[0] .. pos[35]] from the samples value(0) .. value(35) as
// the job procedures do: sample 0, then for k = 1..35 the run from sample
// k - 1 to sample k and sample k itself (a later sample at the same position
// replaces an earlier one). afterRun() is called after runs 1..34; when it
// returns false the fill stops there and FillLine returns false.
template <int W = kDefaultFillWidth, typename Value, typename AfterRun>
bool FillLine(DibPixel* line, const LinePlan& plan, Value&& value, AfterRun&& afterRun) {
    DibPixel previous = value(0);
    line[plan.pos[0]] = previous;
    for (int k = 1; k < kLineSamples; ++k) {
        const DibPixel current = value(k);
        FillRun<W>(line + plan.pos[k - 1], previous, current, plan.run[k]);
        line[plan.pos[k]] = current;
        previous = current;
        if (k < kLineSamples - 1 && !afterRun())
            return false;
    }
    return true;
}

// Room FillLineFrom needs in its array of values: 36 and what its last
// block of runs reads past them (unused).
inline constexpr int kLineValues = kLineSamples + 8;

// The same as FillLine for 36 values already in an array of kLineValues,
// faster for lines of short runs: the table rows of every run are found in
// one pass before any pixel is written.
template <int W = kDefaultFillWidth, typename AfterRun>
bool FillLineFrom(DibPixel* line, const LinePlan& plan, const DibPixel* values,
                  AfterRun&& afterRun) {
    // Offset of the table row of each run's difference, per channel, for
    // runs k = 1..35 at index k - 1 (and a few more slots for whole blocks).
    alignas(32) std::int32_t rowB[kLineSamples + 4], rowG[kLineSamples + 4], rowR[kLineSamples + 4];
    int k0 = 0;
#if defined(__AVX2__)
    if constexpr (W == 8) {
        // values has room for the last block's reads (see kLineValues).
        const __m256i byteMask = _mm256_set1_epi32(0xFF), bias = _mm256_set1_epi32(255);
        auto row = [&](__m256i s, __m256i e, int shift) {
            const __m256i d =
                _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(e, shift), byteMask),
                                 _mm256_and_si256(_mm256_srli_epi32(s, shift), byteMask));
            return _mm256_slli_epi32(_mm256_add_epi32(d, bias), 4);
        };
        for (; k0 < kLineSamples - 1; k0 += 8) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + k0));
            const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + k0 + 1));
            _mm256_store_si256(reinterpret_cast<__m256i*>(rowB + k0), row(s, e, 0));
            _mm256_store_si256(reinterpret_cast<__m256i*>(rowG + k0), row(s, e, 8));
            _mm256_store_si256(reinterpret_cast<__m256i*>(rowR + k0), row(s, e, 16));
        }
    }
#endif
    for (; k0 < kLineSamples - 1; ++k0) {
        const DibPixel s = values[k0], e = values[k0 + 1];
        rowB[k0] = (int(e & 0xFF) - int(s & 0xFF) + 255) * 16;
        rowG[k0] = (int((e >> 8) & 0xFF) - int((s >> 8) & 0xFF) + 255) * 16;
        rowR[k0] = (int((e >> 16) & 0xFF) - int((s >> 16) & 0xFF) + 255) * 16;
    }
    line[plan.pos[0]] = values[0];
    for (int k = 1; k < kLineSamples; ++k) {
        const LinePlan::Run& run = plan.run[k];
        DibPixel* out = line + plan.pos[k - 1];
        const DibPixel s = values[k - 1];
        if (run.steps >= 2 && run.table) {
            const std::int32_t* tb = run.table + rowB[k - 1];
            const std::int32_t* tg = run.table + kTableChannel + rowG[k - 1];
            const std::int32_t* tr = run.table + 2 * kTableChannel + rowR[k - 1];
            FillTableRun<W>(out, s, run.steps, tb, tg, tr);
        } else {
            FillRun<W>(out, s, values[k], run);
        }
        line[plan.pos[k]] = values[k];
        if (k < kLineSamples - 1 && !afterRun())
            return false;
    }
    return true;
}

} // namespace TINTARA_FILL_ISA
} // namespace render_detail
