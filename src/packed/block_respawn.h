// The parts of update_system that are not lane work: the swing of the radii,
// which every particle of a packed system does alike, and the respawn of one
// lane whose life ran out.
#pragma once

#include <cstdint>

#include "packed/packed_system.h"

// update_system's swing of the radii (steps 2 and 3), done once for the whole
// system: every particle would do the same. Only for a system with particles.
void swing_radii(SharedFields& shared);

// respawn_particle for one lane, its sines from the round of spawn angles
// where it can.
void respawn_lane(ParticleBlock* block, int lane, const SharedFields& shared, SpawnAngles& angles,
                  std::int32_t& spawn_cursor);
