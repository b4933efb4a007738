/*
 * Checks how particle chains are built, seeded and respawned by comparing stored floats with
 * values worked out from known random draws. The generator is one shared sequence, so
 * restart_random has to come before the seeding, and every seeded or respawned particle takes the
 * next four draws from it. Seeding and respawning also advance the caller's SpawnAngles, so a
 * particle's place depends on how many were handled before it. Most float checks are exact, which
 * means the expected values have to round at the same points as the stored ones.
 */
#include "particles/particle_system.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "../support/child_stderr.h"
#include "particles/random.h"

namespace {

// A draw reduced modulo 360 goes into the sine as radians, with no conversion from degrees. The
// sine is taken in double and rounded once to 32 bits, so exact comparison works: 41 gives about
// -0.1586227.
float sin_of_whole(int degrees_as_radians) {
    return static_cast<float>(std::sin(static_cast<double>(degrees_as_radians)));
}

// Rounds once, like sin_of_whole; 107 gives about 0.9827796.
float cos_of_whole(int degrees_as_radians) {
    return static_cast<float>(std::cos(static_cast<double>(degrees_as_radians)));
}

// Counts from next, so the head record is left out and an empty system gives 0.
int chain_length(const ParticleSystem* system) {
    int length = 0;
    for (const Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        ++length;
    }
    return length;
}

// Works on a copy, so the shared setup constants stay as they are for the other tests.
EmitterSetup coloured(const EmitterSetup& setup, Rgb colour) {
    EmitterSetup copy = setup;
    copy.colour = colour;
    return copy;
}

// Both standard systems seeded as the start-up does, system 1 first.
struct SeededSystems : ::testing::Test {
    // Both pointers start as null because TearDown still runs when an ASSERT in SetUp fails, and
    // free_system takes null.
    ParticleSystem* first = nullptr;
    ParticleSystem* second = nullptr;
    SpawnAngles first_angles = {0.0f, 0.0f, 0.0f};
    // The y angle starts at pi, where the cosine is -1: with a y radius of -99 the first particle
    // lands at y = 99.
    SpawnAngles second_angles = {0.0f, 3.1415927f, 0.0f};

    void SetUp() override {
        restart_random();
        first = create_system(PARTICLES_PER_SYSTEM);
        second = create_system(PARTICLES_PER_SYSTEM);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // The order of the two seedings fixes every expected value: system 1 takes the first 32000
        // draws and system 2 the next 32000. The colour bytes differ from each other, so swapped
        // channels would show.
        seed_system(first, coloured(SYSTEM1_SETUP, {0xFF, 0x80, 0x01}), first_angles);
        seed_system(second, coloured(SYSTEM2_SETUP, {0x02, 0x40, 0xFE}), second_angles);
    }
    void TearDown() override {
        free_system(first);
        free_system(second);
    }
};

}  // namespace

TEST(CreateSystem, ChainsZeroFilledParticles) {
    ParticleSystem* system = create_system(PARTICLES_PER_SYSTEM);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(chain_length(system), PARTICLES_PER_SYSTEM);
    const Particle zero = {};
    // Starts at the head itself, which must be zero-filled like the particles behind it.
    for (const Particle* particle = system; particle != nullptr; particle = particle->next) {
        Particle copy = *particle;
        // The link is the one field that may be non-zero, so it is cleared in the copy before the
        // whole record is compared.
        copy.next = nullptr;
        ASSERT_EQ(std::memcmp(&copy, &zero, sizeof(Particle)), 0);
    }
    free_system(system);
}

// A count of zero or less still gives a head to seed and free, not null. The first draw after a
// restart is 41, so reading 41 after the seeding proves that no number was taken.
TEST(CreateSystem, NoParticlesForZeroOrLessAndSeedingItDrawsNothing) {
    for (std::int32_t count : {0, -1, -8000}) {
        restart_random();
        ParticleSystem* system = create_system(count);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->next, nullptr);
        SpawnAngles angles = {1.0f, 2.0f, 3.0f};
        seed_system(system, SYSTEM1_SETUP, angles);
        EXPECT_EQ(angles.x_angle, 1.0f);
        EXPECT_EQ(angles.z_angle, 3.0f);
        EXPECT_EQ(next_random(), 41) << "seeding an empty system drew numbers";
        free_system(system);
    }
    free_system(nullptr);
}

