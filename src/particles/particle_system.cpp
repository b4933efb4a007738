#include "particles/particle_system.h"

#include <cstdlib>

#include "particles/float_rule.h"
#include "particles/random.h"

const EmitterSetup SYSTEM1_SETUP = {
    {100.0f, 100.0f, 50.0f},
    {0.001f, 0.001f, 0.001f},
    -200.0f,
    200.0f,
    -200.0f,
    200.0f,
    0.0f,
    200.0f,
    15,
    85,
    {0, 0, 0},
};

const EmitterSetup SYSTEM2_SETUP = {
    {-100.0f, -99.0f, -100.0f},
    {0.001f, 0.001f, 0.001f},
    -200.0f,
    200.0f,
    -200.0f,
    200.0f,
    0.0f,
    200.0f,
    15,
    85,
    {0, 0, 0},
};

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

ParticleSystem* create_system(std::int32_t count) {
    ParticleSystem* head = static_cast<ParticleSystem*>(std::calloc(1, sizeof(Particle)));
    if (head == nullptr) {
        return nullptr;
    }
    Particle* last = head;
    for (std::int32_t made = 0; made < count; ++made) {
        Particle* particle = static_cast<Particle*>(std::calloc(1, sizeof(Particle)));
        if (particle == nullptr) {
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
        place_at_spawn_point(particle, angles);
        particle->velocity.x = sine_rounded(random_whole_angle());
        particle->velocity.y = cosine_rounded(random_whole_angle());
        particle->velocity.z = sine_rounded(random_whole_angle());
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
        advance_spawn_angles(particle, angles);
    }
}

static void wrap_spawn_angle(float& angle) {
    if (!(angle < SPAWN_ANGLE_WRAP)) {
        angle = 0.0f;
    }
}

void respawn_particle(Particle* particle, SpawnAngles& angles) {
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

void free_system(ParticleSystem* system) {
    if (system == nullptr) {
        return;
    }
    Particle* particle = system->next;
    while (particle != nullptr) {
        Particle* following = particle->next;
        std::free(particle);
        particle = following;
    }
    std::free(system);
}
