/*
 * Builds particle systems as chains of separately allocated records and gives each particle its
 * place, speed and life, at seeding and again at each respawn. Both kinds of spawn take sines of
 * the system's three running angles, turn them into a point, draw four random numbers, and only
 * then advance the angles, so successive spawns trace a curve. The angles belong to the caller,
 * while the random state is shared by the whole program, so the order of spawns and draws decides
 * the values.
 */
#include "particles/particle_system.h"

#include <cstdlib>
#include <cstring>

#include "particles/float_rule.h"
#include "particles/random.h"

namespace {

// The two standard setups differ only in their radii.
constexpr EmitterSetup standard_setup(Vec3 radius) {
    EmitterSetup setup = {};
    setup.radius = radius;
    setup.angle_step[0] = 0.001f;
    setup.angle_step[1] = 0.001f;
    setup.angle_step[2] = 0.001f;
    setup.x_min = -200.0f;
    setup.x_max = 200.0f;
    setup.y_min = -200.0f;
    setup.y_max = 200.0f;
    setup.z_min = 0.0f;
    setup.z_max = 200.0f;
    setup.life_base = 15;
    setup.life_range = 85;
    setup.colour = {0, 0, 0};
    return setup;
}

}  // namespace

const EmitterSetup SYSTEM1_SETUP = standard_setup({100.0f, 100.0f, 50.0f});
// Negative radii mirror the first system: for the same x_angle, its x is the exact negative of the
// other's.
const EmitterSetup SYSTEM2_SETUP = standard_setup({-100.0f, -99.0f, -100.0f});

// A random whole number of radians, 0 to 359: the direction of a spawn.
static int random_whole_angle() {
    // next_random gives 0 to 32767, so the remainder is never negative and always fits the table.
    return next_random() % 360;
}

// The sines and cosines of the 360 whole angles, each taken once by the float
// rule, which gives the same value every time it is taken.
struct WholeAngleTable {
    float sine[360];
    float cosine[360];
};

// Filled on the first call, then shared by all later spawns.
static const WholeAngleTable& whole_angles() {
    static const WholeAngleTable table = [] {
        WholeAngleTable made;
        for (int angle = 0; angle < 360; ++angle) {
            // The whole number is taken as radians: entry 90 is the sine of 90 radians, not of a
            // right angle.
            made.sine[angle] = sine_rounded(angle);
            made.cosine[angle] = cosine_rounded(angle);
        }
        return made;
    }();
    return table;
}

static float sine_of_whole(int angle) {
    return whole_angles().sine[angle];
}

static float cosine_of_whole(int angle) {
    return whole_angles().cosine[angle];
}

// After a system's first respawn its three angles are the same float, so the
// depth's sine is that of x_angle, taken once.
SpawnSines spawn_sines(const SpawnAngles& angles) {
    const float sine_x = sine_rounded(angles.x_angle);
    // Compares bits rather than values, so the shortcut is taken only where the sine must come out
    // identical.
    const float sine_z =
        std::memcmp(&angles.z_angle, &angles.x_angle, sizeof(float)) == 0 ? sine_x : sine_rounded(angles.z_angle);
    return {sine_x, cosine_rounded(angles.y_angle), sine_z};
}

// The spawn point: x and y in the turning plane, depth along the viewing axis.
static void place_at_spawn_point(const Vec3& radius, SpawnSines sines, Vec3& local, Vec3& drift) {
    // The turning offset stays flat at z = 0 and the depth goes into drift.z alone. A radius.z of
    // 50 gives depths from 250 to 350.
    local.x = mul_rounded(radius.x, sines.sine_x);
    local.y = mul_rounded(radius.y, sines.cosine_y);
    local.z = 0.0f;
    drift.x = 0.0f;
    drift.y = 0.0f;
    drift.z = mul_add_rounded(radius.z, sines.sine_z, DEPTH_OFFSET);
}

void advance_spawn_angles(const float angle_step[3], SpawnAngles& angles) {
    angles.x_angle = add_rounded(angles.x_angle, angle_step[0]);
    angles.y_angle = add_rounded(angles.y_angle, angle_step[1]);
    angles.z_angle = add_rounded(angles.z_angle, angle_step[2]);
}