// In a child whose address space is capped: a system too big for it comes
// back as null, and what was made before the failure is given back, so a
// small system still fits afterwards.
TEST(CreateSystem, OutOfMemoryGivesNullAndReleasesWhatWasMade) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more than the cap";
#else
    // The cap lasts as long as the child and does not touch the other tests. The child reports
    // each failure as text on stderr, so an empty string means that every step passed.
    std::string said = stderr_of_child([] {
        rlimit cap = {};
        getrlimit(RLIMIT_AS, &cap);
        // Lowers the soft limit to 256 * 1048576 = 268435456 bytes and keeps the hard limit as it
        // was read.
        cap.rlim_cur = 256u << 20;
        if (setrlimit(RLIMIT_AS, &cap) != 0) {
            std::fputs("the address space could not be capped\n", stderr);
            return;
        }
        // 4,000,000 records of some 150 bytes each: about 600 MB.
        if (create_system(4000000) != nullptr) {
            std::fputs("a system too big for the cap was made\n", stderr);
            return;
        }
        // At some 150 bytes each, 100000 records need about 15 MB, which fits under the cap only
        // if the failed attempt gave its memory back.
        ParticleSystem* small = create_system(100000);
        if (small == nullptr) {
            std::fputs("the records made before the failure were kept\n", stderr);
            return;
        }
        free_system(small);
    });
    EXPECT_EQ("", said);
#endif
}

// The first four draws are 41, 18467, 6334 and 26500. Modulo 360 the first three give 41, 107 and
// 214 for the velocity; the fourth gives the life, 26500 % 85 + 15 = 80. All spawn angles are
// still 0, so y is 100 * cos 0 and the z drift is 50 * sin 0 + 300.
TEST_F(SeededSystems, FirstParticleOfSystem1) {
    const Particle* particle = first->next;
    EXPECT_EQ(particle->local.x, 0.0f);
    EXPECT_EQ(particle->local.y, 100.0f);
    EXPECT_EQ(particle->local.z, 0.0f);
    EXPECT_EQ(particle->drift.x, 0.0f);
    EXPECT_EQ(particle->drift.y, 0.0f);
    EXPECT_EQ(particle->drift.z, 300.0f);
    EXPECT_EQ(particle->velocity.x, sin_of_whole(41));
    EXPECT_EQ(particle->velocity.y, cos_of_whole(107));
    EXPECT_EQ(particle->velocity.z, sin_of_whole(214));
    // Written-out decimals check the same values without relying on the helpers above.
    EXPECT_NEAR(particle->velocity.x, -0.1586227f, 1e-7);
    EXPECT_NEAR(particle->velocity.y, 0.9827796f, 1e-7);
    EXPECT_NEAR(particle->velocity.z, 0.3631994f, 1e-7);
    EXPECT_EQ(particle->life, 80);
    EXPECT_EQ(particle->life_base, 15);
    EXPECT_EQ(particle->life_range, 85);
    EXPECT_EQ(particle->colour.red, 0xFF);
    EXPECT_EQ(particle->colour.green, 0x80);
    EXPECT_EQ(particle->colour.blue, 0x01);
    EXPECT_EQ(particle->base_colour.blue, 0x01);
    EXPECT_EQ(particle->radius.z, 50.0f);
    EXPECT_EQ(particle->radius_step.x, 0.6f);
    EXPECT_EQ(particle->radius_step.y, 0.5f);
    EXPECT_EQ(particle->radius_step.z, 0.4f);
    EXPECT_EQ(particle->x_max, 200.0f);
    EXPECT_EQ(particle->x_min, -200.0f);
    EXPECT_EQ(particle->z_max, 200.0f);
    EXPECT_EQ(particle->z_min, 0.0f);
    EXPECT_EQ(particle->angle_step[2], 0.001f);
    EXPECT_EQ(particle->rotated.x, 0.0f);
    EXPECT_EQ(particle->rotated.y, 0.0f);
}

