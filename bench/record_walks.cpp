// The record walks' update in the plain form, kept for the benchmarks only:
// its respawn takes every sine and cosine anew, where the system's own takes
// them from the round of spawn angles. The rotation, the drawing and the
// blur of the record walks are the system's own (rotate_system,
// render_system_32 and _24, blur_32 and _24 in words), called from there.
#include "record_walks.h"

#include <cstdint>

#include "particles/float_rule.h"
#include "particles/particle_system.h"
#include "particles/random.h"

namespace record_walks {

// A random whole number of radians, 0 to 359: the direction of a spawn.
static float random_whole_angle() {
    return static_cast<float>(next_random() % 360);
}

// The spawn point: x and y in the turning plane, depth along the viewing axis.
static void place_at_spawn_point(Particle* particle, const SpawnAngles& angles) {
    particle->local.x = mul_rounded(particle->radius.x, sine_rounded(angles.x_angle));
    particle->local.y = mul_rounded(particle->radius.y, cosine_rounded(angles.y_angle));
    particle->local.z = 0.0f;
    particle->drift.x = 0.0f;
    particle->drift.y = 0.0f;
    particle->drift.z = mul_add_rounded(particle->radius.z, sine_rounded(angles.z_angle), DEPTH_OFFSET);
}

static void advance_spawn_angles(const Particle* particle, SpawnAngles& angles) {
    angles.x_angle = add_rounded(angles.x_angle, particle->angle_step[0]);
    angles.y_angle = add_rounded(angles.y_angle, particle->angle_step[1]);
    angles.z_angle = add_rounded(angles.z_angle, particle->angle_step[2]);
}

static void wrap_spawn_angle(float& angle) {
    if (!(angle < SPAWN_ANGLE_WRAP)) {
        angle = 0.0f;
    }
}

static void respawn_anew(Particle* particle, SpawnAngles& angles) {
    place_at_spawn_point(particle, angles);
    particle->velocity.x = sine_rounded(random_whole_angle());
    particle->velocity.y = cosine_rounded(random_whole_angle());
    particle->velocity.z = cosine_rounded(random_whole_angle());
    particle->life = next_random() % particle->life_range + particle->life_base;
    particle->colour = particle->base_colour;
    advance_spawn_angles(particle, angles);
    wrap_spawn_angle(angles.x_angle);
    wrap_spawn_angle(angles.y_angle);
    wrap_spawn_angle(angles.z_angle);
}

static std::uint8_t fade(std::uint8_t channel) {
    return channel != 0 ? static_cast<std::uint8_t>(channel - 1) : channel;
}

void update_system(ParticleSystem* system, SpawnAngles& angles) {
    for (Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        particle->drift.x = add_rounded(particle->drift.x, particle->velocity.x);
        particle->drift.y = add_rounded(particle->drift.y, particle->velocity.y);
        particle->drift.z = add_rounded(particle->drift.z, particle->velocity.z);

        particle->radius.x = add_rounded(particle->radius.x, particle->radius_step.x);
        particle->radius.y = add_rounded(particle->radius.y, particle->radius_step.y);
        particle->radius.z = add_rounded(particle->radius.z, particle->radius_step.z);
        if (particle->radius.x <= particle->x_min || particle->radius.x >= particle->x_max) {
            particle->radius_step.x = -particle->radius_step.x;
        }
        if (particle->radius.y <= particle->y_min || particle->radius.y >= particle->y_max) {
            particle->radius_step.y = -particle->radius_step.y;
        }
        if (particle->radius.z <= particle->z_min || particle->radius.z >= particle->z_max) {
            particle->radius_step.z = -particle->radius_step.z;
        }

        particle->colour.red = fade(particle->colour.red);
        particle->colour.green = fade(particle->colour.green);
        particle->colour.blue = fade(particle->colour.blue);

        particle->life -= 1;
        if (particle->life <= 0) {
            respawn_anew(particle, angles);
        }
    }
}

}  // namespace record_walks