ParticleSystem* create_system(std::int32_t count) {
    ParticleSystem* head = static_cast<ParticleSystem*>(std::calloc(1, sizeof(Particle)));
    if (head == nullptr) {
        return nullptr;
    }
    // Starting at the head lets the first particle be linked like the others.
    Particle* last = head;
    for (std::int32_t made = 0; made < count; ++made) {
        Particle* particle = static_cast<Particle*>(std::calloc(1, sizeof(Particle)));
        if (particle == nullptr) {
            // The newest record's next is still null from calloc, so the partial chain can be
            // walked and freed.
            free_system(head);
            return nullptr;
        }
        last->next = particle;
        last = particle;
    }
    return head;
}

void seed_system(ParticleSystem* system, const EmitterSetup& setup, SpawnAngles& angles) {
    for (Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        particle->radius = setup.radius;
        place_at_spawn_point(particle->radius, spawn_sines(angles), particle->local, particle->drift);
        // The draws must stay in this order: x, y, z, then life. A fresh process draws 41, 18467,
        // 6334 and 26500, giving angles 41, 107 and 214 and, with the standard setups, a life of
        // 26500 % 85 + 15 = 80.
        particle->velocity.x = sine_of_whole(random_whole_angle());
        particle->velocity.y = cosine_of_whole(random_whole_angle());
        // A sine here but a cosine in respawn_point_at, so the two spawns cannot share this step
        // without changing values.
        particle->velocity.z = sine_of_whole(random_whole_angle());
        particle->life_range = setup.life_range;
        particle->life_base = setup.life_base;
        particle->life = next_random() % particle->life_range + particle->life_base;
        particle->colour = setup.colour;
        particle->base_colour = setup.colour;
        particle->radius_step = {0.6f, 0.5f, 0.4f};
        particle->x_max = setup.x_max;
        particle->x_min = setup.x_min;
        particle->y_max = setup.y_max;
        particle->y_min = setup.y_min;
        particle->z_max = setup.z_max;
        particle->z_min = setup.z_min;
        particle->angle_step[0] = setup.angle_step[0];
        particle->angle_step[1] = setup.angle_step[1];
        particle->angle_step[2] = setup.angle_step[2];
        // Advancing after the placement gives the first particle the caller's own angles. From 0,
        // 8000 steps of 0.001 end near 8, which the first respawn then wraps to 0.
        advance_spawn_angles(particle->angle_step, angles);
    }
}

void wrap_spawn_angle(float& angle) {
    // Written as a negated comparison so that a NaN angle also becomes 0.
    if (!(angle < SPAWN_ANGLE_WRAP)) {
        angle = 0.0f;
    }
}

SpawnPoint respawn_point(const Vec3& radius, const float angle_step[3], std::int32_t life_base, std::int32_t life_range,
                         SpawnAngles& angles) {
    return respawn_point_at(radius, spawn_sines(angles), angle_step, life_base, life_range, angles);
}

SpawnPoint respawn_point_at(const Vec3& radius, SpawnSines sines, const float angle_step[3], std::int32_t life_base,
                            std::int32_t life_range, SpawnAngles& angles) {
    SpawnPoint point;
    place_at_spawn_point(radius, sines, point.local, point.drift);
    point.velocity.x = sine_of_whole(random_whole_angle());
    point.velocity.y = cosine_of_whole(random_whole_angle());
    point.velocity.z = cosine_of_whole(random_whole_angle());
    // life_range must not be 0. With 15 and 85 the life is 15 to 99 frames.
    point.life = next_random() % life_range + life_base;
    advance_spawn_angles(angle_step, angles);
    wrap_spawn_angle(angles.x_angle);
    wrap_spawn_angle(angles.y_angle);
    wrap_spawn_angle(angles.z_angle);
    return point;
}

void respawn_particle(Particle* particle, SpawnAngles& angles) {
    const SpawnPoint point =
        respawn_point(particle->radius, particle->angle_step, particle->life_base, particle->life_range, angles);
    particle->local = point.local;
    particle->drift = point.drift;
    particle->velocity = point.velocity;
    particle->life = point.life;
    // Undoes the fading of the past life; radius and radius_step are left alone, so their swing
    // carries on across respawns.
    particle->colour = particle->base_colour;
}

void free_system(ParticleSystem* system) {
    if (system == nullptr) {
        return;
    }
    Particle* particle = system->next;
    while (particle != nullptr) {
        // Read before the record is freed, as its next is gone afterwards.
        Particle* following = particle->next;
        std::free(particle);
        particle = following;
    }
    std::free(system);
}
