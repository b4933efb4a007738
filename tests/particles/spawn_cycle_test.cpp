#include "particles/spawn_cycle.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "particles/float_rule.h"

namespace {

const float STEP[3] = {0.001f, 0.001f, 0.001f};

void expect_same_sines(const SpawnAngles& angles, const float step[3], std::int32_t& cursor) {
    const SpawnSines expected = spawn_sines(angles);
    const SpawnSines got = cycle_spawn_sines(angles, step, cursor);
    EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0)
        << angles.x_angle << " " << angles.y_angle << " " << angles.z_angle;
}

// Two systems' worth of respawns, each with its own cursor, walk the whole
// round and past its wrap with the sines spawn_sines takes.
TEST(SpawnCycle, GivesTheSinesOfEveryRespawnRoundTheWrap) {
    SpawnAngles first = {0.0f, 0.0f, 0.0f};
    SpawnAngles second = {3.0f, 3.0f, 3.0f};
    std::int32_t first_cursor = 0;
    std::int32_t second_cursor = 0;
    for (int respawn = 0; respawn < 14000; ++respawn) {
        for (auto* each : {&first, &second}) {
            std::int32_t& cursor = each == &first ? first_cursor : second_cursor;
            expect_same_sines(*each, STEP, cursor);
            advance_spawn_angles(STEP, *each);
            wrap_spawn_angle(each->x_angle);
            wrap_spawn_angle(each->y_angle);
            wrap_spawn_angle(each->z_angle);
        }
        if (::testing::Test::HasFailure()) {
            FAIL() << "respawn " << respawn;
        }
    }
    // The round was found: the cursors moved along it.
    EXPECT_GT(first_cursor, 0);
    EXPECT_GT(second_cursor, 0);
}

// Angles off the round, or not one float, or another step: the sines are
// still the ones spawn_sines takes.
TEST(SpawnCycle, TakesItsOwnSinesOffTheRound) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float other_step[3] = {0.002f, 0.002f, 0.002f};
    const float mixed_step[3] = {0.001f, 0.002f, 0.001f};
    const struct {
        SpawnAngles angles;
        const float* step;
    } cases[] = {
        {{8.0f, 8.0f, 8.0f}, STEP},           // beyond the wrap, as after the seeding
        {{0.0015f, 0.0015f, 0.0015f}, STEP},  // between two values of the round
        {{-0.0f, -0.0f, -0.0f}, STEP},        // not the round's 0 to the bit
        {{nan, nan, nan}, STEP},
        {{0.002f, 3.1415927f, 0.002f}, STEP},  // three angles, not one
        {{0.0f, 0.0f, 0.0f}, other_step},
        {{0.0f, 0.0f, 0.0f}, mixed_step},
    };
    for (const auto& c : cases) {
        std::int32_t cursor = 5;
        expect_same_sines(c.angles, c.step, cursor);
    }
    std::int32_t cursor = -3;
    expect_same_sines({0.0f, 0.0f, 0.0f}, STEP, cursor);
    EXPECT_EQ(cursor, 1);
}

}  // namespace
