// The round of spawn angles, with its sines taken once.
//
// Once a system's three spawn angles are one float and its three angle
// steps are one, every respawn finds the angles at the next value of a fixed
// round: from 0, each value the last plus the step rounded to a 32-bit float,
// up to the last below SPAWN_ANGLE_WRAP, then 0 again. The round's sines and
// cosines are taken once, by the float rule, and a respawn whose angles are
// the round's value to the bit takes them from there rather than taking its
// own: the same values, without the two sines per respawn.
#pragma once

#include <cstdint>

#include "particles/particle_system.h"

// The longest round kept (the saver's step of 0.001 makes one of 6284
// values); a longer one, or a step that never reaches the wrap, is not kept
// and its respawns take their own sines.
constexpr std::int32_t SPAWN_CYCLE_LIMIT = 8192;

// spawn_sines(angles), from the round where angles lie on it. cursor is the
// caller's own place in the round, one per system, starting anywhere (0 will
// do): where the angles are found, it moves to the value after them.
SpawnSines cycle_spawn_sines(const SpawnAngles& angles, const float angle_step[3], std::int32_t& cursor);
