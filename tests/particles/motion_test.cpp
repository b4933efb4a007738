/*
 * Checks how particles move, bounce, fade, age, respawn and turn. Most tests seed a system from a
 * restarted random source, run update_system or rotate_system, and compare the result with worked
 * values. An update changes the radii, drift, colour and life, while a rotation derives rotated
 * from local. Many comparisons are exact, because the rounding of every 32-bit step is part of the
 * expected result.
 */
#include "particles/motion.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "particles/particle_system.h"
#include "particles/random.h"

namespace {

// The float nearest to a quarter turn is not exact, so its cosine is tiny but not zero. The
// quarter-turn checks therefore allow 1e-5.
constexpr float HALF_PI = 1.5707964f;

struct OneParticle : ::testing::Test {
    ParticleSystem* system = nullptr;
    Particle* particle = nullptr;
    SpawnAngles angles = {0.0f, 0.0f, 0.0f};

    // The random source is restarted before seeding, so every run draws the same numbers. The
    // list's first particle is system->next, and angles is kept in the fixture because spawning
    // advances it from call to call.
    void seed(const EmitterSetup& setup) {
        restart_random();
        system = create_system(1);
        ASSERT_NE(system, nullptr);
        seed_system(system, setup, angles);
        particle = system->next;
    }
    void TearDown() override { free_system(system); }
};

}  // namespace

// The depth radius is beyond its bounds at both of its positions, so every update reverses the
// step. It swings for ever between -99.6 after odd updates and -100 after even ones.
TEST_F(OneParticle, System2DepthRadiusNeverEntersItsBounds) {
    seed(SYSTEM2_SETUP);
    update_system(system, angles);
    EXPECT_EQ(particle->radius.z, -99.599998f);
    EXPECT_EQ(particle->radius_step.z, -0.4f);
    update_system(system, angles);
    EXPECT_EQ(particle->radius.z, -100.0f);
    EXPECT_EQ(particle->radius_step.z, 0.4f);
    for (int update = 3; update <= 2000; ++update) {
        update_system(system, angles);
        ASSERT_EQ(particle->radius.z, update % 2 ? -99.599998f : -100.0f) << update;
    }
}

// A step reverses when the radius reaches its bound or passes it. With steps of 0.5, y lands
// exactly on 200 at update 200. With steps of 0.6, x passes 200 at update 167 and needs 667 more
// updates to cross to -200, at update 834. The odd decimals, such as 200.20067 instead of 200.2,
// are rounding gathered over repeated float additions, so computing the radius as start plus count
// times step would not match.
TEST_F(OneParticle, System1RadiiReverseAtAndBeyondTheirBounds) {
    seed(SYSTEM1_SETUP);
    for (int update = 1; update <= 834; ++update) {
        // The steps are read before the update, so that outside the listed updates they can be
        // required to stay the same.
        const float step_x = particle->radius_step.x;
        const float step_y = particle->radius_step.y;
        update_system(system, angles);
        if (update == 200) {
            EXPECT_EQ(particle->radius.y, 200.0f);
            EXPECT_EQ(particle->radius_step.y, -0.5f);
        } else if (update < 200) {
            ASSERT_EQ(particle->radius_step.y, step_y) << update;
        }
        if (update == 167) {
            EXPECT_EQ(particle->radius.x, 200.20067f);
            EXPECT_EQ(particle->radius_step.x, -0.6f);
        } else if (update == 834) {
            EXPECT_EQ(particle->radius.x, -200.00034f);
            EXPECT_EQ(particle->radius_step.x, 0.6f);
        } else {
            ASSERT_EQ(particle->radius_step.x, step_x) << update;
        }
    }
}

TEST_F(OneParticle, MovesFadesAndAges) {
    seed(SYSTEM1_SETUP);
    // A life of 50 keeps a respawn, which would reset colour and drift, out of these three
    // updates.
    particle->life = 50;
    // Each channel loses one per update and stops at 0: red goes 2, 1, 0, 0, and green must stay
    // at 0 rather than wrap to 255.
    particle->colour = {2, 0, 255};
    particle->drift = {1.0f, -2.0f, 300.0f};
    particle->velocity = {0.25f, 0.1f, -0.7f};
    update_system(system, angles);
    EXPECT_EQ(particle->life, 49);
    EXPECT_EQ(particle->colour.red, 1);
    EXPECT_EQ(particle->colour.green, 0);
    EXPECT_EQ(particle->colour.blue, 254);
    EXPECT_EQ(particle->drift.x, 1.25f);
    EXPECT_EQ(particle->drift.y, -2.0f + 0.1f);
    EXPECT_EQ(particle->drift.z, 300.0f - 0.7f);
    update_system(system, angles);
    update_system(system, angles);
    EXPECT_EQ(particle->colour.red, 0);
    EXPECT_EQ(particle->colour.green, 0);
}

