#include "packed/packed_walk.h"

#include "packed/block_lanes.h"
#include "packed/block_respawn.h"
#include "packed/lowest_bit.h"
#include "raster/plot.h"

namespace {

// The plots of plot_32 and plot_24 at a pixel already known to lie in the
// interior, from the packed colour word, into the packed depth buffer: a
// depth is nearer when its key is less than the one held, and a depth of
// DEPTH_FAR or more, which lands nowhere, has a key of at least 0xFFFF,
// which is less than no entry.
//
// No entry is asked for ahead with a prefetch: the plots of a run, all
// independent loads, already wait for their entries together, and a
// prefetch only slows the walk, at any distance ahead.
// With MARKED, each plot also marks its group (packed/plot_marks.h).
template <bool MARKED>
struct Plot32 {
    BackBuffer32* back;
    PackedDepth* depth;
    PlotMarks* marks;
    void operator()(std::int32_t index, std::int32_t z, std::uint32_t colour) const {
        plot_nearer_32(back, depth->key, index, depth_key(z), colour);
        if (MARKED) {
            mark_plot(marks, index);
        }
    }
};

template <bool MARKED>
struct Plot24 {
    BackBuffer24* back;
    PackedDepth* depth;
    PlotMarks* marks;
    void operator()(std::int32_t index, std::int32_t z, std::uint32_t colour) const {
        plot_nearer_24(back, depth->key, index, depth_key(z), colour);
        if (MARKED) {
            mark_plot(marks, index);
        }
    }
};

struct NoPlot {
    void operator()(std::int32_t, std::int32_t, std::uint32_t) const {}
};

// Blocks are turned, projected and moved a run at a time, one run ahead of
// their plotting and respawns: the long arithmetic of one block overlaps
// another's, and a run's plots follow one another with nothing between them.
// Each particle is drawn where it was turned to, in the colour it had before
// the move faded it, and respawned after it is drawn; the plots and the
// respawns each keep chain order.
constexpr int RUN_BLOCKS = 16;

struct Run {
    ParticleBlock* blocks;
    int count;
    Landing landings[RUN_BLOCKS];
};

void prepare_run(PackedSystem* packed, std::int32_t first, const Turn& turn, TurnAndLandRun turn_and_land, Run& run) {
    const std::int32_t blocks = packed_blocks(packed);
    run.blocks = packed->blocks + first;
    run.count = blocks - first < RUN_BLOCKS ? static_cast<int>(blocks - first) : RUN_BLOCKS;
    turn_and_land(run.blocks, run.count, turn, run.landings);
}

// The particles in block b of a run, of the left ones from its first block
// on: PACKED_LANES, but in the last block of the system.
inline int lanes_in_block(std::int32_t left, int b) {
    const std::int32_t in_block = left - b * PACKED_LANES;
    return in_block < PACKED_LANES ? static_cast<int>(in_block) : PACKED_LANES;
}

template <typename Plot>
void pass_blocks(PackedSystem* packed, RotationAngles angles_of_turn, SpawnAngles& angles, const Plot plot) {
    if (packed->count == 0) {
        return;
    }
    const Turn turn = turn_of(angles_of_turn);
    const TurnAndLandRun turn_and_land = block_lanes().turn_and_land_run;
    packed->walked = true;
    packed->latest_turn = angles_of_turn;
    // Every respawn of this update reads the radii as swung by it.
    swing_radii(packed->shared);
    const std::int32_t blocks = packed_blocks(packed);
    Run runs[2];
    prepare_run(packed, 0, turn, turn_and_land, runs[0]);
    for (std::int32_t first = 0, current = 0; first < blocks; first += RUN_BLOCKS, current ^= 1) {
        if (first + RUN_BLOCKS < blocks) {
            prepare_run(packed, first + RUN_BLOCKS, turn, turn_and_land, runs[current ^ 1]);
        }
        const Run& run = runs[current];
        const std::int32_t left = packed->count - first * PACKED_LANES;
        for (int b = 0; b < run.count; ++b) {
            const int lanes = lanes_in_block(left, b);
            const Landing& landing = run.landings[b];
            // A whole block's plots in one straight run, but in the last block.
            if (lanes == PACKED_LANES) {
                for (int lane = 0; lane < PACKED_LANES; ++lane) {
                    plot(landing.index[lane], landing.z[lane], landing.colour[lane]);
                }
                continue;
            }
            for (int lane = 0; lane < lanes; ++lane) {
                plot(landing.index[lane], landing.z[lane], landing.colour[lane]);
            }
        }
        for (int b = 0; b < run.count; ++b) {
            const int lanes = lanes_in_block(left, b);
            const Landing& landing = run.landings[b];
            unsigned due = landing.due & ((1u << lanes) - 1u);
            run.blocks[b].respawned = due;
            RespawnedTurns& turns = packed->respawned_turns[first + b];
            while (due != 0) {
                const int lane = lowest_bit(due);
                turns.x[lane] = landing.rotated_x[lane];
                turns.y[lane] = landing.rotated_y[lane];
                turns.z[lane] = landing.rotated_z[lane];
                respawn_lane(&run.blocks[b], lane, packed->shared, angles, packed->spawn_cursor);
                due &= due - 1u;
            }
        }
    }
}

}  // namespace

void pass_packed_system_32(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles, BackBuffer32* back,
                           PackedDepth* depth, PlotMarks* plotted) {
    if (plotted != nullptr) {
        pass_blocks(packed, turn, angles, Plot32<true>{back, depth, plotted});
    } else {
        pass_blocks(packed, turn, angles, Plot32<false>{back, depth, nullptr});
    }
}

void pass_packed_system_24(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles, BackBuffer24* back,
                           PackedDepth* depth, PlotMarks* plotted) {
    if (plotted != nullptr) {
        pass_blocks(packed, turn, angles, Plot24<true>{back, depth, plotted});
    } else {
        pass_blocks(packed, turn, angles, Plot24<false>{back, depth, nullptr});
    }
}

void pass_packed_system_undrawn(PackedSystem* packed, RotationAngles turn, SpawnAngles& angles) {
    pass_blocks(packed, turn, angles, NoPlot{});
}
