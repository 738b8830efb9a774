// The perceptual models both ways and the colour code reader. per_call is the
// CPU time of one call, as in ModelsBench.cpp; BM_Floor there is the loop's
// own cost.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "models/ColorCode.h"
#include "models/Perceptual.h"

namespace {

// Conversions per iteration in the two model benchmarks; PerCall gets the same number to divide
// by.
constexpr int kBatch = 1024;

// The state wraps modulo 2^32, which unsigned arithmetic defines. The low bits of such a generator
// repeat after short periods, so callers drop the lowest eight.
std::uint32_t Next(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state;
}

const std::array<PackedColor, kBatch>& Colours() {
    // Built at the first call and kept. The benchmarks fetch the reference before their loop, so
    // the filling is not timed.
    static const std::array<PackedColor, kBatch> colours = [] {
        std::array<PackedColor, kBatch> c{};
        std::uint32_t s = 24680;
        for (PackedColor& p : c) {
            p = Next(s) >> 8;
        }
        return c;
    }();
    return colours;
}

// The position here is the benchmark argument. kModelNames and the rows of lo and hi in Values
// follow the same order, so change them together.
constexpr PerceptualModel kModels[] = {PerceptualModel::kLab, PerceptualModel::kLch,
                                       PerceptualModel::kOklab, PerceptualModel::kOklch};
constexpr const char* kModelNames[] = {"Lab", "LCh", "OKLab", "OKLCH"};

// Values spread over each model's range, most of them outside the gamut, as a
// plane's pixels are.
const std::array<PerceptualValues, kBatch>& Values(int model) {
    static const auto all = [] {
        std::array<std::array<PerceptualValues, kBatch>, 4> v{};
        // One row per model, one column per component; hi holds the matching upper ends.
        const double lo[4][3] = {{0, -128, -128}, {0, 0, 0}, {0, -0.4, -0.4}, {0, 0, 0}};
        const double hi[4][3] = {{100, 127, 127}, {100, 150, 360}, {1, 0.4, 0.4}, {1, 0.4, 360}};
        std::uint32_t s = 13579;
        for (int m = 0; m < 4; ++m) {
            for (PerceptualValues& p : v[m]) {
                for (int i = 0; i < 3; ++i) {
                    // 24 random bits over 2^24 - 1 give t from 0 to 1, both ends included. For the
                    // second Lab component, t = 0.5 gives -128 + 0.5 * 255 = -0.5.
                    const double t = (Next(s) >> 8) * (1.0 / 16777215.0);
                    p.v[i] = lo[m][i] + t * (hi[m][i] - lo[m][i]);
                }
            }
        }
        return v;
    }();
    return all[model];
}

void PerCall(benchmark::State& state, int calls) {
    // The rate multiplies calls by the iterations and divides by the time; kInvert turns that into
    // seconds per call. 1024 calls in 10.24 us show as 10 ns.
    state.counters["per_call"] = benchmark::Counter(
        calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ColorToPerceptual(benchmark::State& state) {
    const int m = int(state.range(0));
    const auto& colours = Colours();
    for (auto _ : state) {
        for (PackedColor c : colours) {
            PerceptualValues v = PerceptualFromColor(kModels[m], c);
            benchmark::DoNotOptimize(v);
        }
    }
    PerCall(state, kBatch);
    state.SetLabel(kModelNames[m]);
}
// DenseRange includes both ends, so 0 to 3 runs all four models.
BENCHMARK(BM_ColorToPerceptual)->DenseRange(0, 3)->ArgName("model");

// Values to a clamped byte colour, and the gamut test on the same linear
// values: what a plane's pixel needs.
void BM_PerceptualToColor(benchmark::State& state) {
    const int m = int(state.range(0));
    const auto& values = Values(m);
    for (auto _ : state) {
        for (const PerceptualValues& v : values) {
            const LinearRgb linear = PerceptualToLinear(kModels[m], v);
            PackedColor c = ColorFromLinear(linear);
            // The test takes the linear values, since a colour already clamped to bytes no longer
            // shows whether it was out of range.
            bool in = InSrgbGamut(linear);
            benchmark::DoNotOptimize(c);
            benchmark::DoNotOptimize(in);
        }
    }
    // One call here means the conversion to linear, the packing and the gamut test together.
    PerCall(state, kBatch);
    state.SetLabel(kModelNames[m]);
}
BENCHMARK(BM_PerceptualToColor)->DenseRange(0, 3)->ArgName("model");

constexpr std::string_view kCodes[] = {
    "#00A342",
    "00a342",
    "rgb(255, 128, 0)",
    "hsl(210 64.6% 31.4%)",
    "rebeccapurple",
    "lightgoldenrodyellow",
    "oklch(0.62796 0.25768 29.23)",
    "lab(54.29 80.8 69.89)",
};

void BM_ParseColorCode(benchmark::State& state) {
    const std::string_view code = kCodes[state.range(0)];
    for (auto _ : state) {
        ColorCodeResult r = ParseColorCode(code);
        benchmark::DoNotOptimize(r);
    }
    // Each iteration parses a single code, so there is no batch to divide by.
    PerCall(state, 1);
    state.SetLabel(std::string(code));
}
// The upper end follows the array, so a code added to kCodes gets its own run; eight entries give
// arguments 0 to 7.
BENCHMARK(BM_ParseColorCode)->DenseRange(0, std::size(kCodes) - 1)->ArgName("code");

} // namespace
