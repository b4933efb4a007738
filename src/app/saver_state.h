// What the saver run holds for its whole length, module-level, one of each.
// The start-up makes the systems and buffers, step_frame and finish_frame use
// them, and the shutdown releases them; a null pointer means "not made".
#pragma once

#include "particles/packed_system.h"
#include "particles/particle.h"
#include "raster/packed_depth.h"
#include "raster/buffers.h"

extern ParticleSystem* system1;
extern ParticleSystem* system2;
// System 1 starts its spawn curve at 0, 0, 0 and system 2 at 0, pi, 0.
extern SpawnAngles system1_angles;
extern SpawnAngles system2_angles;
// 0, 0, 0 at the start of the run; only advance_rotation changes them.
extern RotationAngles rotation_angles;

// The frame loop's packed copies of the two systems (particles/
// packed_system.h). While systems_packed is true they hold the systems'
// state, step_frame works on them, and the records wait for unpack_systems.
extern PackedSystem packed_system1;
extern PackedSystem packed_system2;
extern bool systems_packed;
// While systems_packed is true the depths are in packed_depth
// (raster/packed_depth.h), and depth_buffer waits for unpack_systems.
extern PackedDepth* packed_depth;

extern DepthBuffer* depth_buffer;
// Only the one matching Settings.pixel_format exists during a run.
extern BackBuffer32* back_buffer_32;
extern BackBuffer24* back_buffer_24;
