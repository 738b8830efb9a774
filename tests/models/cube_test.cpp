// Properties over the 24-bit colour cube, one test per model so that the
// sweeps spread over the test shards that ctest runs side by side.
//
// The plain build checks the range of RgbToModel on every colour of the cube
// and the round trip on every seventh (about 2.4 million colours, every
// model), and the perceptual tabs' exact round trip on every colour. Under the address and undefined-behaviour
// sanitizers the same sweep takes about thirty, so sanitizer builds step
// through the cube with larger strides (about two seconds). Every stride is
// odd, so each byte value still appears in every channel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "models/ColorModels.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TINTARA_MODELS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(undefined_behavior_sanitizer)
#define TINTARA_MODELS_SANITIZED 1
#endif
#endif

namespace {

constexpr std::uint32_t kCubeSize = 1u << 24;
#ifdef TINTARA_MODELS_SANITIZED
constexpr std::uint32_t kRangeStride = 13;
constexpr std::uint32_t kRoundTripStride = 61;
#else
constexpr std::uint32_t kRangeStride = 1;
constexpr std::uint32_t kRoundTripStride = 7;
#endif

int Channel(std::uint32_t c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

// Every value RgbToModel writes lies in 0..1 (and is never a negative zero,
// which a read-out would print as "-0.0000"). HRT's theta, an angle, never
// reaches the full turn: that angle is written as 0.
class ColourCubeModel : public ::testing::TestWithParam<ColorModel> {};

TEST_P(ColourCubeModel, EveryValueLiesInTheUnitRange) {
    const ColorModel m = GetParam();
    std::uint64_t failures = 0;
    for (std::uint32_t c = 0; c < kCubeSize; c += kRangeStride) {
        {
            ChannelValues v;
            RgbToModel(c, &v, m, false);
            for (int i = 0; i < 3; ++i) {
                const bool fullTurn = m == kModelHrt && i == 2 && v[i] == 1.0;
                if (!(v[i] >= 0.0 && v[i] <= 1.0) || std::signbit(v[i]) || fullTurn) {
                    if (++failures <= 10) {
                        ADD_FAILURE() << "colour " << std::hex << c << std::dec << " model " << m
                                      << " value " << i << " = " << v[i];
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0u);
}

// Under-colour removal: black is the smallest ink, at least one ink drops to
// zero, and the four values give the colour back.
TEST(ColourCube, CmykWithBlackRebuildsTheColour) {
    std::uint64_t failures = 0;
    for (std::uint32_t c = 0; c < kCubeSize; c += kRangeStride) {
        ChannelValues v;
        RgbToModel(c, &v, kModelCmyk, true);
        bool ok = v[3] >= 0.0 && v[3] <= 1.0 && std::fmin(v[0], std::fmin(v[1], v[2])) == 0.0;
        for (int i = 0; i < 3; ++i) {
            const double ink = v[i] * (1.0 - v[3]) + v[3];
            const double component = Channel(c, 8 * i) * 0.00392156862745098;
            ok = ok && std::fabs((1.0 - ink) - component) < 1e-9;
        }
        if (!ok && ++failures <= 10) {
            ADD_FAILURE() << "colour " << std::hex << c << std::dec << ": " << v[0] << ", " << v[1]
                          << ", " << v[2] << ", " << v[3];
        }
    }
    EXPECT_EQ(failures, 0u);
}

// Converting a colour into any model and back gives the colour, or one less
// in a channel where the truncation of the last step drops a bit. It never
// gives more, and it never strays further.
TEST_P(ColourCubeModel, RoundTripLosesAtMostOneByTruncation) {
    const ColorModel m = GetParam();
    {
        std::uint64_t failures = 0;
        for (std::uint32_t c = 0; c < kCubeSize; c += kRoundTripStride) {
            ChannelTriple t;
            RgbToModel(c, &t, m);
            DibPixel p = 0xFFFFFFFFu;
            ModelToRgb(t, &p, m);
            const PackedColor back = SwapRedBlue(p);
            bool ok = (p >> 24) == 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int loss = Channel(c, shift) - Channel(back, shift);
                ok = ok && (loss == 0 || loss == 1);
            }
            if (!ok && ++failures <= 10) {
                ADD_FAILURE() << "model " << m << ": " << std::hex << c << " came back as " << back;
            }
        }
        EXPECT_EQ(failures, 0u) << "model " << m;
    }
}

// The perceptual tabs round to the nearest byte: their normalised values
// give every colour back exactly, from inside the gamut.
TEST_P(ColourCubeModel, PerceptualTabsRoundTripExactly) {
    const ColorModel m = GetParam();
    if (!IsPerceptualModel(m))
        GTEST_SKIP() << "the device models truncate";
    std::uint64_t failures = 0;
    for (std::uint32_t c = 0; c < kCubeSize; c += kRangeStride) {
        ChannelTriple t;
        RgbToModel(c, &t, m);
        DibPixel p = 0xFFFFFFFFu;
        ModelToRgb(t, &p, m);
        if (SwapRedBlue(p) != c || !ModelInGamut(t, m)) {
            if (++failures <= 10)
                ADD_FAILURE() << "model " << m << ": " << std::hex << c << " came back as "
                              << SwapRedBlue(p);
        }
    }
    EXPECT_EQ(failures, 0u);
}

INSTANTIATE_TEST_SUITE_P(Models, ColourCubeModel, ::testing::Range<ColorModel>(0, kModelCount));

} // namespace
