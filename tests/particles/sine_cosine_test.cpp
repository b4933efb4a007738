#include "particles/sine_cosine.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "particles/float_rule.h"
#include "../support/animation_angles.h"

namespace {

std::int64_t ulps_between(double a, double b) {
    std::int64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x > y ? x - y : y - x;
}

}  // namespace

// The Linux build's frames, pinned by digests, come from glibc's sin and cos
// rounded to floats; every angle the animation uses must round the same way.
TEST(SineCosine, EveryAnimationAngleRoundsToGlibcsFloat) {
    const std::vector<float> angles = animation_angles();
    ASSERT_GT(angles.size(), 20000000u);
    EXPECT_EQ(angles.back(), 262144.0f);
    std::size_t sine_misses = 0;
    std::size_t cosine_misses = 0;
    for (float angle : angles) {
        const double wide = angle;
        if (sine_rounded(wide) != static_cast<float>(std::sin(wide))) {
            ADD_FAILURE_AT(__FILE__, __LINE__) << "sine of " << std::hexfloat << angle;
            ++sine_misses;
        }
        if (cosine_rounded(wide) != static_cast<float>(std::cos(wide))) {
            ADD_FAILURE_AT(__FILE__, __LINE__) << "cosine of " << std::hexfloat << angle;
            ++cosine_misses;
        }
        if (sine_misses + cosine_misses > 10) {
            FAIL() << "more than 10 angles differ";
        }
    }
}

// Angles the animation never takes, on both sides of zero and beside
// multiples of pi/2, where the remainder loses most of its bits (355 and
// 710 are close to 113 pi and 226 pi): within one unit in the last place of
// glibc's double.
TEST(SineCosine, WithinOneUnitOfGlibcAcrossTheReducibleRange) {
    const double angles[] = {
        0.0,   -0.0,   1e-300, -1e-9,    0.5,       -0.785398, 1.5707963267948966, 3.141592653589793, -4.71238898038469,
        355.0, -355.0, 710.0,  103993.0, -104348.0, 6.2831855, 1000000.5,          -1647000.0};
    for (double angle : angles) {
        EXPECT_LE(ulps_between(sine(angle), std::sin(angle)), 1) << std::hexfloat << angle;
        EXPECT_LE(ulps_between(cosine(angle), std::cos(angle)), 1) << std::hexfloat << angle;
    }
    for (double angle = -1.6e6; angle < 1.6e6; angle += 997.123) {
        ASSERT_LE(ulps_between(sine(angle), std::sin(angle)), 1) << std::hexfloat << angle;
        ASSERT_LE(ulps_between(cosine(angle), std::cos(angle)), 1) << std::hexfloat << angle;
    }
}

// Past 2^20 pi/2 the remainder would lose bits; the library takes over.
TEST(SineCosine, HugeAndNonFiniteAnglesGoToTheLibrary) {
    for (double angle : {1e7, -3e9, 1e300}) {
        EXPECT_EQ(sine(angle), std::sin(angle));
        EXPECT_EQ(cosine(angle), std::cos(angle));
    }
    EXPECT_TRUE(std::isnan(sine(INFINITY)));
    EXPECT_TRUE(std::isnan(cosine(NAN)));
}
