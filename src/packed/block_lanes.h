// The turn, projection, move, fade and landing of a run of blocks
// (block_steps.h), in the lanes the processor offers: one table, filled by
// the chosen lane level (lanes/lane_level.h).
#pragma once

#include <cstdint>

#include "lanes/lane_level.h"
#include "packed/packed_system.h"

// The six sines and cosines of a turn, as rotate_system takes them: each the
// float rounding of the double sine or cosine, held as a double.
struct Turn {
    double sx, cx;
    double sy, cy;
    double sz, cz;
};

Turn turn_of(RotationAngles angles);

// Where each particle of a block lands: its turned offset, the flat index
// of its pixel and its depth, the colour drawn (before the move fades it), and a bit per lane
// whose life the move ran out. A particle that is not drawn (a world z of 0
// or less, or a pixel outside the interior) lands on a pixel of the top row,
// which no plot reaches, at DEPTH_FAR: no depth there is farther, so its plot
// changes nothing, and the plots need no test of their own.
struct Landing {
    // The turned offsets, as rotate_system leaves them.
    float rotated_x[PACKED_LANES];
    float rotated_y[PACKED_LANES];
    float rotated_z[PACKED_LANES];
    std::int32_t index[PACKED_LANES];
    std::int32_t z[PACKED_LANES];
    std::uint32_t colour[PACKED_LANES];
    unsigned due;
};

// Turns every block of the run, then lands and moves each: a block's turn and
// projection are one long chain of dependent operations, and two loops of
// half the chain each let the processor overlap more blocks.
typedef void (*TurnAndLandRun)(ParticleBlock* blocks, int count, const Turn& turn, Landing* landings);

struct BlockLanes {
    TurnAndLandRun turn_and_land_run;
};

// The table for the level chosen now.
const BlockLanes& block_lanes();

// The table for a level: the portable form, overwritten by those the level
// allows and the build compiles.
BlockLanes block_lanes_at(LaneLevel level);

// The forms, one per lane type, each where the build compiles it.
void turn_and_land_run_portable(ParticleBlock* blocks, int count, const Turn& turn, Landing* landings);
void turn_and_land_run_sse2(ParticleBlock* blocks, int count, const Turn& turn, Landing* landings);
void turn_and_land_run_avx2(ParticleBlock* blocks, int count, const Turn& turn, Landing* landings);
