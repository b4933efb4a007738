// The particle record and the particle systems built from it.
//
// A ParticleSystem is a zero-filled head record of the Particle type followed
// by a singly linked chain of particles, each its own zero-filled allocation,
// in creation order. The system is known by its head; the head's fields other
// than next are never read. Every walk starts at the head's next.
//
// All floats are 32-bit; every sum, product and quotient is computed in double
// precision and rounded to 32 bits when stored.
#pragma once

#include <cstdint>

#include "settings/rgb.h"

struct Vec3 {
    float x;
    float y;
    float z;
};

struct Particle {
    std::int32_t life;
    std::int32_t life_base;
    std::int32_t life_range;
    Rgb colour;
    Rgb base_colour;
    Vec3 local;
    Vec3 rotated;
    Vec3 drift;
    Vec3 velocity;
    Vec3 radius;
    Vec3 radius_step;
    float angle_step[3];
    float x_max, x_min, y_max, y_min, z_max, z_min;
    Particle* next;
};

typedef Particle ParticleSystem;

// The values that seeding gives every particle of a system.
struct EmitterSetup {
    Vec3 radius;
    float angle_step[3];
    float x_min, x_max, y_min, y_max, z_min, z_max;
    std::int32_t life_base;
    std::int32_t life_range;
    Rgb colour;
};

// A system's spawn-curve phases; every spawn reads them and then advances them.
struct SpawnAngles {
    float x_angle;
    float y_angle;
    float z_angle;
};

// The shared turn of the scene, advanced after every rotate_system call.
struct RotationAngles {
    float x_angle;
    float y_angle;
    float z_angle;
};

constexpr std::int32_t PARTICLES_PER_SYSTEM = 8000;
constexpr float DEPTH_OFFSET = 300.0f;
