// One system's part of a pass over its packed form (packed/packed_system.h):
// rotate_system, then render_system_32 or render_system_24, then
// update_system, in one walk.
//
// The three walks may become one because what a particle's turn, drawing and
// update read and write is its own, but for the buffers, which only drawing
// touches, and the random numbers and spawn angles, which only respawns
// touch. So the plots still come in chain order, and so do the respawns, and
// each particle is drawn as turned and before it is moved, exactly as the
// three walks one after another would leave everything.
//
// The lane work is done in the lanes the processor offers
// (packed/block_lanes.h); every level gives the same frames.
#pragma once

#include "packed/packed_depth.h"
#include "packed/packed_system.h"
#include "packed/plot_marks.h"
#include "raster/buffers.h"

// The walks draw with the packed depth buffer (packed/packed_depth.h) and
// mark where they plot in plotted (packed/plot_marks.h), or nowhere where it
// is a null pointer.
void pass_packed_system_32(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles, BackBuffer32* back,
                           PackedDepth* depth, PlotMarks* plotted);
void pass_packed_system_24(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles, BackBuffer24* back,
                           PackedDepth* depth, PlotMarks* plotted);

// The same walk for a pass that draws into no back buffer.
void pass_packed_system_undrawn(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles);
