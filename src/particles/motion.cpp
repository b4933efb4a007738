/*
 * Turns and steps one particle chain in two separate walks. The turn works from the spawn offset
 * and not from its own last result, so it takes whole angles and nothing accumulates. The step
 * moves, fades and ages each particle, and passes an expired one to respawn_particle, whose new
 * offset shows in rotated only after the next turn.
 */
#include "particles/motion.h"

#include "particles/float_rule.h"
#include "particles/particle_system.h"

void rotate_system(ParticleSystem* system, RotationAngles angles) {
    const float sx = sine_rounded(angles.x_angle);
    const float cx = cosine_rounded(angles.x_angle);
    const float sy = sine_rounded(angles.y_angle);
    const float cy = cosine_rounded(angles.y_angle);
    const float sz = sine_rounded(angles.z_angle);
    const float cz = cosine_rounded(angles.z_angle);
    for (Particle* particle = system->next; particle != nullptr; particle = particle->next) {
        const Vec3 local = particle->local;
        // Each turn's results are stored as 32-bit floats before the next turn
        // reads them.
        const float x1 = sum_of_products_rounded(local.x, cz, local.y, sz);
        // Reads local.x, not x1: both halves of a turn need the values from before it. A quarter
        // turn about Z takes (1, 0, 0) to about (0, -1, 0).
        const float y1 = difference_of_products_rounded(local.y, cz, local.x, sz);
        const float z2 = sum_of_products_rounded(local.z, cx, y1, sx);
        const float y2 = difference_of_products_rounded(y1, cx, local.z, sx);
        const float x3 = difference_of_products_rounded(x1, cy, z2, sy);
        const float z3 = sum_of_products_rounded(x1, sy, z2, cy);
        particle->rotated.x = x3;
        particle->rotated.y = y2;
        particle->rotated.z = z3;
    }
}

// The test for 0 keeps a dark channel from wrapping to 255.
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
        // From 100 with step 0.6 and bound 200, the 167th step reaches about 200.2, the step
        // becomes -0.6, and the next frame is back inside at about 199.6.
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
        // Tested after ageing, so a life of 1 respawns in this call. Chain order settles which
        // particle gets which random draws and spawn angles.
        if (particle->life <= 0) {
            respawn_particle(particle, angles);
        }
    }
}
