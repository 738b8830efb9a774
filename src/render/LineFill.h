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

#if defined(__SSE2__)
#include <emmintrin.h>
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

inline int RunDelta(int difference, const RunDivisor& d) {
    const std::uint64_t magnitude = std::uint64_t(difference < 0 ? -difference : difference);
    const int q = int((magnitude * d.multiplier) >> d.shift);
    return difference < 0 ? -q : q;
}

// For 2 <= n <= kMaxTableRun: 511 rows, one per difference d = -255..255
// (row d + 255), each holding the offsets of steps m = 1..16 as int32.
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

// Writes out[1 .. steps - 1] for a run from s (at out[0]) to e (at
// out[steps]). Long runs write exactly those pixels; short ones write whole
// blocks of four, up to out[16].
[[gnu::always_inline]] inline void FillRun(DibPixel* out, DibPixel s, DibPixel e,
                                           const LinePlan::Run& run) {
    const int steps = run.steps;
    if (steps < 2)
        return;
    const int db = int(e & 0xFF) - int(s & 0xFF);
    const int dg = int((e >> 8) & 0xFF) - int((s >> 8) & 0xFF);
    const int dr = int((e >> 16) & 0xFF) - int((s >> 16) & 0xFF);
    if (run.table) {
        // Every channel of every step lands in 0..255, so adding the three
        // offsets, shifted into place, to the whole start pixel gives the
        // finished pixel, bits 24..31 included.
        const std::int32_t* tb = run.table + (db + 255) * 16;
        const std::int32_t* tg = run.table + (dg + 255) * 16;
        const std::int32_t* tr = run.table + (dr + 255) * 16;
#if defined(__SSE2__)
        const __m128i start = _mm_set1_epi32(int(s));
        const int groups = (steps + 2) / 4; // ceil((steps - 1) / 4)
        for (int q = 0; q < groups; ++q) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tb + 4 * q));
            const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tg + 4 * q));
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tr + 4 * q));
            const __m128i v =
                _mm_add_epi32(_mm_add_epi32(start, b),
                              _mm_add_epi32(_mm_slli_epi32(g, 8), _mm_slli_epi32(r, 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 1 + 4 * q), v);
        }
#else
        for (int m = 1; m < steps; ++m)
            out[m] =
                s + DibPixel(tb[m - 1]) + (DibPixel(tg[m - 1]) << 8) + (DibPixel(tr[m - 1]) << 16);
#endif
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
#if defined(__SSE2__)
    const __m128i greenMask = _mm_set1_epi32(0xFF00), redMask = _mm_set1_epi32(0xFF0000);
    const __m128i highBits = _mm_set1_epi32(int(high));
    auto lanes = [](int start, int first, int delta) {
        return _mm_setr_epi32((start << 16) + first * delta, (start << 16) + (first + 1) * delta,
                              (start << 16) + (first + 2) * delta,
                              (start << 16) + (first + 3) * delta);
    };
    __m128i b = lanes(startB, 1, deltaB), g = lanes(startG, 1, deltaG),
            r = lanes(startR, 1, deltaR);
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
template <typename Value, typename AfterRun>
bool FillLine(DibPixel* line, const LinePlan& plan, Value&& value, AfterRun&& afterRun) {
    DibPixel previous = value(0);
    line[plan.pos[0]] = previous;
    for (int k = 1; k < kLineSamples; ++k) {
        const DibPixel current = value(k);
        FillRun(line + plan.pos[k - 1], previous, current, plan.run[k]);
        line[plan.pos[k]] = current;
        previous = current;
        if (k < kLineSamples - 1 && !afterRun())
            return false;
    }
    return true;
}

} // namespace render_detail
