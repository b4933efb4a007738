// One system's part of a pass over its packed form (particles/packed_system.h):
// rotate_system, then render_system_32 or render_system_24, then
// update_system, in one walk.
//
// The three walks may become one because what a particle's turn, drawing and
// update read and write is its own, but for the buffers, which only drawing
// touches, and the random numbers and spawn angles, which only respawns
// touch. So the plots still come in chain order, and so do the respawns, and
// each particle is drawn as turned and before it is moved, exactly as the
// three walks one after another would leave everything.
#pragma once

#include "particles/packed_system.h"
#include "raster/buffers.h"
#include "raster/packed_depth.h"

// The walks draw with the packed depth buffer (raster/packed_depth.h).
void pass_packed_system_32(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles, BackBuffer32* back,
                           PackedDepth* depth);
void pass_packed_system_24(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles, BackBuffer24* back,
                           PackedDepth* depth);

// The same walk for a pass that draws into no back buffer.
void pass_packed_system_undrawn(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles);

// The lanes the walks compute in: one particle at a time by the float rule,
// SSE2 (every x86-64), or AVX2 where the processor has it. All give the same
// frames; the best that the build and the processor offer is chosen at the
// start. For the tests and the benchmarks, which compare them: true when the
// path is not available here, which leaves the choice as it was.
enum PackedPath { PACKED_PATH_PORTABLE, PACKED_PATH_SSE2, PACKED_PATH_AVX2, PACKED_PATH_BEST };
bool choose_packed_path(PackedPath path);