TEST_F(OneParticle, RespawnsWithinTheUpdateThatEndsItsLife) {
    seed(EmitterSetup{SYSTEM1_SETUP.radius,
                      {0.001f, 0.001f, 0.001f},
                      -200.0f,
                      200.0f,
                      -200.0f,
                      200.0f,
                      0.0f,
                      200.0f,
                      15,
                      85,
                      {0x10, 0x20, 0x30}});
    RotationAngles turn = {0.3f, 0.2f, 0.1f};
    rotate_system(system, turn);
    // Respawning replaces local but leaves rotated as the last rotation made it, so the old
    // position stays until rotate_system runs again.
    const Vec3 rotated = particle->rotated;
    // One update takes this life to 0 and must respawn the particle at once. The new life is 15
    // plus 0 to 84, hence the limits 15 and 99.
    particle->life = 1;
    particle->colour = {0, 0, 0};
    particle->drift = {40.0f, 50.0f, 60.0f};
    // The update advances angles by the setup's step of 0.001 when it spawns, so the values from
    // before are copied here.
    const SpawnAngles at_spawn = angles;
    update_system(system, angles);
    EXPECT_EQ(particle->colour.red, 0x10);
    EXPECT_EQ(particle->colour.blue, 0x30);
    EXPECT_GE(particle->life, 15);
    EXPECT_LE(particle->life, 99);
    EXPECT_EQ(particle->drift.x, 0.0f);
    EXPECT_EQ(particle->drift.y, 0.0f);
    EXPECT_NE(particle->local.x, 0.0f);
    EXPECT_EQ(particle->rotated.x, rotated.x);
    EXPECT_EQ(particle->rotated.y, rotated.y);
    EXPECT_EQ(angles.x_angle, at_spawn.x_angle + 0.001f);
}

TEST(UpdateSystem, LivesStayWithinRangeOverManyRespawns) {
    restart_random();
    ParticleSystem* system = create_system(500);
    ASSERT_NE(system, nullptr);
    SpawnAngles angles = {0.0f, 0.0f, 0.0f};
    seed_system(system, SYSTEM1_SETUP, angles);
    for (int update = 0; update < 300; ++update) {
        update_system(system, angles);
        for (const Particle* particle = system->next; particle != nullptr; particle = particle->next) {
            // A life of 0 is never left behind, since the update that reaches it also respawns. As
            // no life exceeds 99, 300 updates take every particle through at least three respawns.
            ASSERT_GE(particle->life, 1);
            ASSERT_LE(particle->life, 99);
        }
    }
    free_system(system);
}