// Seeding steps the angles by 0.001 after each particle. Draws five to eight are 19169, 15724,
// 11478 and 29358, which give 89, 244, 318 and a life of 29358 % 85 + 15 = 48.
TEST_F(SeededSystems, SecondParticleOfSystem1SpawnsOneStepOn) {
    const Particle* particle = first->next->next;
    EXPECT_NEAR(particle->local.x, 0.1f, 1e-6);
    EXPECT_NEAR(particle->local.y, 99.99995f, 1e-5);
    EXPECT_NEAR(particle->drift.z, 300.05f, 1e-4);
    // Step by step as stored: sine of the float angle 0.001, then the product
    // and the sum in double precision, each result rounded to 32 bits.
    const float step_sine = static_cast<float>(std::sin(static_cast<double>(0.001f)));
    EXPECT_EQ(particle->drift.z, static_cast<float>(50.0 * step_sine + 300.0));
    EXPECT_EQ(particle->local.x, static_cast<float>(100.0 * step_sine));
    EXPECT_EQ(particle->velocity.x, sin_of_whole(89));
    EXPECT_EQ(particle->velocity.y, cos_of_whole(244));
    EXPECT_EQ(particle->velocity.z, sin_of_whole(318));
    EXPECT_EQ(particle->life, 48);
}

TEST_F(SeededSystems, System2StartsWithThe32001stDraw) {
    const Particle* particle = second->next;
    // The negative x radius times sin 0 may give -0.0, which compares equal to 0.0.
    EXPECT_EQ(particle->local.x, 0.0f);
    EXPECT_EQ(particle->local.y, 99.0f);
    EXPECT_EQ(particle->drift.z, 300.0f);
    EXPECT_EQ(particle->velocity.x, sin_of_whole(30836 % 360));
    EXPECT_EQ(particle->velocity.y, cos_of_whole(29463 % 360));
    EXPECT_EQ(particle->velocity.z, sin_of_whole(11368 % 360));
    EXPECT_EQ(30836 % 360, 236);
    EXPECT_EQ(particle->life, 51);
    EXPECT_EQ(particle->radius.x, -100.0f);
    EXPECT_EQ(particle->radius.y, -99.0f);
    EXPECT_EQ(particle->radius.z, -100.0f);
    EXPECT_EQ(particle->base_colour.red, 0x02);
    EXPECT_EQ(particle->base_colour.blue, 0xFE);
}

// Seeding adds the step without wrapping. Adding 0.001 as a float 8000 times gathers rounding
// error, so the sum is 7.9996028 and not 8.
TEST_F(SeededSystems, SpawnAnglesStandUnwrappedAfterSeeding) {
    EXPECT_EQ(first_angles.x_angle, 7.9996028f);
    EXPECT_EQ(first_angles.y_angle, 7.9996028f);
    EXPECT_EQ(first_angles.z_angle, 7.9996028f);
    EXPECT_EQ(second_angles.x_angle, 7.9996028f);
    EXPECT_EQ(second_angles.y_angle, 11.142511f);
    EXPECT_EQ(second_angles.z_angle, 7.9996028f);
}

// A draw modulo 85 is 0 to 84, and adding the base of 15 gives 15 to 99.
TEST_F(SeededSystems, EverySeededLifeIsWithinRange) {
    for (const ParticleSystem* system : {first, second}) {
        for (const Particle* particle = system->next; particle != nullptr; particle = particle->next) {
            ASSERT_GE(particle->life, 15);
            ASSERT_LE(particle->life, 99);
        }
    }
}

