// Making, seeding, respawning and releasing particle systems.
//
// A system owns all of its records: the head and every particle are separate
// zero-filled allocations (calloc) made by create_system and given back by
// free_system. The chain never changes after creation.
#pragma once

#include <cstdint>

#include "particles/particle.h"

// An angle that is not less than this (the 32-bit float nearest to 2 pi,
// 6.2831855) becomes exactly 0 at a respawn.
constexpr float SPAWN_ANGLE_WRAP = 6.2831855f;

// The two standard setups. Their colour is black here: the start-up copies
// one and sets its colour from Settings before seeding.
extern const EmitterSetup SYSTEM1_SETUP;
extern const EmitterSetup SYSTEM2_SETUP;

// The head and count zero-filled particles chained in creation order (count
// of 0 or less: the head alone). Null when memory runs out, after giving back
// every record already made.
ParticleSystem* create_system(std::int32_t count);

// Gives every particle its first spawn from setup, at the system's spawn
// angles, which advance by the setup's angle_step per particle and are not
// wrapped. rotated stays zero.
void seed_system(ParticleSystem* system, const EmitterSetup& setup, SpawnAngles& angles);

// Spawns one particle again at its system's current spawn angles, with its
// current radius, then advances the angles and wraps each that reached
// SPAWN_ANGLE_WRAP to 0.
void respawn_particle(Particle* particle, SpawnAngles& angles);

// What a respawn gives a particle besides its base colour, from its current
// radius and the fields it shares with its system; advances and wraps the
// angles as respawn_particle does. respawn_particle is this applied to a
// record.
struct SpawnPoint {
    Vec3 local;
    Vec3 drift;
    Vec3 velocity;
    std::int32_t life;
};
SpawnPoint respawn_point(const Vec3& radius, const float angle_step[3], std::int32_t life_base, std::int32_t life_range,
                         SpawnAngles& angles);

// What a spawn takes of its angles, each by the float rule: the sine of
// x_angle, the cosine of y_angle and the sine of z_angle.
struct SpawnSines {
    float sine_x;
    float cosine_y;
    float sine_z;
};
SpawnSines spawn_sines(const SpawnAngles& angles);

// respawn_point with spawn_sines(angles) already taken.
SpawnPoint respawn_point_at(const Vec3& radius, SpawnSines sines, const float angle_step[3], std::int32_t life_base,
                            std::int32_t life_range, SpawnAngles& angles);

// A respawn's two steps on the angles after the spawn: each gains its step,
// rounded to a 32-bit float; each that is not less than SPAWN_ANGLE_WRAP
// becomes 0.
void advance_spawn_angles(const float angle_step[3], SpawnAngles& angles);
void wrap_spawn_angle(float& angle);

// Releases every record of system, the head last. Null does nothing.
void free_system(ParticleSystem* system);