TEST(RotateSystem, QuarterTurnsAboutEachAxis) {
    ParticleSystem* system = create_system(1);
    ASSERT_NE(system, nullptr);
    Particle* particle = system->next;
    particle->local = {3.0f, 7.0f, 0.0f};
    // Each case turns about one axis, which pins the direction of that turn. About z, (3, 7, 0)
    // becomes (7, -3, 0): x takes the old y, and y takes the old x negated. Every call starts from
    // local, so the cases do not add up.
    struct Case {
        RotationAngles angles;
        Vec3 expected;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, {3.0f, 7.0f, 0.0f}},
        {{0.0f, 0.0f, HALF_PI}, {7.0f, -3.0f, 0.0f}},
        {{HALF_PI, 0.0f, 0.0f}, {3.0f, 0.0f, 7.0f}},
        {{0.0f, HALF_PI, 0.0f}, {0.0f, 7.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        rotate_system(system, c.angles);
        EXPECT_NEAR(particle->rotated.x, c.expected.x, 1e-5);
        EXPECT_NEAR(particle->rotated.y, c.expected.y, 1e-5);
        EXPECT_NEAR(particle->rotated.z, c.expected.z, 1e-5);
        EXPECT_EQ(particle->local.x, 3.0f);
    }
    // With all angles zero the sines are exactly 0 and the cosines exactly 1, so local must come
    // back without any tolerance.
    rotate_system(system, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(particle->rotated.x, 3.0f);
    EXPECT_EQ(particle->rotated.y, 7.0f);
    EXPECT_EQ(particle->rotated.z, 0.0f);
    free_system(system);
}

// The compiled turn against a step-by-step evaluation in which every rounding
// to 32 bits is forced through a volatile float: an optimiser that keeps a
// value in double precision (g++ 12's SLP vectorizer does, unless it is off)
// or fuses a multiply-add shows up here as a mismatch.
namespace {

// Rounds to 32 bits exactly once. The volatile store keeps the compiler from carrying the wider
// value onwards.
float stored(double value) {
    volatile float result = static_cast<float>(value);
    return result;
}

// Two 24-bit significands multiply to at most 48 bits, which a double holds without rounding. The
// volatile result also prevents the product from being fused with the addition that follows.
double exact_product(float a, float b) {
    volatile double result = static_cast<double>(a) * static_cast<double>(b);
    return result;
}

// The turns go about z, then x, then y, and each uses the already rounded results of the one
// before. Changing the order or rounding less often would give different last bits. The turn about
// y leaves y alone, so y2 is final.
Vec3 turn_step_by_step(Vec3 local, RotationAngles angles) {
    const float sx = stored(std::sin(static_cast<double>(angles.x_angle)));
    const float cx = stored(std::cos(static_cast<double>(angles.x_angle)));
    const float sy = stored(std::sin(static_cast<double>(angles.y_angle)));
    const float cy = stored(std::cos(static_cast<double>(angles.y_angle)));
    const float sz = stored(std::sin(static_cast<double>(angles.z_angle)));
    const float cz = stored(std::cos(static_cast<double>(angles.z_angle)));
    const float x1 = stored(exact_product(local.x, cz) + exact_product(local.y, sz));
    const float y1 = stored(exact_product(local.y, cz) - exact_product(local.x, sz));
    const float z2 = stored(exact_product(local.z, cx) + exact_product(y1, sx));
    const float y2 = stored(exact_product(y1, cx) - exact_product(local.z, sx));
    const float x3 = stored(exact_product(x1, cy) - exact_product(z2, sy));
    const float z3 = stored(exact_product(x1, sy) + exact_product(z2, cy));
    return {x3, y2, z3};
}

}  // namespace

TEST(FloatRounding, CompiledMotionMatchesStepByStepEvaluation) {
    restart_random();
    ParticleSystem* system = create_system(PARTICLES_PER_SYSTEM);
    ASSERT_NE(system, nullptr);
    SpawnAngles spawn = {0.0f, 0.0f, 0.0f};
    seed_system(system, SYSTEM1_SETUP, spawn);
    // Give local a depth too so every term of the turn takes part.
    int index = 0;
    for (Particle* particle = system->next; particle != nullptr; particle = particle->next, ++index) {
        // The depths run from -60 to about 71.5, so both signs occur.
        particle->local.z = static_cast<float>(index % 97) * 1.37f - 60.0f;
    }
    int mismatches = 0;
    RotationAngles angles = {0.0f, 0.0f, 0.0f};
    for (int turn = 0; turn < 40; ++turn) {
        rotate_system(system, angles);
        for (const Particle* particle = system->next; particle != nullptr; particle = particle->next) {
            const Vec3 expected = turn_step_by_step(particle->local, angles);
            // Adds one for a particle with any differing coordinate. Counting instead of stopping
            // lets all 40 turns run before the total is judged.
            mismatches += expected.x != particle->rotated.x || expected.y != particle->rotated.y ||
                          expected.z != particle->rotated.z;
        }
        // The three steps differ, so the axes do not move in lockstep, and each angle passes a
        // full turn within the 40 rounds.
        angles.x_angle = stored(static_cast<double>(angles.x_angle) + 0.37);
        angles.y_angle = stored(static_cast<double>(angles.y_angle) + 0.23);
        angles.z_angle = stored(static_cast<double>(angles.z_angle) + 0.71);
    }
    EXPECT_EQ(mismatches, 0);

    // The update's sums: drift + velocity, one rounding each.
    std::vector<Vec3> drift_before;
    // The update overwrites drift, so the old values are saved in list order and matched by
    // position afterwards.
    for (const Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        drift_before.push_back(particle->drift);
    }
    for (Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        // No life may end in the coming update, because a respawn would reset the drift instead of
        // adding the velocity.
        particle->life = 1000;
    }
    update_system(system, spawn);
    std::size_t position = 0;
    mismatches = 0;
    for (const Particle* particle = system->next; particle != nullptr; particle = particle->next, ++position) {
        const Vec3& before = drift_before[position];
        // The sum is formed in double and rounded once by stored, and the update's own float
        // addition must give exactly the same bits.
        mismatches += particle->drift.x != stored(static_cast<double>(before.x) + particle->velocity.x) ||
                      particle->drift.y != stored(static_cast<double>(before.y) + particle->velocity.y) ||
                      particle->drift.z != stored(static_cast<double>(before.z) + particle->velocity.z);
    }
    EXPECT_EQ(mismatches, 0);
    free_system(system);
}
