/*
 * Pins the generator's sequence after a restart: its eight opening values, its range of 0 to
 * 32767, and an identical second run.
 */
#include "particles/random.h"

#include <gtest/gtest.h>

TEST(NextRandom, FreshProcessSequence) {
    restart_random();
    const std::int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (std::int32_t value : expected) {
        EXPECT_EQ(next_random(), value);
    }
}

TEST(NextRandom, StaysWithinFifteenBitsAndRestartsAlike) {
    restart_random();
    // Keeps the first run so the second can be compared draw by draw.
    std::int32_t first_run[1000];
    for (std::int32_t& value : first_run) {
        value = next_random();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
    restart_random();
    for (std::int32_t value : first_run) {
        ASSERT_EQ(next_random(), value);
    }
}
