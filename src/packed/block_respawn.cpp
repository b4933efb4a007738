/*
 * Moves the radii shared by a packed system one step and rewrites single lanes of a block as newly
 * spawned particles. A pass swings the radii once before its first respawn, so every respawn of
 * that pass reads the same radii. The angles and the cursor are passed by reference and carry over
 * from one respawn to the next, which makes the order of respawns matter.
 */
#include "packed/block_respawn.h"

#include "particles/float_rule.h"
#include "particles/particle_system.h"
#include "particles/spawn_cycle.h"

namespace {

// One axis of update_system's steps 2 and 3.
void swing(float& radius, float& step, float low, float high) {
    radius = add_rounded(radius, step);
    // The step turns only after the sum, so a radius may rest past its bound for one pass: 9.5
    // with step 1 and high 10 gives 10.5, then 9.5 again.
    if (radius <= low || radius >= high) {
        step = -step;
    }
}

}  // namespace

void swing_radii(SharedFields& shared) {
    swing(shared.radius.x, shared.radius_step.x, shared.x_min, shared.x_max);
    swing(shared.radius.y, shared.radius_step.y, shared.y_min, shared.y_max);
    swing(shared.radius.z, shared.radius_step.z, shared.z_min, shared.z_max);
}

void respawn_lane(ParticleBlock* block, int lane, const SharedFields& shared, SpawnAngles& angles,
                  std::int32_t& spawn_cursor) {
    const SpawnSines sines = cycle_spawn_sines(angles, shared.angle_step, spawn_cursor);
    const SpawnPoint point =
        respawn_point_at(shared.radius, sines, shared.angle_step, shared.life_base, shared.life_range, angles);
    // The rotated arrays are not written here: the next turn fills them from local before the
    // projection reads them.
    block->local_x[lane] = point.local.x;
    block->local_y[lane] = point.local.y;
    block->local_z[lane] = point.local.z;
    block->drift_x[lane] = point.drift.x;
    block->drift_y[lane] = point.drift.y;
    block->drift_z[lane] = point.drift.z;
    block->velocity_x[lane] = point.velocity.x;
    block->velocity_y[lane] = point.velocity.y;
    block->velocity_z[lane] = point.velocity.z;
    block->life[lane] = point.life;
    block->colour[lane] = colour_word(shared.base_colour);
}