TEST_F(SeededSystems, FirstRespawnPlacesWithUnwrappedAnglesThenWraps) {
    Particle* particle = first->next;
    // Radii, colour and drift get values the seeding never gave, so the checks show which fields a
    // respawn reads, which it rewrites and which it leaves alone.
    particle->radius = {120.0f, -80.0f, 60.0f};
    const Vec3 rotated_before = particle->rotated = {1.0f, 2.0f, 3.0f};
    particle->colour = {0, 0, 0};
    particle->drift = {5.0f, 6.0f, 7.0f};
    // Copied first, because respawn_particle changes the angles it is given.
    const SpawnAngles at_spawn = first_angles;

    respawn_particle(particle, first_angles);

    const auto sine = [](float a) { return static_cast<float>(std::sin(static_cast<double>(a))); };
    const auto cosine = [](float a) { return static_cast<float>(std::cos(static_cast<double>(a))); };
    EXPECT_EQ(particle->local.x, static_cast<float>(120.0 * sine(at_spawn.x_angle)));
    EXPECT_EQ(particle->local.y, static_cast<float>(-80.0 * cosine(at_spawn.y_angle)));
    EXPECT_EQ(particle->local.z, 0.0f);
    EXPECT_EQ(particle->drift.x, 0.0f);
    EXPECT_EQ(particle->drift.y, 0.0f);
    EXPECT_EQ(particle->drift.z, static_cast<float>(60.0 * sine(at_spawn.z_angle) + 300.0));
    EXPECT_EQ(particle->colour.red, 0xFF);
    EXPECT_EQ(particle->colour.green, 0x80);
    EXPECT_EQ(particle->colour.blue, 0x01);
    EXPECT_EQ(particle->rotated.z, rotated_before.z);
    // The step is added after the place is taken; the sum lies beyond the wrap and becomes 0, not
    // a remainder.
    EXPECT_EQ(first_angles.x_angle, 0.0f);
    EXPECT_EQ(first_angles.y_angle, 0.0f);
    EXPECT_EQ(first_angles.z_angle, 0.0f);
}

TEST_F(SeededSystems, RespawnTakesCosineForDepthVelocityAndFourDraws) {
    Particle* particle = first->next;
    // The next draws after both seedings.
    restart_random();
    // Skips what the fixture's seedings used: 2 systems * 8000 particles * 4 draws.
    for (int draw = 0; draw < 64000; ++draw) {
        next_random();
    }
    const int a = next_random() % 360;
    const int b = next_random() % 360;
    const int c = next_random() % 360;
    const int d = next_random();
    // The fifth draw is kept to show, after the replay, that the respawn took exactly four.
    const int after = next_random();
    restart_random();
    for (int draw = 0; draw < 64000; ++draw) {
        next_random();
    }
    respawn_particle(particle, first_angles);
    EXPECT_EQ(particle->velocity.x, sin_of_whole(a));
    EXPECT_EQ(particle->velocity.y, cos_of_whole(b));
    // Seeding takes the sine for this component, a respawn the cosine.
    EXPECT_EQ(particle->velocity.z, cos_of_whole(c));
    EXPECT_EQ(particle->life, d % 85 + 15);
    EXPECT_EQ(next_random(), after);
}

TEST(RespawnParticle, WrapsEachAngleThatReachesTheWrap) {
    // The largest float below the wrap, which must come through unchanged.
    const float below = std::nextafter(SPAWN_ANGLE_WRAP, 0.0f);
    struct Case {
        float start;
        float step;
        float expected;
    } cases[] = {
        {6.0f, SPAWN_ANGLE_WRAP - 6.0f, 0.0f},  // lands exactly on the wrap
        {6.0f, below - 6.0f, below},            // one float short of it stays
        {7.0f, 0.001f, 0.0f},                   // beyond it
        {1.0f, 0.5f, 1.5f},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = create_system(1);
        ASSERT_NE(system, nullptr);
        SpawnAngles angles = {0.0f, 0.0f, 0.0f};
        seed_system(system, SYSTEM1_SETUP, angles);
        Particle* particle = system->next;
        particle->angle_step[0] = c.step;
        // With no step of its own y stays at 2, so a wrap of x and z must not touch it.
        particle->angle_step[1] = 0.0f;
        particle->angle_step[2] = c.step;
        // Set after the seeding, which has already moved the angles on by a step.
        angles = {c.start, 2.0f, c.start};
        respawn_particle(particle, angles);
        EXPECT_EQ(angles.x_angle, c.expected) << c.start << " + " << c.step;
        EXPECT_EQ(angles.y_angle, 2.0f);
        EXPECT_EQ(angles.z_angle, c.expected);
        free_system(system);
    }
}
