/*
 * Checks that level names convert both ways, that a level above the offered one cannot be chosen,
 * and that the ASHFLY_LANES setting caps the offer.
 */
#include "lanes/lane_level.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(LaneLevel, NamesGoBothWays) {
    for (LaneLevel level : {LANES_PORTABLE, LANES_SSE2, LANES_SSSE3, LANES_AVX2}) {
        LaneLevel named = LANES_AVX2;
        ASSERT_TRUE(lane_level_named(lane_level_name(level), &named));
        EXPECT_EQ(level, named);
    }
    // Names match exactly, case included, and a refused name or a null leaves the caller's value
    // alone.
    LaneLevel untouched = LANES_SSE2;
    const char* const others[] = {"", "AVX2", "avx512", "sse", nullptr};
    for (const char* other : others) {
        EXPECT_FALSE(lane_level_named(other, &untouched));
    }
    EXPECT_EQ(LANES_SSE2, untouched);
}

TEST(LaneLevel, ALevelAboveTheOfferedOneIsRefused) {
    const LaneLevel offered = lane_level_offered();
    EXPECT_EQ(offered, lane_level_chosen());
    for (int level = LANES_PORTABLE; level <= LANES_AVX2; ++level) {
        // True means refused, and a refusal keeps the previous choice. The offered level is chosen
        // again after each step, so every step starts from it.
        EXPECT_EQ(level > offered, choose_lane_level(static_cast<LaneLevel>(level)));
        EXPECT_EQ(level > offered ? offered : level, lane_level_chosen());
        choose_lane_level(offered);
    }
}

// Run with ASHFLY_LANES set (tests/lanes/lane_level.cmake): the offered level
// is at most the one it names, and a value that names none is said.
TEST(LaneLevel, OfferedLevelIsWithinTheSetting) {
    const LaneLevel offered = lane_level_offered();
    LaneLevel cap;
    if (!lane_level_named(std::getenv("ASHFLY_LANES"), &cap)) {
        GTEST_SKIP() << "ASHFLY_LANES names no level";
    }
    EXPECT_LE(offered, cap);
}

}  // namespace
