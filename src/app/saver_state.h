// What the saver run holds for its whole length, module-level, one of each.
// The start-up makes the systems and buffers, step_frame and finish_frame use
// them, and the shutdown releases them; a null pointer means "not made".
#pragma once

#include "packed/packed_scene.h"
#include "particles/particle.h"
#include "raster/buffers.h"

extern ParticleSystem* system1;
extern ParticleSystem* system2;
// System 1 starts its spawn curve at 0, 0, 0 and system 2 at 0, pi, 0.
extern SpawnAngles system1_angles;
extern SpawnAngles system2_angles;
// 0, 0, 0 at the start of the run; only advance_rotation changes them.
extern RotationAngles rotation_angles;

// The frame loop's packed copy of the two systems and the depth buffer
// (packed/packed_scene.h). While scene_is_packed(&packed_scene) it holds their
// state, step_frame works on it, and the records and depth_buffer wait for
// unpack_systems.
extern PackedScene packed_scene;

extern DepthBuffer* depth_buffer;
// Only the one matching Settings.pixel_format exists during a run.
extern BackBuffer32* back_buffer_32;
extern BackBuffer24* back_buffer_24;
