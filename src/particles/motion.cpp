#include "particles/motion.h"

#include "particles/particle_system.h"
#include "particles/trig.h"

void rotate_system(ParticleSystem* system, RotationAngles angles)
{
    const double sx = sine_of(angles.x_angle);
    const double cx = cosine_of(angles.x_angle);
    const double sy = sine_of(angles.y_angle);
    const double cy = cosine_of(angles.y_angle);
    const double sz = sine_of(angles.z_angle);
    const double cz = cosine_of(angles.z_angle);
    for (Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        const double x = particle->local.x;
        const double y = particle->local.y;
        const double z = particle->local.z;
        // Each turn's results are stored as 32-bit floats before the next turn
        // reads them.
        const float x1 = static_cast<float>(x * cz + y * sz);
        const float y1 = static_cast<float>(y * cz - x * sz);
        const float z2 = static_cast<float>(z * cx + static_cast<double>(y1) * sx);
        const float y2 = static_cast<float>(static_cast<double>(y1) * cx - z * sx);
        const float x3 = static_cast<float>(static_cast<double>(x1) * cy - static_cast<double>(z2) * sy);
        const float z3 = static_cast<float>(static_cast<double>(x1) * sy + static_cast<double>(z2) * cy);
        particle->rotated.x = x3;
        particle->rotated.y = y2;
        particle->rotated.z = z3;
    }
}

static float sum(float a, float b)
{
    return static_cast<float>(static_cast<double>(a) + static_cast<double>(b));
}

static std::uint8_t fade(std::uint8_t channel)
{
    return channel != 0 ? static_cast<std::uint8_t>(channel - 1) : channel;
}

void update_system(ParticleSystem* system, SpawnAngles& angles)
{
    for (Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        particle->drift.x = sum(particle->drift.x, particle->velocity.x);
        particle->drift.y = sum(particle->drift.y, particle->velocity.y);
        particle->drift.z = sum(particle->drift.z, particle->velocity.z);

        particle->radius.x = sum(particle->radius.x, particle->radius_step.x);
        particle->radius.y = sum(particle->radius.y, particle->radius_step.y);
        particle->radius.z = sum(particle->radius.z, particle->radius_step.z);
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
            respawn_particle(particle, angles);
        }
    }
}
