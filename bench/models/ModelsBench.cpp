// Both conversions for every model. The counter per_call is the CPU time of
// one call (printed as, say, "12.3ns"; take the median of the repetitions).
// Each iteration converts a batch of varied inputs so that nothing folds into
// a constant. The floor, BM_Floor, runs the same loop with the cheapest work
// in place of a conversion: the part of each figure that is loop and memory,
// not arithmetic.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "models/ColorModels.h"

namespace {

constexpr int kBatch = 1024;

// A fixed pseudo-random sequence: the same inputs on every run.
std::uint32_t Next(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state;
}

const std::array<ChannelTriple, kBatch>& Triples() {
    static const std::array<ChannelTriple, kBatch> triples = [] {
        std::array<ChannelTriple, kBatch> t{};
        std::uint32_t s = 12345;
        for (ChannelTriple& c : t) {
            for (int i = 0; i < 3; ++i) {
                c[i] = (Next(s) >> 8) * (1.0 / 16777215.0);
            }
        }
        return t;
    }();
    return triples;
}

const std::array<PackedColor, kBatch>& Colours() {
    static const std::array<PackedColor, kBatch> colours = [] {
        std::array<PackedColor, kBatch> c{};
        std::uint32_t s = 67890;
        for (PackedColor& p : c) {
            p = Next(s) >> 8;
        }
        return c;
    }();
    return colours;
}

void PerCall(benchmark::State& state) {
    state.counters["per_call"] = benchmark::Counter(
        kBatch, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(g_modelTabText[state.range(0)]);
}

void BM_Floor(benchmark::State& state) {
    const auto& colours = Colours();
    for (auto _ : state) {
        for (PackedColor c : colours) {
            std::uint32_t swapped = SwapRedBlue(c);
            benchmark::DoNotOptimize(swapped);
        }
    }
    state.counters["per_call"] = benchmark::Counter(
        kBatch, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Floor);

void BM_ModelToRgb(benchmark::State& state) {
    const auto model = static_cast<ColorModel>(state.range(0));
    const auto& triples = Triples();
    for (auto _ : state) {
        for (const ChannelTriple& t : triples) {
            DibPixel p = 0;
            ModelToRgb(t, &p, model);
            benchmark::DoNotOptimize(p);
        }
    }
    PerCall(state);
}
BENCHMARK(BM_ModelToRgb)->DenseRange(0, kModelCount - 1)->ArgName("model");

void BM_RgbToModel(benchmark::State& state) {
    const auto model = static_cast<ColorModel>(state.range(0));
    const bool withBlack = model == kModelCmyk;
    const auto& colours = Colours();
    for (auto _ : state) {
        for (PackedColor c : colours) {
            ChannelValues v;
            RgbToModel(c, &v, model, withBlack);
            benchmark::DoNotOptimize(v);
        }
    }
    PerCall(state);
}
BENCHMARK(BM_RgbToModel)->DenseRange(0, kModelCount - 1)->ArgName("model");

} // namespace
