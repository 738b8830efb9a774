// Every colour of the 24-bit cube through each perceptual model and back:
// the same byte, and inside the gamut before any clamping. One test per
// model, so that the sweeps spread over the test shards ctest runs side by
// side. Sanitizer builds step through the cube with an odd stride, so each
// byte value still appears in every channel.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/Perceptual.h"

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
constexpr std::uint32_t kStride = 61;
#else
constexpr std::uint32_t kStride = 1;
#endif

class PerceptualCube : public ::testing::TestWithParam<PerceptualModel> {};

TEST_P(PerceptualCube, EveryByteRoundTripsInsideTheGamut) {
    const PerceptualModel m = GetParam();
    std::uint64_t failures = 0;
    for (std::uint32_t c = 0; c < kCubeSize; c += kStride) {
        const PerceptualValues v = PerceptualFromColor(m, c);
        const LinearRgb linear = PerceptualToLinear(m, v);
        const PackedColor back = ColorFromLinear(linear);
        if (back != c || !InSrgbGamut(linear)) {
            if (++failures <= 10) {
                ADD_FAILURE() << "colour " << std::hex << c << " came back as " << back << std::dec
                              << " linear " << linear.r << " " << linear.g << " " << linear.b;
            }
        }
    }
    EXPECT_EQ(failures, 0u);
}

INSTANTIATE_TEST_SUITE_P(Models, PerceptualCube,
                         ::testing::Values(PerceptualModel::kLab, PerceptualModel::kLch,
                                           PerceptualModel::kOklab, PerceptualModel::kOklch));

} // namespace
