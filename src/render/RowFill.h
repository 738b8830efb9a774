// The row pass of the plane job: InterpolateRun with stride 1, with the
// division by the run length done by an exact reciprocal computed once per
// run length and the pixels written four at a time. Internal to render jobs;
// the results are those of InterpolateRun, bit for bit.
#pragma once

#include "models/ColorModels.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render_detail {

// trunc(d * 65536 / n) for |d| <= 255 and 1 <= n <= 65536, as
// (|d| * multiplier) >> shift. With s = 8 + ceil(log2 n) and
// multiplier = floor(2^(16 + s) / n) + 1 the error term stays below 1 / n,
// which is less than the distance from any non-integral quotient to the next
// integer, so the floor is exact.
struct RunDivisor {
    std::uint64_t multiplier = 0;
    int shift = 0;
};

inline RunDivisor MakeRunDivisor(int n) {
    int log2Ceil = 0;
    while ((1 << log2Ceil) < n)
        ++log2Ceil;
    RunDivisor d;
    d.shift = 8 + log2Ceil;
    d.multiplier = (std::uint64_t(1) << (16 + d.shift)) / std::uint64_t(n) + 1;
    return d;
}

inline int RunDelta(int difference, const RunDivisor& d) {
    const std::uint64_t magnitude = std::uint64_t(difference < 0 ? -difference : difference);
    const int q = int((magnitude * d.multiplier) >> d.shift);
    return difference < 0 ? -q : q;
}

// Fills row[from + 1 .. to - 1] as InterpolateRun(row, from, to, 1) does;
// divisor is MakeRunDivisor(to - from).
inline void InterpolateRowRun(DibPixel* row, int from, int to, const RunDivisor& divisor) {
    const int n = to - from;
    if (n < 2)
        return;
    const DibPixel first = row[from];
    const DibPixel last = row[to];
    const int startB = int(first & 0xFF), startG = int((first >> 8) & 0xFF),
              startR = int((first >> 16) & 0xFF);
    const int deltaB = RunDelta(int(last & 0xFF) - startB, divisor);
    const int deltaG = RunDelta(int((last >> 8) & 0xFF) - startG, divisor);
    const int deltaR = RunDelta(int((last >> 16) & 0xFF) - startR, divisor);
    const std::uint32_t high = first & 0xFF000000u;
    DibPixel* out = row + from;
    // Every accumulator stays between its start and end (the truncated delta
    // never overshoots), so it lies in 0 .. 255 << 16 and the channel bytes
    // can be cut out of it with plain shifts and masks.
#if defined(__SSE2__)
    if (n > 4) {
        const __m128i baseB = _mm_set1_epi32(startB << 16), baseG = _mm_set1_epi32(startG << 16),
                      baseR = _mm_set1_epi32(startR << 16);
        const __m128i stepB = _mm_set1_epi32(4 * deltaB), stepG = _mm_set1_epi32(4 * deltaG),
                      stepR = _mm_set1_epi32(4 * deltaR);
        const __m128i greenMask = _mm_set1_epi32(0xFF00), redMask = _mm_set1_epi32(0xFF0000);
        const __m128i highBits = _mm_set1_epi32(int(high));
        auto lanes = [](int m, int delta) {
            return _mm_setr_epi32(m * delta, (m + 1) * delta, (m + 2) * delta, (m + 3) * delta);
        };
        auto pack = [&](__m128i b, __m128i g, __m128i r) {
            return _mm_or_si128(
                _mm_or_si128(_mm_srli_epi32(b, 16), _mm_and_si128(_mm_srli_epi32(g, 8), greenMask)),
                _mm_or_si128(_mm_and_si128(r, redMask), highBits));
        };
        __m128i b = _mm_add_epi32(baseB, lanes(1, deltaB));
        __m128i g = _mm_add_epi32(baseG, lanes(1, deltaG));
        __m128i r = _mm_add_epi32(baseR, lanes(1, deltaR));
        int m = 1;
        for (; m + 4 <= n; m += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + m), pack(b, g, r));
            b = _mm_add_epi32(b, stepB);
            g = _mm_add_epi32(g, stepG);
            r = _mm_add_epi32(r, stepR);
        }
        if (m < n) {
            // The last four pixels before `to`, overlapping ones already
            // written with the same values.
            const int last4 = n - 4;
            b = _mm_add_epi32(baseB, lanes(last4, deltaB));
            g = _mm_add_epi32(baseG, lanes(last4, deltaG));
            r = _mm_add_epi32(baseR, lanes(last4, deltaR));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + last4), pack(b, g, r));
        }
        return;
    }
#endif
    int accB = startB << 16, accG = startG << 16, accR = startR << 16;
    for (int m = 1; m < n; ++m) {
        accB += deltaB;
        accG += deltaG;
        accR += deltaR;
        out[m] = std::uint32_t(accB >> 16) | (std::uint32_t(accG >> 8) & 0xFF00u) |
                 (std::uint32_t(accR) & 0xFF0000u) | high;
    }
}

} // namespace render_detail
